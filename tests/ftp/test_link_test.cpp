// The test link (tests/support/test_link.py) between a client and a real server:
// what it carries arrives whole, for our engine, lftp and curl, plain and FTPS,
// against pyftpdlib and vsftpd; its delay, counts and faults do what they say.

#include "FtpChecks.h"
#include "FtpClient.h"
#include "TempDir.h"
#include "TestLink.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; i += 4) {
        const std::uint32_t word = static_cast<std::uint32_t>(random());
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(4, n - i));
    }
    return bytes;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// pyftpdlib with TLS required on control and data connections, behind a link.
class PyFtpsServer {
public:
    PyFtpsServer(const fs::path& root, const fs::path& cert, const fs::path& key,
                 const TestLink& link) {
        const PyFtpOptions placed = link.Behind(PyFtpOptions{});
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", "-u",
                                     std::string(ZEV_TEST_SUPPORT_DIR) + "/fake_ftps_server.py",
                                     "--root", root.string(), "--cert", cert.string(), "--key",
                                     key.string(), "--host", placed.bindHost, "--passive-ports",
                                     placed.passivePorts, "--pasv-address", placed.pasvAddress},
            work_.path() / "server.log");
        const std::string line = process_->ReadLine(10000);
        if (line.rfind("PORT ", 0) != 0)
            throw std::runtime_error("FTPS server did not start: " + line);
        port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
    }
    std::uint16_t port() const { return port_; }

private:
    TempDir work_{"zev-link-ftps"};
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

enum class Server { PyFtpd, PyFtpdTls, Vsftpd, VsftpdTls };
enum class Peer { Ours, Lftp, Curl };

struct Route {
    Server server;
    Peer peer;
};

std::string RouteName(const testing::TestParamInfo<Route>& info) {
    static const char* const servers[] = {"PyFtpd", "PyFtpdTls", "Vsftpd", "VsftpdTls"};
    static const char* const peers[] = {"Ours", "Lftp", "Curl"};
    return std::string(peers[static_cast<int>(info.param.peer)]) + "_" +
           servers[static_cast<int>(info.param.server)];
}

class TestLinkCarries : public testing::TestWithParam<Route> {
protected:
    static void SetUpTestSuite() {
        certs_ = new TempDir("zev-link-certs");
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout '" +
                                    (certs_->path() / "key.pem").string() + "' -out '" +
                                    (certs_->path() / "cert.pem").string() +
                                    "' -subj /CN=zev-test -addext subjectAltName=IP:127.0.0.1" +
                                    " >/dev/null 2>&1";
        ASSERT_EQ(Shell(command), 0) << command;
        // Readable by vsftpd's session, which drops to the test account.
        fs::permissions(certs_->path(), fs::perms(0755));
    }
    static void TearDownTestSuite() {
        delete certs_;
        certs_ = nullptr;
    }
    static fs::path Cert() { return certs_->path() / "cert.pem"; }
    static fs::path Key() { return certs_->path() / "key.pem"; }

    static TempDir* certs_;
};

TempDir* TestLinkCarries::certs_ = nullptr;

