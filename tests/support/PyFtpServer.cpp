/*
 * Runs a Python FTP server script as a child process and steers it by exchanging lines with it.
 * The constructor turns the options into command-line arguments, starts the child and waits for
 * the line that names its port. After that Control sends one command and waits for its answer
 * before it returns. The server's log and its record of received commands are files in the work
 * folder, which Log and Received read afresh on each call.
 */
#include "PyFtpServer.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zev::test {

namespace {

constexpr int kStartMs = 10000;
constexpr int kControlMs = 10000;

// Debian's python3-pyftpdlib is seen by the system interpreter only.
constexpr const char* kPython = "/usr/bin/python3";

} // namespace

PyFtpServer::PyFtpServer(const std::filesystem::path& root, PyFtpOptions options) {
    std::vector<std::string> argv{kPython, "-u",
                                  std::string(ZEV_TEST_SUPPORT_DIR) + "/ftp_server.py", "--root",
                                  root.string()};
    // The options came by value, so adding the default user leaves the caller's copy as it was.
    if (options.users.empty()) {
        options.users.push_back({DefaultUser(), DefaultPassword(), {}});
    }
    for (const auto& u : options.users) {
        // An empty home leaves a trailing colon: the default user is passed as "zev:zev:".
        argv.insert(argv.end(), {"--user", u.name + ":" + u.password + ":" + u.home});
    }
    if (options.noMlsd) {
        argv.emplace_back("--no-mlsd");
    }
    if (options.hash) {
        argv.emplace_back("--hash");
    }
    for (const auto& c : options.deny) {
        argv.insert(argv.end(), {"--deny", c});
    }
    for (const auto& c : options.dieOn) {
        argv.insert(argv.end(), {"--die-on", c});
    }
    // Zero is a real limit here, so a negative value means off; for maxConsPerIp below, zero means
    // off.
    if (options.dieAfterBytes >= 0) {
        argv.insert(argv.end(), {"--die-after-bytes", std::to_string(options.dieAfterBytes)});
    }
    if (options.caseInsensitive) {
        argv.emplace_back("--case-insensitive");
    }
    if (options.maxConsPerIp > 0) {
        argv.insert(argv.end(), {"--max-cons-per-ip", std::to_string(options.maxConsPerIp)});
    }
    if (options.listDots) {
        argv.emplace_back("--list-dots");
    }
    if (options.logEveryCommand) {
        argv.insert(argv.end(), {"--log-level", "DEBUG"});
    }
    argv.insert(argv.end(), {"--record", (work_.path() / "commands.txt").string()});
    argv.insert(argv.end(), {"--host", options.bindHost});
    if (!options.pasvAddress.empty()) {
        argv.insert(argv.end(), {"--pasv-address", options.pasvAddress});
    }
    if (!options.passivePorts.empty()) {
        argv.insert(argv.end(), {"--passive-ports", options.passivePorts});
    }

    process_ = std::make_unique<ChildProcess>(argv, work_.path() / "server.log");
    std::string line;
    try {
        line = process_->ReadLine(kStartMs);
    } catch (const std::exception& e) {
        // The log text has to go into the message: the throw destroys work_, and the folder with
        // server.log goes with it.
        throw std::runtime_error(std::string("pyftpdlib did not start: ") + e.what() + "\n" +
                                 Log());
    }
    if (line.rfind("PORT ", 0) != 0) {
        throw std::runtime_error("pyftpdlib said \"" + line + "\" instead of its port\n" + Log());
    }
    // "PORT " is five characters long, so "PORT 2121" gives 2121.
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
}

// process_ is declared after work_ and so destroyed before it: the child ends first, then its
// folder is removed.
PyFtpServer::~PyFtpServer() = default;

// Reading the answer right after the command keeps the two paired; an answer left unread would be
// taken for that of the next command.
void PyFtpServer::Control(const std::string& line) {
    process_->WriteLine(line);
    const std::string answer = process_->ReadLine(kControlMs);
    if (answer != "OK") {
        throw std::runtime_error("test server refused \"" + line + "\": " + answer);
    }
}

std::string PyFtpServer::Log() const {
    std::ifstream in(work_.path() / "server.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A last line that has no line feed yet is returned too, so a call during a write can see part of
// a command.
std::vector<std::string> PyFtpServer::Received() const {
    std::ifstream in(work_.path() / "commands.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace zev::test
