/*
 * Small TCP helpers for starting test servers: one finds a port to give a server, the other checks
 * that something on a port greets its clients. Both use a Socket that closes itself on every way
 * out, exceptions included. System errors while setting up a socket throw, whereas a server that
 * does not answer in time just yields an empty greeting, so callers can poll.
 */
#include "TestServers.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zev::test {

namespace {

// Sole owner of a descriptor; a copy would close the same number twice. SOCK_CLOEXEC keeps it out
// of programs started meanwhile.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) {
            throw std::system_error(errno, std::generic_category(), "socket");
        }
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Takes numeric IPv4 addresses only: a name such as "localhost" throws.
sockaddr_in Loopback(std::uint16_t port, const char* host = "127.0.0.1") {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, host, &a.sin_addr) != 1) {
        throw std::invalid_argument(std::string("not an IPv4 address: ") + host);
    }
    return a;
}

} // namespace

// The socket closes on return, so another process can take the port before the caller binds it;
// callers should be ready to retry with a new one.
std::uint16_t FreeTcpPort() {
    Socket s;
    sockaddr_in a = Loopback(0);
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        throw std::system_error(errno, std::generic_category(), "bind 127.0.0.1:0");
    }
    socklen_t len = sizeof a;
    // Overwrites the address with the bound one, in which the kernel has replaced port 0 by its
    // choice.
    if (::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        throw std::system_error(errno, std::generic_category(), "getsockname");
    }
    return ntohs(a.sin_port);
}

std::string ReadGreeting(std::uint16_t port, int timeoutMs) {
    return ReadGreeting("127.0.0.1", port, timeoutMs);
}

std::string ReadGreeting(const std::string& host, std::uint16_t port, int timeoutMs) {
    // One deadline covers connecting and reading together, so a server that sends byte by byte
    // cannot stretch the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Clamped at 0, because poll takes a negative timeout as waiting without end.
    auto left = [&] {
        return static_cast<int>(
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count()));
    };
    Socket s;
    ::fcntl(s.fd(), F_SETFL, ::fcntl(s.fd(), F_GETFL) | O_NONBLOCK);
    sockaddr_in a = Loopback(port, host.c_str());
    // On the non-blocking socket connect usually returns EINPROGRESS at once, and poll can then
    // limit the wait.
    if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (errno != EINPROGRESS) {
            return {};
        }
        pollfd p{s.fd(), POLLOUT, 0};
        if (::poll(&p, 1, left()) <= 0) {
            return {};
        }
        // A socket also turns writable when the connection failed; SO_ERROR tells the two apart.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            return {};
        }
    }
    std::string text;
    // The line may arrive in several pieces, so reading goes on until a line feed, the deadline,
    // an error or the end of the connection.
    while (text.find('\n') == std::string::npos) {
        pollfd p{s.fd(), POLLIN, 0};
        if (::poll(&p, 1, left()) <= 0) {
            break;
        }
        char buf[512];
        const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    const auto lf = text.find('\n');
    if (lf == std::string::npos) {
        return {};
    }
    // "220 hi\r\nmore" is cut at index 7 to "220 hi\r", and then loses its carriage return.
    text.resize(lf);
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

} // namespace zev::test
