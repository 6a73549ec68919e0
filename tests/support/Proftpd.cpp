/*
 * Runs a real proftpd for a test, from account and configuration files generated in a private work
 * folder, and finishes construction only once that server has answered on its port. The
 * constructor checks that the server can run, writes the account file, then launches a child
 * process on a new port for each attempt. Owner supplies the ids for both the account file and the
 * served tree, so the sessions own the files that GiveToAccount hands over.
 */
#include "Proftpd.h"

#include "TestServers.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zev::test {

namespace {

// The limit holds for each attempt, so five attempts that all hang take roughly 50 seconds before
// the constructor throws.
constexpr int kStartMs = 10000;
constexpr int kAttempts = 5;
// crypt(3) of Password(), as the server's account file holds it.
constexpr const char* kPasswordHash = "$6$zevteste$0v/I.f7lYgD0qd6fS6fqQRNNk74z6pxWgRGFNHLbOBBdmQ4"
                                      "ywfc81DSelnsMh/NofLiWjp0ZEV5DEwSFadbBu1";

bool AsRoot() {
    return ::geteuid() == 0;
}

// The owner of the served files and of the sessions: the test account when
// started as root, else whoever runs the tests.
const passwd* Owner() {
    // The result points to storage owned by the C library that a later lookup may overwrite: use
    // it at once and do not free it. It is null when the account does not exist.
    return AsRoot() ? ::getpwnam(Proftpd::User()) : ::getpwuid(::geteuid());
}

std::string Config(std::uint16_t port, const std::filesystem::path& work, const std::string& ident,
                   const ProftpdOptions& options) {
    const std::filesystem::path modules = Proftpd::Folder() / "usr/lib/proftpd";
    std::ostringstream c;
    c << "ServerType standalone\n"
         "ServerName \"ZEV test\"\n"
      << "ServerIdent on \"" << ident << "\"\n"
      << "Port " << port << "\n"
      << "DefaultAddress 127.0.0.1\n"
         "SocketBindTight on\n"
         "UseIPv6 off\n"
         "UseReverseDNS off\n"
         "PassivePorts 61500 61999\n"
         "MaxInstances 64\n"
         "TimeoutIdle 120\n"
      << "ModulePath " << modules.string() << "\n"
      << "LoadModule mod_digest.c\n"
         // Every hash is of the file as stored, read again, never one kept from
         // the transfer.
         "DigestOptions NoTransferCache\n"
         "DigestCache off\n"
         "RequireValidShell off\n"
         "UseFtpUsers off\n"
         "AuthOrder mod_auth_file.c\n"
      << "AuthUserFile " << (work / "passwd").string() << "\n"
      << "DefaultRoot ~\n"
         "Umask 022\n"
         "WtmpLog off\n"
         "DelayTable none\n"
         "TransferLog none\n"
      << "PidFile " << (work / "proftpd.pid").string() << "\n"
      << "ScoreboardFile " << (work / "proftpd.scoreboard").string() << "\n"
      << "SystemLog " << (work / "system.log").string() << "\n"
      << "LogFormat zevcommand \"%r\"\n"
      << "ExtendedLog " << (work / "commands.log").string() << " ALL zevcommand\n"
      << "<Directory />\n"
         "  AllowOverwrite on\n"
      << (options.appendToExisting ? "  AllowStoreRestart on\n" : "") << "</Directory>\n";
    if (!options.algorithms.empty()) {
        c << "DigestAlgorithms " << options.algorithms << "\n";
    }
    if (!options.feat) {
        c << "<Limit FEAT>\n  DenyAll\n</Limit>\n";
    }
    // Only root can switch to another account, so otherwise both directives are left out and the
    // server stays under the user running the tests.
    if (AsRoot()) {
        c << "User " << Proftpd::User() << "\nGroup " << Proftpd::User() << "\n";
    }
    return c.str();
}

} // namespace

std::filesystem::path Proftpd::Folder() {
    // A variable set to an empty string counts as unset. This one is used as the whole path, while
    // the cache folders below get a subfolder added.
    if (const char* dir = std::getenv("ZEV_PROFTPD_DIR"); dir && *dir) {
        return dir;
    }
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
        return std::filesystem::path(cache) / "zev-proftpd";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/root") / ".cache/zev-proftpd";
}

