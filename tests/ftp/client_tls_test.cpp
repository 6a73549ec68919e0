// Explicit FTPS against pyftpdlib's TLS handler (and vsftpd's), with certificates
// made for the test by the openssl command: trusted through the CA file setting,
// or not.

#include "FtpChecks.h"
#include "FtpClient.h"
#include "TempDir.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;

namespace {

// A self-signed certificate (its own CA) naming `subjectAltName`.
void MakeCertificate(const fs::path& dir, const std::string& name, const std::string& san) {
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout '" +
                                (dir / (name + ".key")).string() + "' -out '" +
                                (dir / (name + ".pem")).string() + "' -subj /CN=zev-test" +
                                " -addext subjectAltName=" + san + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// pyftpdlib with TLS required on control and data connections.
class FtpsServer {
public:
    FtpsServer(const fs::path& root, const fs::path& cert, const fs::path& key,
               bool bareDataClose = false) {
        std::vector<std::string> command{"/usr/bin/python3",
                                         "-u",
                                         std::string(ZEV_TEST_SUPPORT_DIR) + "/fake_ftps_server.py",
                                         "--root",
                                         root.string(),
                                         "--cert",
                                         cert.string(),
                                         "--key",
                                         key.string()};
        if (bareDataClose)
            command.push_back("--bare-data-close");
        process_ = std::make_unique<ChildProcess>(command, work_.path() / "server.log");
        const std::string line = process_->ReadLine(10000);
        if (line.rfind("PORT ", 0) != 0)
            throw std::runtime_error("FTPS server did not start: " + line + "\n" + Log());
        port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
    }
    std::uint16_t port() const { return port_; }
    std::string Log() const { return ReadAll(work_.path() / "server.log"); }

private:
    TempDir work_{"zev-ftps"};
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

class TlsClient : public testing::Test {
protected:
    void SetUp() override {
        MakeCertificate(certs.path(), "good", "IP:127.0.0.1");
        MakeCertificate(certs.path(), "other", "DNS:elsewhere.example");
    }

    void Prepare(std::uint16_t port, TlsMode mode, const std::string& caFile) {
        client.Settings().host = "127.0.0.1";
        client.Settings().port = port;
        client.Settings().user = "zev";
        client.Settings().password = "zev";
        client.Settings().tls = mode;
        client.Settings().caFile = caFile;
    }

    // A vsftpd serving `served` over explicit FTPS with the "good" certificate,
    // the client set to log in to it.
    std::unique_ptr<Vsftpd> StartTlsVsftpd(const fs::path& served, int idleSeconds) {
        Vsftpd::GiveToAccount(served);
        VsftpdOptions options;
        options.tlsCertificate = certs.path() / "good.pem";
        options.tlsKey = certs.path() / "good.key";
        auto server = std::make_unique<Vsftpd>(served, options);
        Prepare(server->port(), TlsMode::Required, (certs.path() / "good.pem").string());
        client.Settings().user = Vsftpd::User();
        client.Settings().password = Vsftpd::Password();
        client.Settings().idleTimeoutSeconds = idleSeconds;
        return server;
    }

    TempDir certs{"zev-certs"};
    TempDir root{"zev-ftps-root"};
    TempDir local{"zev-ftps-local"};
    FtpClient client;
};

TEST_F(TlsClient, TrustedServerCarriesEveryOperationInsideTls) {
    root.WriteFile("a.txt", "segredo");
    fs::create_directory(root.path() / "Notas");
    FtpsServer server(root.path(), certs.path() / "good.pem", certs.path() / "good.key");
    Prepare(server.port(), TlsMode::Required, (certs.path() / "good.pem").string());
    client.Connect();
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
    client.List();
    EXPECT_EQ(client.DirectoryListing().size(), 2u);
    client.Get("a.txt", (local.path() / "a.txt").string());
    EXPECT_EQ(ReadAll(local.path() / "a.txt"), "segredo");
    const std::string content(3 * 1024 * 1024 + 5, 'q');
    const fs::path source = local.WriteFile("up.bin", content);
    client.Put(source.string(), "UP.SUB", true);
    EXPECT_EQ(ReadAll(root.path() / "UP.SUB"), content);
    EXPECT_EQ(client.Size("UP.SUB"), static_cast<std::int64_t>(content.size()));
    client.Disconnect();
    const std::string log = server.Log();
    EXPECT_NE(log.find("AUTH TLS"), std::string::npos);
    EXPECT_NE(log.find("PROT P"), std::string::npos);
}

TEST_F(TlsClient, WhenOfferedUsesTlsIfTheServerHasIt) {
    FtpsServer server(root.path(), certs.path() / "good.pem", certs.path() / "good.key");
    Prepare(server.port(), TlsMode::WhenOffered, (certs.path() / "good.pem").string());
    client.Connect(); // the server refuses clear text, so this proves TLS
    client.List();
    EXPECT_TRUE(client.Connected());
}

TEST_F(TlsClient, UntrustedOrMisnamedCertificateIsRefused) {
    FtpsServer good(root.path(), certs.path() / "good.pem", certs.path() / "good.key");
    // Not in the system store.
    Prepare(good.port(), TlsMode::Required, "");
    FtpError untrusted = Failure([&] { client.Connect(); });
    EXPECT_EQ(untrusted.kind(), FtpError::Kind::Tls) << untrusted.what();
    EXPECT_FALSE(client.Connected());
    // Signed by someone else.
    Prepare(good.port(), TlsMode::Required, (certs.path() / "other.pem").string());
    EXPECT_EQ(Failure([&] { client.Connect(); }).kind(), FtpError::Kind::Tls);

    // Trusted, but made out for another host.
    FtpsServer misnamed(root.path(), certs.path() / "other.pem", certs.path() / "other.key");
    Prepare(misnamed.port(), TlsMode::Required, (certs.path() / "other.pem").string());
    EXPECT_EQ(Failure([&] { client.Connect(); }).kind(), FtpError::Kind::Tls);
    EXPECT_FALSE(client.Connected());
}

TEST_F(TlsClient, PlainServerWithoutTls) {
    PyFtpServer plain(root.path());
    Prepare(plain.port(), TlsMode::WhenOffered, "");
    client.Connect(); // nothing offered: plain FTP
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
    client.Disconnect();
    Prepare(plain.port(), TlsMode::Required, "");
    FtpError e = Failure([&] { client.Connect(); });
    EXPECT_EQ(e.kind(), FtpError::Kind::Tls);
    EXPECT_FALSE(client.Connected());
}

// vsftpd keeps a data connection open after its TLS close until ours arrives, so
// the last bytes of a download are all there will be until we close: a download
// must end at the server's TLS close, whatever the size of its tail, and never
// wait for more data. Such a wait would end only at the idle limit, as a failure.
TEST_F(TlsClient, VsftpdDownloadEndsWithItsLastBytesWhateverTheSize) {
    ZEV_REQUIRE_VSFTPD();
    auto served = Vsftpd::MakeRoot();
    const std::size_t sizes[] = {
        0, 1, 5000, (256 << 10) - 1, 256 << 10, (256 << 10) + 5000, (3 << 20) + 17};
    std::vector<std::string> contents;
    for (std::size_t size : sizes) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
        served->WriteFile("f" + std::to_string(size), content);
        contents.push_back(std::move(content));
    }
    const auto server = StartTlsVsftpd(served->path(), 5);
    client.Connect();
    for (std::size_t k = 0; k < contents.size(); ++k) {
        const std::string name = "f" + std::to_string(sizes[k]);
        SCOPED_TRACE(name);
        client.Get(name, (local.path() / name).string());
        const std::string got = ReadAll(local.path() / name);
        EXPECT_EQ(got.size(), contents[k].size());
        EXPECT_TRUE(got == contents[k]);
    }
}

// vsftpd refuses a TLS data connection that does not resume the control
// connection's session. Every kind of transfer, one after another in one session
// (a broken one among them), must leave a session the next data connection can
// resume: the main window lists and downloads on the same session all day.
TEST_F(TlsClient, VsftpdTakesTransferAfterTransferInOneSession) {
    ZEV_REQUIRE_VSFTPD();
    auto served = Vsftpd::MakeRoot();
    const std::string first(300 * 1024 + 7, 'a');
    const std::string second = "segundo";
    served->WriteFile("a.bin", first);
    served->WriteFile("b.txt", second);
    const auto server = StartTlsVsftpd(served->path(), 10);
    const std::string uploaded(2 * 1024 * 1024 + 3, 'u');
    const fs::path source = local.WriteFile("up.bin", uploaded);
    client.Connect();
    const auto listing = [&] {
        client.List();
        return client.DirectoryListing().size();
    };
    const auto download = [&](const std::string& name) {
        const fs::path target = local.path() / ("got-" + name);
        client.Get(name, target.string());
        return ReadAll(target);
    };
    EXPECT_EQ(listing(), 2u);
    EXPECT_TRUE(download("a.bin") == first);
    EXPECT_EQ(download("b.txt"), second);
    client.Put(source.string(), "up.bin", false);
    EXPECT_TRUE(ReadAll(served->path() / "up.bin") == uploaded);
    EXPECT_TRUE(download("up.bin") == uploaded);
#ifndef _WIN32
    // A download that breaks off halfway (a full disk) keeps the session.
    EXPECT_EQ(Failure([&] { client.Get("up.bin", "/dev/full"); }).kind(),
              FtpError::Kind::LocalFile);
#endif
    EXPECT_EQ(download("b.txt"), second);
    client.Put(source.string(), "up.bin", true);
    EXPECT_EQ(fs::file_size(served->path() / "up.bin"), 2 * uploaded.size());
    EXPECT_EQ(listing(), 3u);
    EXPECT_TRUE(client.Connected());
    client.Disconnect();
}

// Each side of TLS closes its own direction with close_notify. vsftpd waits for
// ours after a download or listing and counts a connection closed without it as
// cut off.
TEST_F(TlsClient, VsftpdSeesOurTlsCloseAfterEachTransfer) {
    ZEV_REQUIRE_VSFTPD();
    auto served = Vsftpd::MakeRoot();
    served->WriteFile("a.bin", std::string(200 * 1024 + 1, 'a'));
    const auto server = StartTlsVsftpd(served->path(), 10);
    const fs::path source = local.WriteFile("up.txt", "enviado");
    client.Connect();
    client.List();
    client.Get("a.bin", (local.path() / "a.bin").string());
    client.Put(source.string(), "up.txt", false);
    client.Disconnect();
    const std::string log = server->Log();
    std::size_t closedBothWays = 0;
    for (std::size_t at = 0; (at = log.find("SSL shutdown state is: 3", at)) != std::string::npos;
         ++at)
        ++closedBothWays;
    EXPECT_EQ(closedBothWays, 3u) << log;
    EXPECT_EQ(log.find("unexpected eof"), std::string::npos) << log;
}

// A data connection that ends without the TLS close may have been cut short by
// anyone on the path: the transfer is broken even though the server says 226,
// and the session goes on.
TEST_F(TlsClient, DataEndingWithoutTlsCloseIsABrokenTransfer) {
    root.WriteFile("a.txt", std::string(3 * 1024 * 1024, 'a'));
    FtpsServer server(root.path(), certs.path() / "good.pem", certs.path() / "good.key", true);
    Prepare(server.port(), TlsMode::Required, (certs.path() / "good.pem").string());
    client.Connect();
    FtpError download = Failure([&] { client.Get("a.txt", (local.path() / "a.txt").string()); });
    EXPECT_EQ(download.kind(), FtpError::Kind::Connection) << download.what();
    EXPECT_EQ(Failure([&] { client.List(); }).kind(), FtpError::Kind::Connection);
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
}

// A local disk that fills fails the download as a local error; the server's
// final reply is read, so the session takes the next command.
TEST_F(TlsClient, FullDiskFailsTheDownloadAndKeepsTheSession) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full here";
#endif
    root.WriteFile("a.txt", std::string(4 * 1024 * 1024, 'a'));
    root.WriteFile("b.txt", "segundo");
    FtpsServer tls(root.path(), certs.path() / "good.pem", certs.path() / "good.key");
    PyFtpServer plain(root.path());
    for (std::uint16_t port : {tls.port(), plain.port()}) {
        const bool secure = port == tls.port();
        SCOPED_TRACE(secure ? "TLS" : "plain");
        Prepare(port, secure ? TlsMode::Required : TlsMode::Off,
                (certs.path() / "good.pem").string());
        client.Connect();
        FtpError full = Failure([&] { client.Get("a.txt", "/dev/full"); });
        EXPECT_EQ(full.kind(), FtpError::Kind::LocalFile) << full.what();
        EXPECT_TRUE(client.Connected());
        client.Get("b.txt", (local.path() / "b.txt").string());
        EXPECT_EQ(ReadAll(local.path() / "b.txt"), "segundo");
        client.Disconnect();
    }
}

// A disk slower than the network, over TLS: the socket never runs dry (or never
// fills), and the cancel is still seen between two pieces, in either direction.
// A cancel that went unseen would let the whole file through.
TEST_F(TlsClient, CancelEndsATransferThatNeverWaits) {
    const std::string content(32 * 1024 * 1024, 'c');
    root.WriteFile("grande.bin", content);
    const fs::path source = local.WriteFile("grande.bin", content);
    FtpsServer server(root.path(), certs.path() / "good.pem", certs.path() / "good.key");
    for (bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        Prepare(server.port(), TlsMode::Required, (certs.path() / "good.pem").string());
        client.Settings().idleTimeoutSeconds = 0; // only Cancel can end it
        client.Connect();
        std::promise<void> started;
        std::int64_t moved = 0;
        client.OnWork = [&](WorkMode, std::int64_t count) {
            if (moved == 0)
                started.set_value();
            moved = count;
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the slow disk
        };
        std::thread canceller([&, ready = started.get_future()]() mutable {
            ready.wait();
            client.Cancel();
        });
        FtpError e = Failure([&] {
            if (upload)
                client.Put(source.string(), "GRANDE.SUB", true);
            else
                client.Get("grande.bin", (local.path() / "baixado.bin").string());
        });
        canceller.join();
        client.OnWork = nullptr;
        EXPECT_EQ(e.kind(), FtpError::Kind::Cancelled) << e.what();
        EXPECT_LT(moved, static_cast<std::int64_t>(content.size()));
        EXPECT_FALSE(client.Connected());
    }
}

} // namespace
