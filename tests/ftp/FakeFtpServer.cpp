/*
 * Plays the server side of FTP from a test's script, over plain sockets on the loopback address.
 * The server's thread accepts one control connection at a time and hands it to the script as a
 * FakeSession, whose calls read commands, send replies and drive one data connection. For a
 * transfer the script calls ListenForData, announces the port, then calls AcceptData before it
 * sends or receives. The test thread shares two things with the script: the stop flag, and the
 * command log guarded by the lock.
 */
#include "FakeFtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace zev::test {
namespace {

// Every wait of the fake gives up after this long, so a faulty client cannot
// hang the test run; the stop flag is looked at between short polls.
constexpr auto kPatience = std::chrono::seconds(20);
constexpr int kPollMs = 50;

// The port is left at 0, so the kernel picks a free one and PortOf has to ask which. Once listen
// succeeds, a client can connect before anyone calls accept.
int Listen127() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0)
        throw std::runtime_error("fake server cannot listen");
    return fd;
}

std::uint16_t PortOf(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// Setting the descriptor to -1 makes a second close harmless and lets the other methods test for
// "not open" with a sign check.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// True means that poll reported something, which includes a hang-up or an error; the recv or
// accept that follows tells them apart. False means the patience ran out or the server is
// stopping.
bool WaitFor(int fd, const std::atomic<bool>& stop) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!stop && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) > 0)
            return true;
    }
    return false;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE could
// kill the whole test process.
void WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

FakeSession::FakeSession(int control, const std::atomic<bool>& stop,
                         std::vector<std::string>& commands, std::mutex& lock)
    : control_(control), stop_(stop), commands_(commands), lock_(lock) {}

FakeSession::~FakeSession() {
    CloseFd(data_);
    CloseFd(dataListener_);
    CloseFd(control_);
}

bool FakeSession::WaitReadable(int fd) {
    return WaitFor(fd, stop_);
}

void FakeSession::Raw(std::string_view bytes) {
    if (control_ >= 0)
        WriteFully(control_, bytes);
}

void FakeSession::Reply(std::string_view line) {
    Raw(std::string(line) + "\r\n");
}

