#pragma once
// A TCP connection to 127.0.0.1 through Winsock, for the Windows build of the
// test support: the broker link of ChildProcess and the greeting check.

#include <cstdint>
#include <string>
#include <string_view>

namespace zev::test {

class SocketWin {
public:
    SocketWin();
    ~SocketWin();
    SocketWin(const SocketWin&) = delete;
    SocketWin& operator=(const SocketWin&) = delete;

    // false when nothing accepted the connection within the time.
    bool Connect(std::uint16_t port, int timeoutMs);
    void SendAll(std::string_view data);
    // Waits up to timeoutMs for data: the bytes read, or empty at the end of
    // the stream; timedOut tells when the time ran out first.
    std::string Receive(int timeoutMs, bool& timedOut);
    // true once the peer closed its side (data still waiting counts as open).
    bool PeerClosed();
    // Binds to 127.0.0.1:0 and reports the port the system chose.
    std::uint16_t BindAnyLoopbackPort();
    // Closes the socket; the peer sees the end of the stream.
    void Close();

private:
    std::uintptr_t socket_;
};

} // namespace zev::test
