#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace zev::test {

struct VsftpdOptions {
    bool utf8 = true; // utf8_filesystem: FEAT lists UTF8
    // Accounts chrooted into a folder of their own (a company's folder) instead
    // of the served root: account name and folder.
    std::map<std::string, std::filesystem::path> ownRoots{};
    // When set: explicit FTPS required for logins and data, every data connection
    // resuming the control connection's TLS session (the server's default).
    std::filesystem::path tlsCertificate{};
    std::filesystem::path tlsKey{};
    // Where it listens, the address its PASV replies name and its passive
    // ports; other values for a server behind a TestLink.
    std::string listenAddress = "127.0.0.1";
    std::string pasvAddress = "127.0.0.1";
    std::uint16_t passiveMin = 61000;
    std::uint16_t passiveMax = 61499;
    // Sessions from one address at once (0: no limit); one more is refused
    // with 421 at the greeting.
    int maxPerIp = 0;
};

// vsftpd standalone on 127.0.0.1, local accounts chrooted into the served root
// or into a folder of their own. It needs root (each session switches to the
// account) and the accounts made by scripts/setup-test-accounts: the shared one
// (User()) and one per company (CompanyUser()).
class Vsftpd {
public:
    explicit Vsftpd(const std::filesystem::path& root, VsftpdOptions options = {});
    ~Vsftpd();

    // Empty when vsftpd can run here with `account`, otherwise why not (for GTEST_SKIP).
    static std::string Unavailable(const std::string& account = User());
    static bool Available() { return Unavailable().empty(); }

    static constexpr const char* User() { return "zevftp"; }
    static constexpr const char* Password() { return "zevftp-teste"; }
    // The account of a company the script makes ("ACME" -> "zevacme"), and the
    // password of any of the script's accounts.
    static std::string CompanyUser(const std::string& company);
    static std::string PasswordOf(const std::string& account) { return account + "-teste"; }
    static constexpr const char* host() { return "127.0.0.1"; }
    std::uint16_t port() const { return port_; }

    // A served root the account can reach: a folder under /tmp, mode 0755, its own.
    static std::unique_ptr<TempDir> MakeRoot();
    // Hands a tree the test wrote (as root) to the account, so sessions can change it.
    static void GiveToAccount(const std::filesystem::path& path,
                              const std::string& account = User());

    // What the server logged so far: every command and reply of every session.
    std::string Log() const;

private:
    TempDir work_{"zev-vsftpd"};
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

} // namespace zev::test

// In a test or its SetUp: skips when vsftpd cannot run here (no root, no
// account); where ZEV_TEST_STRICT is set, as .ci/run does, the test fails
// instead, so CI never passes on a server that did not run.
#define ZEV_REQUIRE_VSFTPD()                                                                       \
    do {                                                                                           \
        if (const std::string why = ::zev::test::Vsftpd::Unavailable(); !why.empty()) {            \
            if (std::getenv("ZEV_TEST_STRICT"))                                                    \
                FAIL() << why;                                                                     \
            GTEST_SKIP() << why;                                                                   \
        }                                                                                          \
    } while (false)