// One recv may bring half a line or several lines, so the rest waits in pending_: from "USER
// u\r\nPA" this returns "USER u" and keeps "PA". An empty result also stands for a timeout or a
// stopping server.
std::string FakeSession::Command() {
    for (;;) {
        const auto eol = pending_.find("\r\n");
        if (eol != std::string::npos) {
            std::string line = pending_.substr(0, eol);
            pending_.erase(0, eol + 2);
            std::lock_guard<std::mutex> guard(lock_);
            commands_.push_back(line);
            return line;
        }
        if (control_ < 0 || !WaitReadable(control_))
            return "";
        char buffer[4096];
        const ssize_t n = ::recv(control_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return "";
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

// The verb is matched as a prefix, so "TYPE" accepts "TYPE I". The matching command is left for
// the script to answer, and an empty result means no further command came.
std::string FakeSession::Until(std::string_view verb, std::string_view reply) {
    for (;;) {
        std::string line = Command();
        if (line.empty() || line.rfind(verb, 0) == 0)
            return line;
        Reply(reply);
    }
}

void FakeSession::Login(const std::vector<std::string>& features) {
    Reply("220 fake server ready");
    Until("USER");
    Reply("331 password please");
    Until("PASS");
    Reply("230 logged in");
    Until("FEAT");
    if (features.empty()) {
        Reply("211 no features");
    } else {
        Reply("211-Features:");
        for (const auto& f : features)
            Reply(" " + f);
        Reply("211 End");
    }
    Until("TYPE");
    Reply("200 binary");
    // The client sends a NOOP along with TYPE, to learn whether commands may
    // go ahead of replies.
    if (Command() == "NOOP")
        Reply("200 NOOP ok");
}

std::uint16_t FakeSession::ListenForData() {
    CloseFd(dataListener_);
    dataListener_ = Listen127();
    return PortOf(dataListener_);
}

// The listener serves a single connection and is then closed, so each transfer needs its own
// ListenForData.
bool FakeSession::AcceptData() {
    if (dataListener_ < 0 || !WaitReadable(dataListener_))
        return false;
    data_ = ::accept(dataListener_, nullptr, nullptr);
    CloseFd(dataListener_);
    return data_ >= 0;
}

void FakeSession::SendData(std::string_view bytes) {
    if (data_ >= 0)
        WriteFully(data_, bytes);
}

bool FakeSession::StreamData(std::string_view chunk) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    std::string_view left = chunk;
    while (data_ >= 0 && !stop_ && std::chrono::steady_clock::now() < until) {
        pollfd p{data_, POLLOUT, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        // MSG_DONTWAIT keeps a full socket buffer from blocking the thread, so the loop gets back
        // to the stop flag and the time limit.
        const ssize_t n = ::send(data_, left.data(), left.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return true; // the client hung up
        left.remove_prefix(static_cast<std::size_t>(n));
        if (left.empty())
            left = chunk;
    }
    return false;
}

std::string FakeSession::ReceiveData(std::size_t atMost) {
    std::string got;
    char buffer[65536];
    while (data_ >= 0 && got.size() < atMost && WaitReadable(data_)) {
        // Asking for no more than is still wanted leaves any excess unread in the socket.
        const ssize_t n = ::recv(data_, buffer, std::min(sizeof buffer, atMost - got.size()), 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void FakeSession::CloseData() {
    CloseFd(data_);
}

void FakeSession::ResetData() {
    if (data_ >= 0) {
        // Lingering switched on with a time of zero makes close send RST and discard unsent bytes,
        // instead of the orderly FIN.
        linger hard{1, 0};
        ::setsockopt(data_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    CloseFd(data_);
}

void FakeSession::Drop() {
    CloseFd(control_);
}

void FakeSession::Stall() {
    // Ends when the client hangs up, so the next session can be served.
    while (!stop_) {
        // POLLIN is not asked for, so commands that arrive meanwhile do not end the stall; only a
        // hang-up does.
        pollfd p{control_, POLLRDHUP, 0};
        if (control_ < 0 || (::poll(&p, 1, kPollMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP))))
            return;
    }
}

bool FakeSession::DripReply(std::string_view bytes, std::chrono::milliseconds gap) {
    return Drip(control_, bytes, gap);
}

bool FakeSession::DripData(std::string_view bytes, std::chrono::milliseconds gap) {
    return Drip(data_, bytes, gap);
}

bool FakeSession::Drip(int fd, std::string_view bytes, std::chrono::milliseconds gap) {
    for (char byte : bytes) {
        if (fd < 0 || stop_ || ::send(fd, &byte, 1, MSG_NOSIGNAL) != 1)
            return false;
        // The pause doubles as the watch for the client hanging up.
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, static_cast<int>(gap.count())) > 0 &&
            (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return false;
    }
    return true;
}

FakeFtpServer::FakeFtpServer(Script script, int sessions)
    : script_(std::move(script)), listener_(Listen127()), port_(PortOf(listener_)) {
    // The thread starts in the body, after the listener and port are set, so port() is valid as
    // soon as the object exists.
    thread_ = std::thread([this, sessions] { Serve(sessions); });
}

// The order matters: the flag ends the polling waits, join waits for the script to return, and
// only then may the listener close, since Serve polls it until the end.
FakeFtpServer::~FakeFtpServer() {
    stop_ = true;
    thread_.join();
    CloseFd(listener_);
}

void FakeFtpServer::Serve(int sessions) {
    for (int i = 0; i < sessions && !stop_; ++i) {
        if (!WaitFor(listener_, stop_))
            return;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0)
            return;
        // The session closes its connections at the end of each turn, so a script that returns
        // hangs up on the client before the next accept.
        FakeSession session(fd, stop_, commands_, lock_);
        script_(session, i);
    }
}

// Returns a copy taken under the lock, because the script's thread may still be adding commands.
std::vector<std::string> FakeFtpServer::Commands() const {
    std::lock_guard<std::mutex> guard(lock_);
    return commands_;
}

} // namespace zev::test
