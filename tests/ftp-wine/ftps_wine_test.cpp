// The engine's TLS on Windows: explicit FTPS with the MinGW build of OpenSSL
// against pyftpdlib's TLS handler on the Linux side. Certificates are made by
// the openssl command started like the servers (through the process broker
// under Wine), so no shell is needed.

#include "FtpClient.h"
#include "FtpError.h"
#include "TempDir.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;

namespace {

// Runs a command to its end: it prints nothing, so its output closes when it exits.
void RunToEnd(const std::vector<std::string>& argv, const fs::path& log) {
    ChildProcess p(argv, log);
    try {
        const std::string line = p.ReadLine(60000);
        throw std::runtime_error(argv.at(0) + " said \"" + line + "\"");
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).find("closed its output") == std::string::npos) {
            throw;
        }
    }
}

// A self-signed certificate (its own CA) naming subjectAltName.
void MakeCertificate(const fs::path& dir, const std::string& name, const std::string& san) {
    RunToEnd({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
              "-keyout", (dir / (name + ".key")).string(), "-out", (dir / (name + ".pem")).string(),
              "-subj", "/CN=zev-test", "-addext", "subjectAltName=" + san},
             dir / "openssl.log");
    if (!fs::is_regular_file(dir / (name + ".pem"))) {
        throw std::runtime_error("no certificate made: " + ReadAll(dir / "openssl.log"));
    }
}

class FtpsServer {
public:
    FtpsServer(const fs::path& root, const fs::path& cert, const fs::path& key) {
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", "-u",
                                     std::string(ZEV_TEST_SUPPORT_DIR) + "/fake_ftps_server.py",
                                     "--root", root.string(), "--cert", cert.string(), "--key",
                                     key.string()},
            work_.path() / "server.log");
        const std::string line = process_->ReadLine(10000);
        if (line.rfind("PORT ", 0) != 0) {
            throw std::runtime_error("FTPS server did not start: " + line + "\n" + Log());
        }
        port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
    }
    std::uint16_t port() const { return port_; }
    std::string Log() const { return ReadAll(work_.path() / "server.log"); }

private:
    TempDir work_{"zev-ftps"};
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
};

class FtpsWine : public testing::Test {
protected:
    void SetUp() override { MakeCertificate(certs.path(), "good", "IP:127.0.0.1"); }

    void Prepare(std::uint16_t port, const std::string& caFile) {
        client.Settings().host = "127.0.0.1";
        client.Settings().port = port;
        client.Settings().user = "zev";
        client.Settings().password = "zev";
        client.Settings().tls = TlsMode::Required;
        client.Settings().caFile = caFile;
    }

    TempDir certs{"zev-certs"};
    TempDir root{"zev-ftps-root"};
    TempDir local{"zev-ftps-local"};
    FtpClient client;
};

TEST_F(FtpsWine, ListUploadAndDownloadInsideTls) {
    root.WriteFile("a.txt", "segredo");
    FtpsServer server(root.path(), certs.path() / "good.pem", certs.path() / "good.key");
    Prepare(server.port(), (certs.path() / "good.pem").string());
    client.Connect();
    client.List();
    ASSERT_EQ(client.DirectoryListing().size(), 1u);
    EXPECT_EQ(client.DirectoryListing()[0].FileName, "a.txt");

    std::string content(2 * 1024 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>((i * 131 + 7) & 0xFF); // CR, LF and NUL bytes included
    }
    const fs::path source = local.WriteFile("up.bin", content);
    client.Put(source.string(), "UP.SUB", true);
    EXPECT_EQ(ReadAll(root.path() / "UP.SUB"), content);
    client.Get("UP.SUB", (local.path() / "back.bin").string());
    EXPECT_EQ(ReadAll(local.path() / "back.bin"), content);
    client.Disconnect();
    EXPECT_NE(server.Log().find("PROT P"), std::string::npos);
}

TEST_F(FtpsWine, CertificateOutsideTheTrustedFileIsRefused) {
    FtpsServer server(root.path(), certs.path() / "good.pem", certs.path() / "good.key");
    // Without a CA file the build's default store is used, which does not hold
    // a certificate made a moment ago.
    Prepare(server.port(), "");
    try {
        client.Connect();
        ADD_FAILURE() << "connected to an untrusted server";
    } catch (const FtpError& e) {
        EXPECT_EQ(e.kind(), FtpError::Kind::Tls) << e.what();
    }
    EXPECT_FALSE(client.Connected());
}

// The Windows certificate store: scripts/test-windows (as root) adds a test CA
// to the host's store, which Wine's ROOT store reflects, and names its folder
// (ca.pem, ca.key) in ZEV_TEST_SYSTEM_CA. The CA may only sign for 127.0.0.1.
class FtpsSystemStore : public FtpsWine {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ZEV_TEST_SYSTEM_CA");
        if (dir == nullptr || *dir == '\0') {
            GTEST_SKIP() << "no test CA in the system store (ZEV_TEST_SYSTEM_CA)";
        }
        ca = dir;
    }

    // The server's certificate and key, signed by the test CA or, for the
    // decoy, by themselves under the CA's own name.
    void MakeServerCertificate(bool signedByCa) {
        std::vector<std::string> argv{"/usr/bin/openssl",
                                      "req",
                                      "-x509",
                                      "-newkey",
                                      "rsa:2048",
                                      "-nodes",
                                      "-days",
                                      "1",
                                      "-keyout",
                                      (certs.path() / "server.key").string(),
                                      "-out",
                                      (certs.path() / "server.pem").string(),
                                      "-addext",
                                      "subjectAltName=IP:127.0.0.1"};
        if (signedByCa) {
            argv.insert(argv.end(), {"-subj", "/CN=127.0.0.1", "-CA", (ca / "ca.pem").string(),
                                     "-CAkey", (ca / "ca.key").string()});
        } else {
            argv.insert(argv.end(), {"-subj", "/CN=ZEV SISTEMAS Wine test CA"});
        }
        RunToEnd(argv, certs.path() / "openssl.log");
        if (!fs::is_regular_file(certs.path() / "server.pem")) {
            throw std::runtime_error("no certificate made: " +
                                     ReadAll(certs.path() / "openssl.log"));
        }
    }

    fs::path ca;
};

TEST_F(FtpsSystemStore, ServerSignedByATrustedCaIsAccepted) {
    MakeServerCertificate(true);
    root.WriteFile("a.txt", "segredo");
    FtpsServer server(root.path(), certs.path() / "server.pem", certs.path() / "server.key");
    Prepare(server.port(), "");
    client.Connect();
    client.List();
    ASSERT_EQ(client.DirectoryListing().size(), 1u);
    EXPECT_EQ(client.DirectoryListing()[0].FileName, "a.txt");
    client.Disconnect();
}

TEST_F(FtpsSystemStore, SelfSignedDecoyUnderTheCaNameIsRefused) {
    MakeServerCertificate(false);
    FtpsServer server(root.path(), certs.path() / "server.pem", certs.path() / "server.key");
    Prepare(server.port(), "");
    try {
        client.Connect();
        ADD_FAILURE() << "connected to a server the store does not trust";
    } catch (const FtpError& e) {
        EXPECT_EQ(e.kind(), FtpError::Kind::Tls) << e.what();
        EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(client.Connected());
}

} // namespace