// A file down and another up, each a quarter MiB, through a link with a
// delay: both arrive byte for byte, and the link counted them on its data
// connections, so nothing went around it.
TEST_P(TestLinkCarries, FileDownAndUpArriveWhole) {
    const Route route = GetParam();
    const bool tls = route.server == Server::PyFtpdTls || route.server == Server::VsftpdTls;
    const bool vsftpd = route.server == Server::Vsftpd || route.server == Server::VsftpdTls;
    if (vsftpd)
        ZEV_REQUIRE_VSFTPD();
    if (route.peer == Peer::Lftp && ::access("/usr/bin/lftp", X_OK) != 0)
        GTEST_SKIP() << "lftp is not installed (scripts/install-deps installs it)";
    if (route.peer == Peer::Curl && ::access("/usr/bin/curl", X_OK) != 0)
        GTEST_SKIP() << "curl is not installed (scripts/install-deps installs it)";

    const std::string down = RandomBytes(256 << 10, 1);
    const std::string up = RandomBytes(256 << 10, 2);
    TempDir local("zev-link-local");
    const fs::path upFile = local.WriteFile("up.bin", up);
    const fs::path downFile = local.path() / "down.bin";

    TestLink link({.delayMs = 5});
    std::unique_ptr<TempDir> root;
    std::unique_ptr<PyFtpServer> pyftpd;
    std::unique_ptr<PyFtpsServer> pyftps;
    std::unique_ptr<Vsftpd> vsftpdServer;
    std::string user = PyFtpServer::DefaultUser();
    std::string password = PyFtpServer::DefaultPassword();
    if (vsftpd) {
        root = Vsftpd::MakeRoot();
        root->WriteFile("down.bin", down);
        Vsftpd::GiveToAccount(root->path());
        VsftpdOptions options;
        if (tls) {
            options.tlsCertificate = Cert();
            options.tlsKey = Key();
        }
        vsftpdServer = std::make_unique<Vsftpd>(root->path(), link.Behind(options));
        link.ForwardTo(vsftpdServer->port());
        user = Vsftpd::User();
        password = Vsftpd::Password();
    } else {
        root = std::make_unique<TempDir>("zev-link-root");
        root->WriteFile("down.bin", down);
        if (tls) {
            pyftps = std::make_unique<PyFtpsServer>(root->path(), Cert(), Key(), link);
            link.ForwardTo(pyftps->port());
        } else {
            pyftpd = std::make_unique<PyFtpServer>(root->path(), link.Behind(PyFtpOptions{}));
            link.ForwardTo(pyftpd->port());
        }
    }

    const std::string url =
        std::string("ftp://") + TestLink::host() + ":" + std::to_string(link.port());
    switch (route.peer) {
    case Peer::Ours: {
        FtpClient client;
        client.Settings().host = TestLink::host();
        client.Settings().port = link.port();
        client.Settings().user = user;
        client.Settings().password = password;
        if (tls) {
            client.Settings().tls = TlsMode::Required;
            client.Settings().caFile = Cert().string();
        }
        client.Connect();
        client.Get("down.bin", downFile.string());
        client.Put(upFile.string(), "up.bin", false);
        client.Disconnect();
        break;
    }
    case Peer::Lftp: {
        const std::string security =
            tls ? "set ssl:ca-file " + Cert().string() +
                      "; set ftp:ssl-force yes; set ftp:ssl-protect-data yes"
                : "set ftp:ssl-allow no";
        const std::string command = "timeout 60 lftp -c 'set net:max-retries 1; " + security +
                                    "; open -u " + user + "," + password + " " + url +
                                    "; get down.bin -o " + downFile.string() + "; put " +
                                    upFile.string() + " -o up.bin' 2>&1";
        ASSERT_EQ(Shell(command), 0) << command;
        break;
    }
    case Peer::Curl: {
        const std::string common = "timeout 60 curl -sS " +
                                   (tls ? "--ssl-reqd --cacert " + Cert().string() + " " : "") +
                                   "-u " + user + ":" + password + " ";
        const std::string get = common + "-o " + downFile.string() + " " + url + "/down.bin";
        const std::string put = common + "-T " + upFile.string() + " " + url + "/up.bin";
        ASSERT_EQ(Shell(get), 0) << get;
        ASSERT_EQ(Shell(put), 0) << put;
        break;
    }
    }

    EXPECT_TRUE(ReadAll(downFile) == down) << "the download differs";
    EXPECT_TRUE(ReadAll(root->path() / "up.bin") == up) << "the upload differs";
    const TestLinkCounts counts = link.Counts();
    EXPECT_GE(counts.controlConnections, 1);
    EXPECT_GE(counts.dataBytesDown, static_cast<std::int64_t>(down.size()));
    EXPECT_GE(counts.dataBytesUp, static_cast<std::int64_t>(up.size()));
    EXPECT_EQ(counts.cuts, 0);
}

std::vector<Route> EveryRoute() {
    std::vector<Route> routes;
    for (Peer peer : {Peer::Ours, Peer::Lftp, Peer::Curl})
        for (Server server : {Server::PyFtpd, Server::PyFtpdTls, Server::Vsftpd, Server::VsftpdTls})
            // curl starts TLS on a data connection before its transfer command,
            // which pyftpdlib's TLS data handler resets, with or without a link.
            if (peer != Peer::Curl || server != Server::PyFtpdTls)
                routes.push_back({server, peer});
    return routes;
}

INSTANTIATE_TEST_SUITE_P(Peers, TestLinkCarries, testing::ValuesIn(EveryRoute()), RouteName);

