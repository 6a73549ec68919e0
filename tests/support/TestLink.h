#pragma once

#include "ChildProcess.h"
#include "PyFtpServer.h"
#include "TempDir.h"
#include "Vsftpd.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zev::test {

struct TestLinkOptions {
    int delayMs = 0;           // one-way, each direction: a round trip costs twice it
    double mbitPerSecond = 0;  // each direction, shared by every connection; 0: no limit
    int passivePortCount = 16; // passive ports of the server behind the link
};

// What the link did since it started (or since ResetCounts()).
struct TestLinkCounts {
    std::int64_t controlConnections = 0;
    std::int64_t dataConnections = 0;
    std::int64_t bytesUp = 0; // delivered to the server, control and data
    std::int64_t bytesDown = 0;
    std::int64_t dataBytesUp = 0;
    std::int64_t dataBytesDown = 0;
    std::int64_t roundTrips = 0; // times a client spoke again on a control connection after
                                 // the server had spoken: one per command, or per burst of them
    std::int64_t cuts = 0;       // connections cut by Cut()/CutAfter()
    std::int64_t refused = 0;    // connections reset on arrival (Refuse())
    std::int64_t open = 0;       // connections open now
};

// A line like a customer's between a client and a server on this machine
// (tests/support/test_link.py): delay, a narrow pipe, connections that drop.
// The link never reads what it carries, so FTPS goes through too.
//
//     TestLink link({.delayMs = 25});
//     PyFtpServer server(root, link.Behind(PyFtpOptions{}));
//     link.ForwardTo(server.port());
//     client.Settings().host = TestLink::host();
//     client.Settings().port = link.port();
//     link.CutAfter(1 << 20); // the next MiB of data passes, then every connection drops
//
// The server listens on ServerHost() and the link on 127.0.0.1, on its own
// control port and on each of the server's passive ports: a client that uses
// EPSV, or the host of its control connection for PASV, reaches the server only
// through the link; Behind() also has the server name the link in PASV replies.
// Each link takes a block of free ports of its own, so tests run side by side.
class TestLink {
public:
    explicit TestLink(TestLinkOptions options = {});
    ~TestLink();

    static constexpr const char* host() { return "127.0.0.1"; }
    std::uint16_t port() const { return port_; }
    static constexpr const char* ServerHost() { return "127.0.0.2"; }

    // The options for a server behind this link: its address, its passive ports
    // (the link's), and the link's address in its PASV replies.
    PyFtpOptions Behind(PyFtpOptions options) const;
    VsftpdOptions Behind(VsftpdOptions options) const;
    // The server's control port, once it runs; until then connections to
    // port() are reset.
    void ForwardTo(std::uint16_t serverPort);

    // Each returns once the link applied it.
    void Delay(int ms);
    void Rate(double mbitPerSecond);
    // Once `bytes` more bytes crossed on data connections (either way), every
    // connection is reset, control included; one shot. 0: at the next data byte.
    void CutAfter(std::int64_t bytes);
    void Cut(); // every open connection, now
    // Connections opened within the next `ms` are reset at once.
    void Refuse(int ms);
    // On: nothing moves on any connection and nothing is cut until Stall(false).
    void Stall(bool on);

    TestLinkCounts Counts();
    void ResetCounts();
    // What the link logged: each connection opened, closed or cut, with its bytes.
    std::string Log() const;

private:
    std::string Control(const std::string& line);

    TempDir work_{"zev-link"};
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
    std::string passivePorts_; // "LOW-HIGH"
};

} // namespace zev::test
