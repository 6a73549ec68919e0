#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace zev::test {

struct VsftpdOptions {
    bool utf8 = true; // utf8_filesystem: FEAT lists UTF8
};

// vsftpd standalone on 127.0.0.1, one local account chrooted into the served root.
// It needs root (each session switches to the account) and the account made by
// scripts/setup-test-accounts.
class Vsftpd {
public:
    explicit Vsftpd(const std::filesystem::path& root, VsftpdOptions options = {});
    ~Vsftpd();

    // Empty when vsftpd can run here, otherwise why not (for GTEST_SKIP).
    static std::string Unavailable();
    static bool Available() { return Unavailable().empty(); }

    static constexpr const char* User() { return "zevftp"; }
    static constexpr const char* Password() { return "zevftp-teste"; }
    static constexpr const char* host() { return "127.0.0.1"; }
    std::uint16_t port() const { return port_; }

    // A served root the account can reach: a folder under /tmp, mode 0755, its own.
    static std::unique_ptr<TempDir> MakeRoot();
    // Hands a tree the test wrote (as root) to the account, so sessions can change it.
    static void GiveToAccount(const std::filesystem::path& path);

private:
    TempDir work_{"zev-vsftpd"};
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

} // namespace zev::test