// Our engine against pyftpdlib through a link without delay; each test sets
// the link as it needs.
class TestLinkFaults : public testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<PyFtpServer>(root.path(), link.Behind(PyFtpOptions{}));
        link.ForwardTo(server->port());
        client.Settings().host = TestLink::host();
        client.Settings().port = link.port();
        client.Settings().user = PyFtpServer::DefaultUser();
        client.Settings().password = PyFtpServer::DefaultPassword();
        client.Settings().connectTimeoutSeconds = 10;
    }

    TempDir root{"zev-link-root"};
    TempDir local{"zev-link-local"};
    TestLink link;
    std::unique_ptr<PyFtpServer> server;
    FtpClient client;
};

// The link's own measure: 20 MiB at 25 ms each way and 40 Mbit/s take about
// four seconds and a half. Only the bytes are checked; the time is printed.
TEST_F(TestLinkFaults, TwentyMibAtTwentyFiveMsAndFortyMbitArriveWhole) {
    const std::string content = RandomBytes(20 << 20, 3);
    root.WriteFile("grande.bin", content);
    link.Delay(25);
    link.Rate(40);
    client.Connect();
    const auto start = Clock::now();
    client.Get("grande.bin", (local.path() / "grande.bin").string());
    std::printf("20 MiB through the link at 25 ms and 40 Mbit/s: %.2f s\n", SecondsSince(start));
    EXPECT_TRUE(ReadAll(local.path() / "grande.bin") == content) << "the file differs";
    EXPECT_EQ(link.Counts().dataBytesDown, std::int64_t{20} << 20);
}

// One command is one round trip, in the link's count and in time: at 100 ms
// each way, SIZE waits at least 200 ms for its reply.
TEST_F(TestLinkFaults, CommandCostsOneRoundTripOfTwiceTheDelay) {
    root.WriteFile("a.txt", "12345");
    client.Connect();
    link.Delay(100);
    link.ResetCounts();
    const auto start = Clock::now();
    EXPECT_EQ(client.Size("a.txt"), 5);
    EXPECT_GE(SecondsSince(start), 0.2);
    EXPECT_EQ(link.Counts().roundTrips, 1);
}

// The data moves up to the count given and no further; then every connection,
// the control one included, is reset and the transfer fails. The cut is done
// once: the next session goes through.
TEST_F(TestLinkFaults, CutAfterBytesBreaksEveryConnectionOnce) {
    const std::string content = RandomBytes(2 << 20, 4);
    root.WriteFile("grande.bin", content);
    client.Connect();
    link.CutAfter(300000);
    const FtpError error =
        Failure([&] { client.Get("grande.bin", (local.path() / "parte.bin").string()); });
    EXPECT_EQ(error.kind(), FtpError::Kind::Connection) << error.what();
    const TestLinkCounts counts = link.Counts();
    EXPECT_EQ(counts.dataBytesDown, 300000);
    EXPECT_EQ(counts.cuts, 2) << link.Log();
    EXPECT_EQ(counts.open, 0);
    EXPECT_LE(fs::file_size(local.path() / "parte.bin"), 300000u);

    client.Connect();
    client.Get("grande.bin", (local.path() / "inteiro.bin").string());
    EXPECT_TRUE(ReadAll(local.path() / "inteiro.bin") == content);
    EXPECT_EQ(link.Counts().cuts, 2);
}

TEST_F(TestLinkFaults, CutNowEndsAnIdleSession) {
    client.Connect();
    link.Cut();
    EXPECT_EQ(Failure([&] { client.RetrieveCurrentDir(); }).kind(), FtpError::Kind::Connection);
    EXPECT_EQ(link.Counts().cuts, 1);
}

// A line that is down for a moment and comes back by itself.
TEST_F(TestLinkFaults, RefusesNewConnectionsForAWhile) {
    link.Refuse(1000);
    EXPECT_EQ(Failure([&] { client.Connect(); }).kind(), FtpError::Kind::Connection);
    EXPECT_GE(link.Counts().refused, 1);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool connected = false;
    while (!connected && Clock::now() < deadline) {
        try {
            client.Connect();
            connected = true;
        } catch (const FtpError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_TRUE(connected) << link.Log();
}

// A stalled line holds the reply without cutting anything; it arrives once
// the line moves again.
TEST_F(TestLinkFaults, StallHoldsRepliesUntilItEnds) {
    client.Connect();
    link.Stall(true);
    auto reply = std::async(std::launch::async, [&] { return client.RetrieveCurrentDir(); });
    EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    link.Stall(false);
    EXPECT_EQ(reply.get(), "/");
    EXPECT_EQ(link.Counts().cuts, 0);
}

} // namespace
