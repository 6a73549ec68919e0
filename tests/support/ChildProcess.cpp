#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zev::test {

namespace {

void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& stderrFile) {
    // A child that went away must not kill the test with SIGPIPE on our next write.
    std::signal(SIGPIPE, SIG_IGN);

    // O_CLOEXEC: no other child (started by another test thread) inherits our ends,
    // so the child sees EOF on stdin as soon as we close it.
    int inPipe[2];
    int outPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0) {
        ThrowErrno("pipe2");
    }
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        ThrowErrno("pipe2");
    }

    // Everything the child needs is prepared before fork: after it, in a program
    // with threads, only async-signal-safe calls are allowed.
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const int errFd = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    pid_ = ::fork();
    if (pid_ == 0) {
        // Its own process group, so that Stop() reaches what it forks; and killed
        // with the test process, even when that one crashes.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(inPipe[0], STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        if (errFd >= 0) {
            ::dup2(errFd, STDERR_FILENO);
        }
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(args[0], args.data(), environ);
        ::_exit(127);
    }
    const int forkErrno = errno;
    if (errFd >= 0) {
        ::close(errFd);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    if (pid_ < 0) {
        ::close(inPipe[1]);
        ::close(outPipe[0]);
        throw std::system_error(forkErrno, std::generic_category(), "fork " + argv.at(0));
    }
    // Also here: the parent must not kill a group the child has not formed yet.
    ::setpgid(pid_, pid_);
    pgid_ = pid_;
    in_ = inPipe[1];
    out_ = outPipe[0];
}

ChildProcess::~ChildProcess() {
    Stop();
}

std::string ChildProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        if (out_ < 0) {
            throw std::runtime_error("the child process closed its output");
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            throw std::runtime_error("no line from the child process in time");
        }
        pollfd p{out_, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno != EINTR) {
            ThrowErrno("poll");
        }
        if (n <= 0) {
            continue;
        }
        char buf[4096];
        const ssize_t got = ::read(out_, buf, sizeof buf);
        if (got < 0 && errno != EINTR) {
            ThrowErrno("read");
        }
        if (got == 0) {
            CloseFd(out_);
        } else if (got > 0) {
            pending_.append(buf, static_cast<std::size_t>(got));
        }
    }
}

void ChildProcess::WriteLine(std::string_view line) {
    std::string data(line);
    data.push_back('\n');
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(in_, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno("write to the child process");
        }
        done += static_cast<std::size_t>(n);
    }
}

bool ChildProcess::Running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        pid_ = -1;
        return false;
    }
    return true;
}

void ChildProcess::Stop() {
    CloseFd(in_);
    CloseFd(out_);
    if (pgid_ > 0) {
        // Kill the group even when the leader already exited: forked sessions may remain.
        ::kill(-pgid_, SIGKILL);
        pgid_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

} // namespace zev::test
