/*
 * Wraps one Winsock TCP socket for loopback use. The constructor starts Winsock and creates the
 * socket; the object then goes either to Connect, followed by SendAll and Receive, or to
 * BindAnyLoopbackPort. Timeouts come from WSAPoll, which waits before the call that could
 * otherwise block. Errors from socket, send, poll and bind are thrown with their Winsock number,
 * while a failed connect or receive shows only in the return value.
 */
#include "SocketWin.h"

#include <stdexcept>
#include <string>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace zev::test {

namespace {

// Winsock must be started once per process before the first socket; the
// engine's own start-up (Asio) keeps its own count, so both can coexist.
void StartWinsock() {
    // The initializer runs on the first call, and concurrent first calls wait for it. If it
    // throws, the static stays uninitialized and the next SocketWin tries again.
    static const bool started = [] {
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            throw std::runtime_error("WSAStartup failed");
        }
        return true;
    }();
    (void)started;
}

// Call this right after the failed call: a later Winsock call on the same thread can replace the
// error code.
std::runtime_error SocketError(const std::string& what) {
    return std::runtime_error(what + " failed, Winsock error " +
                              std::to_string(::WSAGetLastError()));
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

SOCKET Handle(std::uintptr_t s) {
    return static_cast<SOCKET>(s);
}

} // namespace

SocketWin::SocketWin() {
    StartWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        throw SocketError("socket");
    }
    // No child process of this test inherits the connection.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    socket_ = static_cast<std::uintptr_t>(s);
}

SocketWin::~SocketWin() {
    Close();
}

void SocketWin::Close() {
    // INVALID_SOCKET marks a closed object, so the destructor does nothing after an explicit
    // Close. Closing twice could hit another socket that got the same handle value.
    if (Handle(socket_) != INVALID_SOCKET) {
        ::closesocket(Handle(socket_));
        socket_ = static_cast<std::uintptr_t>(INVALID_SOCKET);
    }
}

bool SocketWin::Connect(std::uint16_t port, int timeoutMs) {
    // In non-blocking mode connect returns at once with WSAEWOULDBLOCK, which leaves the waiting
    // to WSAPoll and its time limit.
    u_long nonBlocking = 1;
    ::ioctlsocket(Handle(socket_), FIONBIO, &nonBlocking);
    sockaddr_in a = Loopback(port);
    bool ok = ::connect(Handle(socket_), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (!ok && ::WSAGetLastError() == WSAEWOULDBLOCK) {
        WSAPOLLFD p{Handle(socket_), POLLWRNORM, 0};
        if (::WSAPoll(&p, 1, timeoutMs) == 1 && (p.revents & POLLWRNORM) != 0) {
            // Being writable does not prove success; SO_ERROR holds the result of the connect, 0
            // when it worked.
            int err = 0;
            int len = sizeof err;
            ::getsockopt(Handle(socket_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err),
                         &len);
            ok = err == 0;
        }
    }
    // SendAll takes every SOCKET_ERROR as a failure, so a socket left non-blocking would make it
    // throw when the send buffer is full.
    u_long blocking = 0;
    ::ioctlsocket(Handle(socket_), FIONBIO, &blocking);
    return ok;
}

void SocketWin::SendAll(std::string_view data) {
    while (!data.empty()) {
        const int n = ::send(Handle(socket_), data.data(), static_cast<int>(data.size()), 0);
        if (n == SOCKET_ERROR) {
            throw SocketError("send");
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string SocketWin::Receive(int timeoutMs, bool& timedOut) {
    timedOut = false;
    WSAPOLLFD p{Handle(socket_), POLLRDNORM, 0};
    const int ready = ::WSAPoll(&p, 1, timeoutMs);
    if (ready == SOCKET_ERROR) {
        throw SocketError("WSAPoll");
    }
    if (ready == 0) {
        // Both a timeout and the end of the stream return an empty string; this flag is what tells
        // them apart.
        timedOut = true;
        return {};
    }
    char buf[4096];
    const int n = ::recv(Handle(socket_), buf, sizeof buf, 0);
    if (n == SOCKET_ERROR) {
        // A reset by the peer ends the stream like a close.
        return {};
    }
    return std::string(buf, static_cast<std::size_t>(n));
}

bool SocketWin::PeerClosed() {
    WSAPOLLFD p{Handle(socket_), POLLRDNORM, 0};
    if (::WSAPoll(&p, 1, 0) != 1) {
        return false;
    }
    char c;
    // MSG_PEEK leaves the byte queued for Receive. Waiting data gives 1 (open), an orderly close
    // gives 0, and a reset gives SOCKET_ERROR.
    return ::recv(Handle(socket_), &c, 1, MSG_PEEK) <= 0;
}

std::uint16_t SocketWin::BindAnyLoopbackPort() {
    sockaddr_in a = Loopback(0);
    if (::bind(Handle(socket_), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        throw SocketError("bind 127.0.0.1:0");
    }
    int len = sizeof a;
    if (::getsockname(Handle(socket_), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        throw SocketError("getsockname");
    }
    return ntohs(a.sin_port);
}

} // namespace zev::test