std::string Proftpd::Unavailable() {
    const std::filesystem::path binary = Folder() / "usr/sbin/proftpd";
    if (::access(binary.c_str(), X_OK) != 0) {
        return "proftpd is not unpacked at " + Folder().string() +
               " (scripts/install-proftpd unpacks it)";
    }
    if (Owner() == nullptr) {
        return std::string("the account ") + User() +
               " is missing (scripts/setup-test-accounts creates it)";
    }
    return {};
}

std::unique_ptr<TempDir> Proftpd::MakeRoot() {
    auto dir = std::make_unique<TempDir>("zev-proftpd-root");
    // mkdtemp gives 0700: the account must be able to search and change the root.
    std::filesystem::permissions(dir->path(), std::filesystem::perms(0755));
    GiveToAccount(dir->path());
    return dir;
}

void Proftpd::GiveToAccount(const std::filesystem::path& path) {
    const passwd* pw = Owner();
    if (pw == nullptr) {
        throw std::runtime_error(Unavailable());
    }
    auto give = [&](const std::filesystem::path& p) {
        // lchown changes a link itself, not what it points to, so a link leading out of the tree
        // leaves its target's owner alone.
        if (::lchown(p.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            throw std::system_error(errno, std::generic_category(), "lchown " + p.string());
        }
    };
    give(path);
    // A link to a folder is likewise handed over but not walked, and the iterator does not follow
    // folder links by default.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(path)) {
            give(e.path());
        }
    }
}

Proftpd::Proftpd(const std::filesystem::path& root, ProftpdOptions options) {
    // Passing this check also means that Owner found an account, which the use of pw below relies
    // on.
    if (const std::string why = Unavailable(); !why.empty()) {
        throw std::runtime_error(why);
    }
    const passwd* pw = Owner();
    {
        // The inner block closes the file, so its contents are written out before the server
        // starts. The empty field between the two colons is the comment; the home after it is the
        // served root, to which "DefaultRoot ~" confines the session.
        std::ofstream users(work_.path() / "passwd");
        users << User() << ":" << kPasswordHash << ":" << pw->pw_uid << ":" << pw->pw_gid
              << "::" << root.string() << ":/bin/false\n";
    }
    // The server refuses an account file others may read.
    ::chmod((work_.path() / "passwd").c_str(), 0600);

    // An ident of its own: a greeting on the port proves that this proftpd
    // listens there, not another server that took the port meanwhile.
    const std::string ident = "ZEV test proftpd " + work_.path().filename().string();
    const std::string binary = (Folder() / "usr/sbin/proftpd").string();
    std::string failure;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Another process can take the port between this call and the server's own bind, so each
        // attempt asks for a new one and rewrites the configuration to match.
        const std::uint16_t port = FreeTcpPort();
        const auto conf = work_.path() / "proftpd.conf";
        {
            std::ofstream out(conf, std::ios::trunc);
            out << Config(port, work_.path(), ident, options);
        }
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{binary, "--nodaemon", "--config", conf.string()},
            work_.path() / "stderr.log");
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        // A server that exits early, for example because its port was taken, ends the wait at once
        // instead of using up the time limit.
        while (process_->Running() && std::chrono::steady_clock::now() < deadline) {
            // With a work folder named "w1" the greeting must be exactly "220 ZEV test proftpd
            // w1"; anything else is tried again after a short pause.
            if (ReadGreeting(port, 2000) == "220 " + ident) {
                port_ = port;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The child opens this file for appending, so after several attempts the text holds the
        // output of all of them, not just the last.
        failure = ReadAll(work_.path() / "stderr.log");
        // Destroying the child kills its process group and reaps it, so no server from this
        // attempt is left when the next one reuses the work folder.
        process_.reset();
    }
    throw std::runtime_error("proftpd did not start: " + failure);
}

std::string Proftpd::Log() const {
    // The file is the ExtendedLog named in Config, where the "%r" format writes each command line
    // as received; it covers all sessions since the server started, logins included.
    return ReadAll(work_.path() / "commands.log");
}

// Members go in reverse order of declaration: process_ before work_, so the server is stopped
// while its work folder still exists.
Proftpd::~Proftpd() = default;

} // namespace zev::test
