#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zev::test {

struct FtpUser {
    std::string name{};
    std::string password{};
    std::string home{}; // empty: the served root; relative: below the root
};

struct PyFtpOptions {
    std::vector<FtpUser> users{};       // empty: one user "zev" with password "zev"
    bool noMlsd = false;                // no MLSD/MLST in commands and FEAT: clients use LIST
    std::vector<std::string> deny{};    // commands that always answer 550
    std::vector<std::string> dieOn{};   // commands on which the control connection is closed
    std::int64_t dieAfterBytes = -1;    // RETR/STOR/APPE drop both connections after N bytes
    std::string passivePorts{};         // e.g. "61500-61999"; empty: any free port
    bool listDots = false;              // listings start with "." and ".." as on many servers
    bool logEveryCommand = false;       // the log holds every command received, not only transfers
    std::string bindHost = "127.0.0.1"; // where it listens (another address behind a TestLink)
    std::string pasvAddress{};          // the address PASV replies name; empty: its own
    // A name finds the file of any letter case (accented letters included), as
    // on a server on Windows; a new file keeps the spelling it was made with.
    bool caseInsensitive = false;
    bool hash = false;    // HASH, chosen by OPTS HASH (SHA-1 until then), in FEAT
    int maxConsPerIp = 0; // sessions from one address at once; 0: no limit
};

// pyftpdlib (Debian's python3-pyftpdlib under /usr/bin/python3) serving a folder
// read-write with MLSD, UTF8 and SIZE, from tests/support/ftp_server.py.
class PyFtpServer {
public:
    explicit PyFtpServer(const std::filesystem::path& root, PyFtpOptions options = {});
    ~PyFtpServer();

    std::uint16_t port() const { return port_; }
    static constexpr const char* host() { return "127.0.0.1"; }
    static constexpr const char* DefaultUser() { return "zev"; }
    static constexpr const char* DefaultPassword() { return "zev"; }

    // Change the faults while the server runs; each returns once the server applied it.
    void Deny(std::string_view command) { Control("deny " + std::string(command)); }
    void Allow(std::string_view command) { Control("allow " + std::string(command)); }
    void DieOn(std::string_view command) { Control("die-on " + std::string(command)); }
    void LiveOn(std::string_view command) { Control("live-on " + std::string(command)); }
    // Only the next `command` closes the connection, without being carried out.
    void DieOnceOn(std::string_view command) { Control("die-once-on " + std::string(command)); }
    // The next `command` is carried out, then the connection closes before its reply.
    void DieOnceAfter(std::string_view command) {
        Control("die-once-after " + std::string(command));
    }
    void DieAfterBytes(std::int64_t n) { Control("die-after-bytes " + std::to_string(n)); }
    // File transfers move at most about `bytesPerSecond` (0: at full speed
    // again), in small blocks: a server that drips.
    void Drip(int bytesPerSecond) { Control("drip " + std::to_string(bytesPerSecond)); }
    void ListDots(bool on) { Control(on ? "list-dots on" : "list-dots off"); }
    // Off: RNTO onto an existing name is refused with 550, as on servers on Windows.
    void RenameReplaces(bool on) { Control(on ? "rename-replaces on" : "rename-replaces off"); }
    // Off: MLSD and MLST entries carry no size.
    void SizeFact(bool on) { Control(on ? "size-fact on" : "size-fact off"); }
    // How HASH answers: "off" (the file's hash), "lie" (a hash that is not the
    // file's), "garble" (a hash cut short), "part" (the hash of the first half,
    // with that range).
    void HashFault(std::string_view fault) { Control("hash-fault " + std::string(fault)); }
    // How a command sent before the reply to the one before it is met: "on"
    // (carried out), "refuse" (503, not carried out), "drop" (passed over
    // without a reply). Sessions learn it when they log in.
    void Ahead(std::string_view how) { Control("ahead " + std::string(how)); }
    // The command is answered `ms` milliseconds late (0: at once again); the
    // commands after it wait for its reply.
    void Slow(std::string_view command, int ms) {
        Control("slow " + std::string(command) + " " + std::to_string(ms));
    }
    // On: the whole server stops (no replies, no data, no new sessions) until
    // Stall(false); returns once it has stopped. Idempotent both ways.
    void Stall(bool on) { Control(on ? "stall on" : "stall off"); }

    std::string Log() const; // what the server logged so far
    // Every command line the server received so far, in order, as sent (PASS
    // without its argument; CR and LF inside a line written as \r and \n).
    std::vector<std::string> Received() const;

private:
    void Control(const std::string& line);

    TempDir work_{"zev-pyftpd"};
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

} // namespace zev::test
