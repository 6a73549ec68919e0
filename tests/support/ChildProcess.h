#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace zev::test {

// A child process in its own process group, with pipes on its stdin and stdout and
// its stderr in a file. The destructor closes stdin, kills the group and reaps it.
// The child also gets SIGKILL when the thread that started it ends (a crashed test
// leaves no server behind), so start servers from the test's own thread.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& stderrFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of stdout without its LF. Throws std::runtime_error when the time
    // runs out or the child closes its stdout first.
    std::string ReadLine(int timeoutMs);
    void WriteLine(std::string_view line);
    bool Running(); // false once the child has exited (and was reaped)
    pid_t pid() const { return pid_; }
    void Stop();

private:
    pid_t pid_ = -1;  // -1 once reaped
    pid_t pgid_ = -1; // kept after the leader is reaped: its sessions may live on
    int in_ = -1;     // our end of the child's stdin
    int out_ = -1;    // our end of the child's stdout
    std::string pending_;
};

} // namespace zev::test
