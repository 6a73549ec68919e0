// The test servers themselves: they start, greet, and go away with their processes.

#include "Parsers.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace zev::test;
using zev::ftp::Reply;

namespace {

// A plain blocking socket to 127.0.0.1 with a 10 s receive limit.
class Conn {
public:
    // Close-on-exec keeps this descriptor out of any program a test starts, so no child can hold
    // the connection open after the destructor has closed it.
    explicit Conn(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // The limit applies to each recv separately, not to a whole reply or transfer.
        timeval limit{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect is only remembered, as a constructor has no result to give; Login asks
        // ok() before it reads the greeting.
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Conn() { ::close(fd_); }
    // The object owns the descriptor; a copy would close the same number twice, perhaps after it
    // had been given to another socket.
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    bool ok() const { return ok_; }
    // Without MSG_NOSIGNAL, sending to a server that has hung up would raise SIGPIPE and end the
    // whole test program. The result is dropped, so a dead connection shows at the next Receive.
    void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
    // Bytes received, 0 at EOF, -1 on error or time-out.
    ssize_t Receive(char* buf, std::size_t size) { return ::recv(fd_, buf, size, 0); }

private:
    int fd_;
    bool ok_ = false;
};

// Just enough of an FTP session to check what the test server does.
class RawSession {
public:
    explicit RawSession(std::uint16_t port) : conn_(port) {}

    // Asks the reader for a complete reply before touching the socket: one recv may bring several
    // replies, and the later ones stay in reader_ for the next call. Reading the socket first
    // could block although a reply is already here.
    std::optional<Reply> Read() {
        for (;;) {
            if (auto r = reader_.Next()) {
                return r;
            }
            char buf[4096];
            const ssize_t n = conn_.Receive(buf, sizeof buf);
            if (n <= 0) {
                return std::nullopt; // closed (or silent for 10 s)
            }
            reader_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        }
    }
    // Returns the code of the first reply only, or 0 when none came. A transfer command has a
    // second reply, which stays unread until somebody calls Read().
    int Command(const std::string& line) {
        conn_.Send(line + "\r\n");
        const auto r = Read();
        return r ? r->code : 0;
    }
    // ASSERT macros need a void function, and a failure leaves only Login; the calling test
    // carries on with the failure recorded.
    void Login() {
        ASSERT_TRUE(conn_.ok());
        ASSERT_EQ(Read().value_or(Reply{}).code, 220);
        ASSERT_EQ(Command("USER zev"), 331);
        ASSERT_EQ(Command("PASS zev"), 230);
    }
    // PASV, then the command; the bytes of the data connection until it closes.
    std::optional<std::string> Transfer(const std::string& command, int& firstCode) {
        // Sent directly instead of through Command, because the port is in the text of the reply,
        // which Command throws away.
        conn_.Send("PASV\r\n");
        const auto pasv = Read();
        const auto endpoint = pasv ? zev::ftp::ParsePasvReply(pasv->text) : std::nullopt;
        if (!endpoint) {
            return std::nullopt;
        }
        Conn data(endpoint->port);
        firstCode = Command(command);
        std::string bytes;
        char buf[65536];
        ssize_t n = 0;
        // EOF, an error and a time-out all end the loop, and the bytes received so far are kept.
        // The mid-transfer test needs this to count what arrived before the cut.
        while ((n = data.Receive(buf, sizeof buf)) > 0) {
            bytes.append(buf, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    // PASV, then the command; sends the bytes and closes the data connection.
    int Upload(const std::string& command, const std::string& bytes) {
        conn_.Send("PASV\r\n");
        const auto pasv = Read();
        const auto endpoint = pasv ? zev::ftp::ParsePasvReply(pasv->text) : std::nullopt;
        if (!endpoint) {
            return 0;
        }
        Conn data(endpoint->port);
        const int code = Command(command);
        // substr shortens the last piece by itself: 100000 bytes go as 24 pieces of 4096 and one
        // of 1696.
        for (std::size_t done = 0; done < bytes.size(); done += 4096) {
            data.Send(bytes.substr(done, 4096)); // fails quietly once the server hung up
        }
        // Leaving the function destroys data, and that close is what marks the end of the file for
        // the server.
        return code;
    }

private:
    Conn conn_;
    zev::ftp::ReplyReader reader_;
};

} // namespace

TEST(TestServers, PyFtpdlibGreets) {
    // Declared before the server so that it is destroyed after it: the served folder outlives the
    // process using it.
    TempDir root;
    PyFtpServer server(root.path());
    EXPECT_NE(server.port(), 0);
    EXPECT_EQ(ReadGreeting(server.port()).substr(0, 4), "220 ");
}

TEST(TestServers, PyFtpdlibRefusesWhatItIsToldTo) {
    TempDir root;
    root.WriteFile("f.txt", "12345");
    PyFtpServer server(root.path(), {.deny = {"SIZE"}});
    RawSession s(server.port());
    s.Login();
    ASSERT_EQ(s.Command("TYPE I"), 200); // pyftpdlib refuses SIZE in ASCII mode
    EXPECT_EQ(s.Command("SIZE f.txt"), 550);
    // Acts on the running server: the same session gets 213 for the command that was refused a
    // moment ago, without a new login.
    server.Allow("SIZE");
    EXPECT_EQ(s.Command("SIZE f.txt"), 213);
    server.Deny("MKD");
    EXPECT_EQ(s.Command("MKD novo"), 550);
    EXPECT_FALSE(std::filesystem::exists(root.path() / "novo"));
}

TEST(TestServers, PyFtpdlibWithoutMlsdAndWithDots) {
    TempDir root;
    root.WriteFile("f.txt", "x");
    PyFtpServer server(root.path(), {.noMlsd = true, .listDots = true});
    RawSession s(server.port());
    s.Login();
    EXPECT_EQ(s.Command("MLSD"), 500);
    int code = 0;
    const auto listing = s.Transfer("LIST", code);
    ASSERT_TRUE(listing);
    const auto entries = zev::ftp::ParseListing(*listing, false);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].FileName, ".");
    EXPECT_EQ(entries[1].FileName, "..");
    EXPECT_EQ(entries[2].FileName, "f.txt");
}

TEST(TestServers, PyFtpdlibDiesOnACommand) {
    TempDir root;
    PyFtpServer server(root.path());
    RawSession s(server.port());
    s.Login();
    server.DieOn("LIST");
    EXPECT_EQ(s.Command("LIST"), 0); // no reply: the connection is gone
    // The server itself lives on.
    RawSession again(server.port());
    again.Login();
    server.LiveOn("LIST");
    EXPECT_EQ(again.Command("NOOP"), 200);
}

TEST(TestServers, PyFtpdlibDiesMidTransfer) {
    TempDir root;
    root.WriteFile("big.bin", std::string(1 << 20, 'z'));
    // The names alone take 710 bytes (10 of 23 characters, 20 of 24); the other columns of each
    // line carry the listing past the 1000-byte limit.
    for (int i = 0; i < 30; ++i) {
        root.WriteFile("file-with-a-long-name-" + std::to_string(i), "x");
    }
    PyFtpServer server(root.path(), {.dieAfterBytes = 1000});
    RawSession s(server.port());
    s.Login();
    ASSERT_EQ(s.Command("TYPE I"), 200);
    int code = 0;
    // Listings are not transfers: they go through whole.
    const auto listing = s.Transfer("LIST", code);
    ASSERT_TRUE(listing);
    EXPECT_GT(listing->size(), 1000u);
    // The listing's final reply must be taken off the control connection first, or the next
    // Transfer would read it as the answer to PASV.
    ASSERT_EQ(s.Read().value_or(Reply{}).code, 226);
    const auto bytes = s.Transfer("RETR big.bin", code);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(code / 100, 1);
    EXPECT_EQ(bytes->size(), 1000u);
    EXPECT_FALSE(s.Read()); // no 226: the control connection closed too
}

TEST(TestServers, PyFtpdlibDiesMidUpload) {
    TempDir root;
    PyFtpServer server(root.path());
    server.DieAfterBytes(1000);
    RawSession s(server.port());
    s.Login();
    ASSERT_EQ(s.Command("TYPE I"), 200);
    EXPECT_EQ(s.Upload("STOR up.bin", std::string(100000, 'u')) / 100, 1);
    EXPECT_FALSE(s.Read());
    // Of the 100000 bytes offered, exactly the first 1000 are on disk, so the partial file is left
    // in place.
    EXPECT_EQ(std::filesystem::file_size(root.path() / "up.bin"), 1000u);
}

TEST(TestServers, PyFtpdlibStopsWithItsObject) {
    std::uint16_t port = 0;
    {
        TempDir root;
        PyFtpServer server(root.path());
        port = server.port();
        // Shows that the port answered while the server lived; without this the check after the
        // block would prove little.
        ASSERT_FALSE(ReadGreeting(port).empty());
    }
    EXPECT_EQ(ReadGreeting(port, 1000), "");
}

TEST(TestServers, VsftpdGreets) {
    ZEV_REQUIRE_VSFTPD();
    auto root = Vsftpd::MakeRoot();
    Vsftpd server(root->path());
    EXPECT_NE(server.port(), 0);
    EXPECT_EQ(ReadGreeting(server.port()).substr(0, 4), "220 ");
}

TEST(TestServers, VsftpdStopsWithItsObject) {
    ZEV_REQUIRE_VSFTPD();
    // Held outside the inner block, so the folder is still there while the server is being
    // stopped.
    auto root = Vsftpd::MakeRoot();
    std::uint16_t port = 0;
    {
        Vsftpd server(root->path());
        port = server.port();
        ASSERT_FALSE(ReadGreeting(port).empty());
    }
    EXPECT_EQ(ReadGreeting(port, 1000), "");
}
