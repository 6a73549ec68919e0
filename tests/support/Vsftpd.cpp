/*
 * Starts a vsftpd listener from a generated configuration, waits until it greets with a banner of
 * its own, and ends its sessions before the listener goes. The constructor checks the
 * preconditions through Unavailable, writes the per-account files, then makes up to five attempts,
 * each with a new port and a rewritten configuration. The configuration and logs live in work_,
 * whose folder name also makes the banner distinct. Served files must belong to the login account
 * before it can change them: MakeRoot arranges this for a new folder, GiveToAccount for existing
 * files.
 */
#include "Vsftpd.h"

#include "TestServers.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <csignal>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zev::test {

namespace {

constexpr const char* kBinary = "/usr/sbin/vsftpd";
// Config does not set secure_chroot_dir, so this folder has to match the default built into the
// vsftpd binary; the constructor creates it if missing.
constexpr const char* kSecureChroot = "/var/run/vsftpd/empty";
// The time limit of one attempt, not of the whole start: five attempts that hang take somewhat
// over 50 seconds.
constexpr int kStartMs = 10000;
constexpr int kAttempts = 5;

// Each vsftpd session is a child of the listener in a session of its own (setsid),
// so killing the listener's group leaves it running: kill the sessions first, while
// the listener is still there to reap them.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    // Scans /proc for processes whose parent is the given one. It finds direct children only, and
    // the result is a snapshot that may be out of date when used.
    std::vector<pid_t> children;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        // Process folders have purely numeric names; other entries of /proc are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(e.path() / "stat");
        std::string line;
        // A process may end between the listing and this read; the line is then empty, has no
        // parenthesis and is skipped below.
        std::getline(stat, line);
        // pid (comm) state ppid ...: comm may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // Starting after the last parenthesis, "42 (a) b) S 7" leaves " S 7": state S, parent 7.
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

// Waits until the parent has no children left at all, not just until the victims are gone. It
// gives up after 100 rounds of 10 ms, about a second plus the scans, and reports nothing.
void KillAndWait(const std::vector<pid_t>& victims, pid_t parent) {
    for (pid_t p : victims) {
        ::kill(p, SIGKILL);
    }
    // Bounded: the parent reaps them, which takes a moment.
    for (int i = 0; i < 100 && !ChildrenOf(parent).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void KillSessions(pid_t listener) {
    // On Linux pid 1 has parent 0, so a listener of 0 would make the scan below pick system
    // processes to kill.
    if (listener <= 0) {
        return;
    }
    // Innermost first, so that every process is reaped by its own parent.
    for (pid_t session : ChildrenOf(listener)) {
        KillAndWait(ChildrenOf(session), session);
    }
    // The children are listed again, because a session may have ended by itself once its own
    // children were killed.
    KillAndWait(ChildrenOf(listener), listener);
}

// Null when there is no such account. The result points to storage that the next lookup may
// overwrite, so it must be used before another call.
const passwd* Account(const std::string& name) {
    return ::getpwnam(name.c_str());
}

std::string Config(std::uint16_t port, const std::filesystem::path& root,
                   const std::filesystem::path& work, const VsftpdOptions& options,
                   const std::string& banner) {
    // vsftpd wants each setting as name=value without spaces around the sign. background=NO
    // matters to this class: the listener stays the process that ChildProcess started, so its pid
    // is the one KillSessions needs.
    std::ostringstream c;
    c << "listen=YES\n"
         "listen_ipv6=NO\n"
      << "listen_address=" << options.listenAddress << "\n"
      << "listen_port=" << port << "\n"
      << "background=NO\n"
         "anonymous_enable=NO\n"
         "local_enable=YES\n"
         "write_enable=YES\n"
         "local_umask=022\n"
         "chroot_local_user=YES\n"
         "allow_writeable_chroot=YES\n"
      << "local_root=" << root.string() << "\n"
      << "pasv_enable=YES\n"
      << "pasv_address=" << options.pasvAddress << "\n"
      << "pasv_min_port=" << options.passiveMin << "\n"
      << "pasv_max_port=" << options.passiveMax << "\n"
      << "connect_from_port_20=NO\n"
         "pam_service_name=vsftpd\n"
         "userlist_enable=NO\n"
         "seccomp_sandbox=NO\n"
         "use_localtime=NO\n"
         "hide_ids=NO\n"
         "max_clients=0\n"
      << "max_per_ip=" << options.maxPerIp << "\n"
      << "xferlog_enable=YES\n"
         "xferlog_std_format=NO\n"
         "log_ftp_protocol=YES\n"
      << "vsftpd_log_file=" << (work / "vsftpd.log").string() << "\n"
      << "utf8_filesystem=" << (options.utf8 ? "YES" : "NO") << "\n"
      << "ftpd_banner=" << banner << "\n";
    // In this folder vsftpd looks for a file named after the user who logs in; its local_root then
    // replaces the common one above.
    if (!options.ownRoots.empty()) {
        c << "user_config_dir=" << (work / "users").string() << "\n";
    }
    // A certificate switches TLS on and makes it compulsory for logins and data. With
    // require_ssl_reuse, a data connection must also resume the TLS session of the control
    // connection.
    if (!options.tlsCertificate.empty()) {
        c << "ssl_enable=YES\n"
          << "rsa_cert_file=" << options.tlsCertificate.string() << "\n"
          << "rsa_private_key_file=" << options.tlsKey.string() << "\n"
          << "force_local_logins_ssl=YES\n"
             "force_local_data_ssl=YES\n"
             "require_ssl_reuse=YES\n"
             // The log then tells how each TLS connection ended.
             "debug_ssl=YES\n";
    }
    return c.str();
}

} // namespace

// "Acme" gives "zevacme". The cast to unsigned char is needed because tolower is undefined for
// negative values, which a plain char can hold.
std::string Vsftpd::CompanyUser(const std::string& company) {
    std::string user = "zev";
    for (char ch : company) {
        user += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return user;
}

// Returns the first reason why a server cannot run for this account, or an empty string when none
// is found. The constructor throws the same text, so asking beforehand lets a caller avoid the
// exception.
std::string Vsftpd::Unavailable(const std::string& account) {
    if (::access(kBinary, X_OK) != 0) {
        return "vsftpd is not installed (scripts/install-deps installs it)";
    }
    if (::geteuid() != 0) {
        return "vsftpd runs local logins only when started as root";
    }
    if (Account(account) == nullptr) {
        return "the account " + account + " is missing (scripts/setup-test-accounts creates it)";
    }
    return {};
}

// The caller owns the folder and must keep it for as long as the server serves it, since
// destroying it deletes the files.
std::unique_ptr<TempDir> Vsftpd::MakeRoot() {
    auto dir = std::make_unique<TempDir>("zev-vsftpd-root");
    // mkdtemp gives 0700: the account must be able to search and change the root.
    std::filesystem::permissions(dir->path(), std::filesystem::perms(0755));
    GiveToAccount(dir->path());
    return dir;
}

void Vsftpd::GiveToAccount(const std::filesystem::path& path, const std::string& account) {
    const passwd* pw = Account(account);
    if (pw == nullptr) {
        throw std::runtime_error("no account " + account);
    }
    auto give = [&](const std::filesystem::path& p) {
        // lchown changes a symbolic link itself and not its target, which may lie outside the
        // tree.
        if (::lchown(p.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            throw std::system_error(errno, std::generic_category(), "lchown " + p.string());
        }
    };
    give(path);
    // symlink_status does not follow links, so a path that is a link to a folder is changed but
    // not entered; a plain file ends here too.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(path)) {
            give(e.path());
        }
    }
}

Vsftpd::Vsftpd(const std::filesystem::path& root, VsftpdOptions options) {
    if (const std::string why = Unavailable(); !why.empty()) {
        throw std::runtime_error(why);
    }
    std::filesystem::create_directories(kSecureChroot);
    // One file per account with a folder of its own, named after the account.
    for (const auto& [account, ownRoot] : options.ownRoots) {
        // Checked for each account up front, so a missing one is reported by name instead of
        // showing up later as a failed login.
        if (const std::string why = Unavailable(account); !why.empty()) {
            throw std::runtime_error(why);
        }
        std::filesystem::create_directories(work_.path() / "users");
        std::ofstream(work_.path() / "users" / account)
            << "local_root=" << ownRoot.string() << "\n";
    }

    // A banner of its own: a greeting on the port proves that this vsftpd listens
    // there, not another server that took the port meanwhile.
    const std::string banner = "ZEV test vsftpd " + work_.path().filename().string();
    std::string failure;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // A new port for each attempt, because the one found may be taken before vsftpd binds it.
        const std::uint16_t port = FreeTcpPort();
        const auto conf = work_.path() / "vsftpd.conf";
        {
            // The inner block closes the stream, so the whole configuration is on disk before
            // vsftpd is started to read it.
            std::ofstream out(conf, std::ios::trunc);
            out << Config(port, root, work_.path(), options, banner);
        }
        ::chmod(conf.c_str(), 0600);
        process_ = std::make_unique<ChildProcess>(std::vector<std::string>{kBinary, conf.string()},
                                                  work_.path() / "stderr.log");

        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        // Ends early when vsftpd exits, for example because the port was taken, so the next
        // attempt need not wait for the deadline.
        while (process_->Running() && std::chrono::steady_clock::now() < deadline) {
            // vsftpd prints nothing when it listens: its greeting tells.
            if (ReadGreeting(options.listenAddress, port, 2000) == "220 " + banner) {
                port_ = port;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ifstream err(work_.path() / "stderr.log");
        std::ostringstream text;
        text << err.rdbuf();
        // Overwritten by each attempt, so the final exception shows the error output of the last
        // one.
        failure = text.str();
        // Ends this child before the next attempt rewrites the configuration and starts another.
        process_.reset();
    }
    throw std::runtime_error("vsftpd did not start: " + failure);
}

// Gives the protocol and transfer log, not the error output in stderr.log; empty as long as the
// file does not exist.
std::string Vsftpd::Log() const {
    std::ifstream in(work_.path() / "vsftpd.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The member process_ is destroyed after this body, so the listener is still there to reap the
// sessions killed here.
Vsftpd::~Vsftpd() {
    if (process_) {
        KillSessions(process_->pid());
    }
}

} // namespace zev::test
