// The port and greeting helpers of TestServers.h on Winsock.

#include "SocketWin.h"
#include "TestServers.h"

#include <algorithm>
#include <chrono>

namespace zev::test {

// The port is released when s is destroyed on return, so nothing reserves it for the caller.
std::uint16_t FreeTcpPort() {
    SocketWin s;
    return s.BindAnyLoopbackPort();
}

std::string ReadGreeting(std::uint16_t port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto left = [&] {
        // One deadline covers the connect and all reads: with 1000 ms, a connect that takes 300
        // leaves 700. The result stops at 0 because WSAPoll waits forever on a negative timeout.
        return static_cast<int>(
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count()));
    };
    SocketWin s;
    if (!s.Connect(port, left())) {
        return {};
    }
    std::string text;
    while (text.find('\n') == std::string::npos) {
        bool timedOut = false;
        const std::string got = s.Receive(left(), timedOut);
        if (timedOut || got.empty()) {
            break;
        }
        text += got;
    }
    // A line cut short gives the same empty result as no connection. From "220 ready\r\n" the
    // caller gets "220 ready".
    const auto lf = text.find('\n');
    if (lf == std::string::npos) {
        return {};
    }
    text.resize(lf);
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

} // namespace zev::test
