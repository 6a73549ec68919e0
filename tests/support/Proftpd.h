#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace zev::test {

struct ProftpdOptions {
    // False: FEAT is refused, so a client learns nothing of HASH from it and
    // finds the X commands by trying them.
    bool feat = true;
    // The hashes the server knows ("crc32 md5"), for HASH and the X commands;
    // empty: all of its own.
    std::string algorithms{};
    // APPE (and REST before STOR) onto a file that is already there; refused
    // by default ("Append/Restart not permitted").
    bool appendToExisting = false;
};

// proftpd standalone on 127.0.0.1 with mod_digest (HASH, XSHA256, XSHA1, XMD5),
// one virtual account whose home is the served root. It runs from the folder
// scripts/install-proftpd unpacks it into (ZEV_PROFTPD_DIR, else
// ~/.cache/zev-proftpd). Started as root, its sessions run as the account the
// vsftpd tests use (scripts/setup-test-accounts), never as root; otherwise as
// the user running the tests.
class Proftpd {
public:
    explicit Proftpd(const std::filesystem::path& root, ProftpdOptions options = {});
    ~Proftpd();

    // Empty when proftpd can run here, otherwise why not (for GTEST_SKIP).
    static std::string Unavailable();
    static std::filesystem::path Folder(); // where it is unpacked

    static constexpr const char* User() { return "zevftp"; }
    static constexpr const char* Password() { return "zevftp-teste"; }
    static constexpr const char* host() { return "127.0.0.1"; }
    std::uint16_t port() const { return port_; }

    // A served root its sessions can change: a folder under /tmp, mode 0755,
    // owned by the account the sessions run as.
    static std::unique_ptr<TempDir> MakeRoot();
    // Hands a tree the test wrote to that account.
    static void GiveToAccount(const std::filesystem::path& path);

    // Every command the server took so far, one line each ("XSHA256 A.BIN" ...).
    std::string Log() const;

private:
    TempDir work_{"zev-proftpd"};
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

} // namespace zev::test

// As ZEV_REQUIRE_VSFTPD: skips where proftpd cannot run, fails instead under
// ZEV_TEST_STRICT (as .ci/run sets it).
#define ZEV_REQUIRE_PROFTPD()                                                                      \
    do {                                                                                           \
        if (const std::string why = ::zev::test::Proftpd::Unavailable(); !why.empty()) {           \
            if (std::getenv("ZEV_TEST_STRICT"))                                                    \
                FAIL() << why;                                                                     \
            GTEST_SKIP() << why;                                                                   \
        }                                                                                          \
    } while (false)
