// The client against a scripted server: replies and failures that real servers
// do not produce on demand.

#include "FakeFtpServer.h"
#include "FtpChecks.h"
#include "FtpClient.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;

namespace {

std::string Pasv(std::string_view host, std::uint16_t port) {
    std::string h(host);
    for (char& c : h)
        if (c == '.')
            c = ',';
    return "227 Entering Passive Mode (" + h + "," + std::to_string(port / 256) + "," +
           std::to_string(port % 256) + ")";
}

std::string Epsv(std::uint16_t port) {
    return "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)";
}

// Answers EPSV with a port and the transfer command with 150; the data connection
// is then open.
bool OpenTransfer(FakeSession& s, std::string_view verb) {
    s.Until("EPSV");
    s.Reply(Epsv(s.ListenForData()));
    if (!s.AcceptData())
        return false;
    s.Until(verb);
    s.Reply("150 here it comes");
    return true;
}

class FakeServerClient : public testing::Test {
protected:
    void Connect(FakeFtpServer& server) {
        client.Settings().host = "127.0.0.1";
        client.Settings().port = server.port();
        client.Settings().user = "u";
        client.Settings().password = "p";
        client.Connect();
    }

    TempDir local{"zev-ftp-local"};
    FtpClient client;
};

TEST_F(FakeServerClient, MultiLineAndSplitRepliesAreRead) {
    FakeFtpServer server([](FakeSession& s, int) {
        s.Raw("220-Welcome\r\n220-to the\r\n220 fake\r\n");
        s.Until("USER");
        s.Raw("33");
        s.Raw("1 pass");
        s.Raw("word\r\n");
        s.Until("PASS");
        s.Reply("230 ok");
        s.Until("FEAT");
        s.Raw("211-Extensions:\r\n MLST type*;size*;modify*;\r\n UTF8\r\n SIZE\r\n211 END\r\n");
        s.Until("TYPE");
        s.Reply("200 ok");
        s.Until("PWD");
        s.Raw("257-\"/a \"\"quoted\"\" dir\" is\r\n257 current\r\n");
        s.Until("QUIT");
        s.Reply("221 bye");
    });
    Connect(server);
    EXPECT_TRUE(client.Utf8Names());
    EXPECT_EQ(client.RetrieveCurrentDir(), "/a \"quoted\" dir");
    client.Disconnect();
    const auto commands = server.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "OPTS UTF8 ON"), commands.end());
}

TEST_F(FakeServerClient, MalformedReplyIsAProtocolErrorAndEndsTheSession) {
    FakeFtpServer server([](FakeSession& s, int) {
        s.Login();
        s.Until("PWD");
        s.Reply("this is no reply");
        s.Command();
    });
    Connect(server);
    EXPECT_EQ(Failure([&] { client.RetrieveCurrentDir(); }).kind(), FtpError::Kind::Protocol);
    EXPECT_FALSE(client.Connected());
}

// The address in a PASV reply is not trusted: the data connection goes to the
// host of the control connection, with the port from the reply. The choice of
// PASV is kept for the session.
TEST_F(FakeServerClient, PasvAddressIsIgnoredAndPasvRemembered) {
    std::promise<bool> reachedUs;
    FakeFtpServer server([&](FakeSession& s, int) {
        s.Login();
        s.Until("EPSV");
        s.Reply("502 no EPSV here");
        for (int round = 0; round < 2; ++round) {
            s.Until("PASV");
            s.Reply(Pasv("10.1.2.3", s.ListenForData()));
            const bool accepted = s.AcceptData();
            if (round == 0)
                reachedUs.set_value(accepted);
            if (!accepted)
                return;
            s.Until("LIST");
            s.Reply("150 listing");
            s.SendData("-rw-r--r--   1 u  g   42 Jan 02 2024 nota.txt\r\n");
            s.CloseData();
            s.Reply("226 done");
        }
        s.Until("QUIT");
        s.Reply("221 bye");
    });
    Connect(server);
    client.List();
    client.List();
    EXPECT_TRUE(reachedUs.get_future().get());
    ASSERT_EQ(client.DirectoryListing().size(), 1u);
    EXPECT_EQ(client.DirectoryListing()[0].FileName, "nota.txt");
    EXPECT_EQ(client.DirectoryListing()[0].Size, 42);
    client.Disconnect();
    const auto commands = server.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "EPSV"), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "PASV"), 2);
}

// The client parses a listing while it arrives: lines cut anywhere between two
// reads (inside a name, between CR and LF, a long line over several reads) come
// out whole, and a listing far larger than one read keeps every entry in order,
// both in the pieces handed on while it arrives and in the whole.
TEST_F(FakeServerClient, ListingCutAnywhereArrivesWhole) {
    std::string listing;
    std::vector<std::string> names;
    for (int i = 0; i < 6000; ++i) {
        names.push_back("arquivo " + std::to_string(i) + ".txt");
        listing +=
            "-rw-r--r--   1 u  g " + std::to_string(i) + " Jan 02 2024 " + names.back() + "\r\n";
    }
    names.push_back(std::string(60000, 'n')); // long, yet within the bound on a line
    listing += "drwxr-xr-x   2 u  g 0 Feb 29 2024 " + names.back() + "\r\n";
    names.push_back("sem fim de linha");
    listing += "-rw-r--r--   1 u  g 7 Mar 01 2024 " + names.back();
    // Pieces that end after "\r", inside a name, after a whole line.
    const std::vector<std::size_t> cuts = {1, 30, 17, 45, 4096, 65536, 500000};
    FakeFtpServer server([&](FakeSession& s, int) {
        s.Login();
        for (int round = 0; round < 2; ++round) { // kept, then passed on only
            if (!OpenTransfer(s, "LIST"))
                return;
            std::size_t at = 0;
            for (std::size_t k = 0; at < listing.size(); ++k) {
                const std::size_t n = std::min(cuts[k % cuts.size()], listing.size() - at);
                s.SendData(std::string_view(listing).substr(at, n));
                at += n;
                if (k < 8) // the first pieces reach the client one by one
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            s.CloseData();
            s.Reply("226 done");
        }
        s.Until("QUIT");
        s.Reply("221 bye");
    });
    Connect(server);
    // Handed on piece by piece as well: together the pieces are the listing.
    std::vector<ListEntry> handedOn;
    int pieces = 0;
    client.List([&](const ListEntry* first, std::size_t count) {
        handedOn.insert(handedOn.end(), first, first + count);
        ++pieces;
    });
    const auto& entries = client.DirectoryListing();
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(handedOn, entries);
    ASSERT_EQ(entries.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(entries[i].FileName, names[i]) << "entry " << i;
        if (i < 6000) {
            ASSERT_EQ(entries[i].Size, static_cast<std::int64_t>(i));
        }
    }
    EXPECT_EQ(entries[6000].Type, ItemType::Directory);
    EXPECT_EQ(entries[6000].ModifiedDate, (DateTime{2024, 2, 29, 0, 0, 0}));
    EXPECT_EQ(entries.back().Size, 7);
    // Listed without keeping: the same pieces, and nothing held afterwards.
    std::vector<ListEntry> passedOn;
    client.ListWithoutKeeping([&](const ListEntry* first, std::size_t count) {
        passedOn.insert(passedOn.end(), first, first + count);
    });
    EXPECT_EQ(passedOn, handedOn);
    EXPECT_TRUE(client.DirectoryListing().empty());
    client.Disconnect();
}

// A server that sends a line without end, or a listing without end, cannot make
// the client hold it all: past a bound it is a protocol error, the session is
// dropped and a new one works.
TEST_F(FakeServerClient, ListingPastItsBoundsIsAProtocolError) {
    const std::string withoutEnd((1 << 20), 'n');
    std::string manyLines;
    while (manyLines.size() < (1 << 20))
        manyLines += std::string(999, 'x') + "\n";
    for (const std::string* chunk : std::vector<const std::string*>{&withoutEnd, &manyLines}) {
        SCOPED_TRACE(chunk == &withoutEnd ? "line without end" : "listing without end");
        std::promise<bool> hungUp;
        FakeFtpServer server(
            [&](FakeSession& s, int index) {
                s.Login();
                if (index == 0) {
                    if (!OpenTransfer(s, "LIST")) {
                        hungUp.set_value(false);
                        return;
                    }
                    hungUp.set_value(s.StreamData(*chunk));
                    s.CloseData();
                    s.Reply("226 done");
                    s.Command();
                } else {
                    s.Until("PWD");
                    s.Reply("257 \"/\"");
                    s.Command();
                }
            },
            2);
        FtpClient fresh;
        fresh.Settings().host = "127.0.0.1";
        fresh.Settings().port = server.port();
        fresh.Connect();
        FtpError e = Failure([&] { fresh.List(); });
        EXPECT_EQ(e.kind(), FtpError::Kind::Protocol) << e.what();
        EXPECT_TRUE(hungUp.get_future().get()) << "the client read on";
        EXPECT_FALSE(fresh.Connected());
        fresh.Connect();
        EXPECT_EQ(fresh.RetrieveCurrentDir(), "/");
    }
}

TEST_F(FakeServerClient, StallMidTransferHitsTheIdleLimit) {
    FakeFtpServer server([](FakeSession& s, int) {
        s.Login();
        if (!OpenTransfer(s, "RETR"))
            return;
        s.SendData(std::string(1000, 'x'));
        s.Stall();
    });
    client.Settings().idleTimeoutSeconds = 1;
    Connect(server);
    const fs::path target = local.path() / "parado.bin";
    EXPECT_EQ(Failure([&] { client.Get("parado.bin", target.string()); }).kind(),
              FtpError::Kind::Timeout);
    EXPECT_FALSE(client.Connected());
}

// A server that stops reading: the upload blocks once the socket buffers are full.
TEST_F(FakeServerClient, StallMidUploadHitsTheIdleLimit) {
    const fs::path source = local.WriteFile("grande.bin", std::string(64 << 20, 'u'));
    FakeFtpServer server([](FakeSession& s, int) {
        s.Login();
        if (!OpenTransfer(s, "APPE"))
            return;
        s.ReceiveData(1000);
        s.Stall();
    });
    client.Settings().idleTimeoutSeconds = 1;
    Connect(server);
    EXPECT_EQ(Failure([&] { client.Put(source.string(), "GRANDE.SUB", true); }).kind(),
              FtpError::Kind::Timeout);
    EXPECT_FALSE(client.Connected());
}

// A reply must be whole within the idle limit: bytes trickling in, each well
// within the limit, do not keep the call waiting.
TEST_F(FakeServerClient, ReplyDrippedByteByByteEndsAtTheIdleLimit) {
    std::promise<bool> dripped;
    FakeFtpServer server([&dripped](FakeSession& s, int) {
        s.Login();
        s.Until("PWD");
        s.Raw("257-\"/ACME\" is the current directory\r\n");
        dripped.set_value(s.DripReply(" and this line goes on for a while\r\n257 end\r\n",
                                      std::chrono::milliseconds(100)));
    });
    client.Settings().idleTimeoutSeconds = 1;
    Connect(server);
    EXPECT_EQ(Failure([&] { client.RetrieveCurrentDir(); }).kind(), FtpError::Kind::Timeout);
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(dripped.get_future().get()) << "the call waited for the whole drip";
}

// A data connection that moves less than the floor within the idle limit is
// stalled, however steadily its few bytes come.
TEST_F(FakeServerClient, DataDrippedBelowTheFloorEndsAtTheIdleLimit) {
    for (std::string verb : {"RETR", "LIST"}) {
        SCOPED_TRACE(verb);
        std::promise<bool> dripped;
        FakeFtpServer server([&](FakeSession& s, int) {
            s.Login();
            if (!OpenTransfer(s, verb)) {
                dripped.set_value(false);
                return;
            }
            dripped.set_value(s.DripData(std::string(200, 'd'), std::chrono::milliseconds(50)));
            s.CloseData();
            s.Reply("226 done");
            s.Command();
        });
        client.Settings().idleTimeoutSeconds = 1;
        Connect(server);
        const fs::path target = local.path() / "gotejado.bin";
        FtpError e = Failure([&] {
            if (verb == "RETR")
                client.Get("gotejado.bin", target.string());
            else
                client.List();
        });
        EXPECT_EQ(e.kind(), FtpError::Kind::Timeout) << e.what();
        EXPECT_FALSE(dripped.get_future().get()) << "the transfer waited for the whole drip";
    }
}

// A download that goes on past the size it was given ends at once, with nothing
// past that size in the file, and the session stays usable; exactly the size is
// a success.
TEST_F(FakeServerClient, DownloadPastItsKnownSizeEndsAtOnce) {
    constexpr std::int64_t kSize = 10000;
    std::promise<bool> hungUp;
    FakeFtpServer server([&hungUp](FakeSession& s, int) {
        s.Login();
        if (!OpenTransfer(s, "RETR")) {
            hungUp.set_value(false);
            return;
        }
        hungUp.set_value(s.StreamData(std::string(64 << 10, 'm')));
        s.CloseData();
        s.Reply("426 transfer aborted");
        s.Until("PWD");
        s.Reply("257 \"/\"");
        if (!OpenTransfer(s, "RETR"))
            return;
        s.SendData(std::string(kSize, 'e'));
        s.CloseData();
        s.Reply("226 done");
        s.Command();
    });
    client.Settings().idleTimeoutSeconds = 0; // only the size can end the first one
    Connect(server);
    const fs::path target = local.path() / "sem-fim.bin";
    FtpError e = Failure([&] { client.Get("sem-fim.bin", target.string(), kSize); });
    EXPECT_EQ(e.kind(), FtpError::Kind::Oversized) << e.what();
    EXPECT_TRUE(hungUp.get_future().get()) << "the download went on past its size";
    EXPECT_LE(static_cast<std::int64_t>(fs::file_size(target)), kSize);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");

    const fs::path exact = local.path() / "exato.bin";
    client.Get("exato.bin", exact.string(), kSize);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(exact)), kSize);
}

#ifdef ZEV_FTP_PROBE
// The command-line tool downloads as the download window does: it asks SIZE
// first and stops at that size, so a server that sends on writes no more than
// the file it announced, and the run fails.
TEST(FtpProbe, GetStopsAtTheSizeTheServerGave) {
    constexpr std::int64_t kSize = 10000;
    FakeFtpServer server([](FakeSession& s, int) {
        s.Login();
        for (std::string c = s.Command(); !c.empty(); c = s.Command()) {
            if (c.rfind("SIZE ", 0) == 0) {
                s.Reply("213 " + std::to_string(kSize));
            } else if (c == "EPSV") {
                s.Reply(Epsv(s.ListenForData()));
                if (!s.AcceptData())
                    return;
            } else if (c.rfind("RETR ", 0) == 0) {
                // Far past the size, but not without end, so that a tool
                // that does not stop still ends.
                s.Reply("150 here it comes");
                s.SendData(std::string(1 << 20, 'm'));
                s.CloseData();
                s.Reply("226 done");
            } else if (c == "QUIT") {
                s.Reply("221 bye");
                return;
            } else {
                s.Reply("200 OK");
            }
        }
    });
    TempDir local("zev-probe");
    const fs::path target = local.path() / "sem-fim.bin";
    const fs::path errors = local.path() / "stderr.txt";
    const std::string command =
        "FTP_PASSWORD=p '" ZEV_FTP_PROBE "' ftp://u@127.0.0.1:" + std::to_string(server.port()) +
        "/ get sem-fim.bin '" + target.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the download went past its size without failing";
    const auto commands = server.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "SIZE sem-fim.bin"), commands.end());
    ASSERT_TRUE(fs::exists(target));
    EXPECT_LE(static_cast<std::int64_t>(fs::file_size(target)), kSize);
}
#endif

// A local file that cannot be made or written fails with the C library's error
// number, so that the windows can tell the user a name too long from a full
// disk; a name too long is found before RETR is sent.
TEST_F(FakeServerClient, LocalFileFailuresCarryTheSystemsErrorNumber) {
    FakeFtpServer server([](FakeSession& s, int) {
        s.Login();
        if (!OpenTransfer(s, "RETR"))
            return;
        s.SendData(std::string(1 << 20, 'f'));
        s.CloseData();
        s.Reply("226 done");
        s.Command();
    });
    Connect(server);
    const fs::path longo = local.path() / (std::string(253, 'L') + ".ZEV");
    FtpError e = Failure([&] { client.Get("L", longo.string()); });
    EXPECT_EQ(e.kind(), FtpError::Kind::LocalFile) << e.what();
    EXPECT_EQ(e.code(), ENAMETOOLONG) << e.what();
    const auto commands = server.Commands();
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "RETR L"), commands.end());

    if (!fs::exists("/dev/full"))
        return;
    e = Failure([&] { client.Get("cheio.bin", "/dev/full"); });
    EXPECT_EQ(e.kind(), FtpError::Kind::LocalFile) << e.what();
    EXPECT_EQ(e.code(), ENOSPC) << e.what();
}

TEST_F(FakeServerClient, SilentServerHitsTheIdleLimitAndDisconnectStillReturns) {
    FakeFtpServer server([](FakeSession& s, int) {
        s.Login();
        s.Until("CWD");
        s.Stall(); // no reply to CWD, nor to anything after it
    });
    client.Settings().idleTimeoutSeconds = 1;
    Connect(server);
    EXPECT_EQ(Failure([&] { client.ChangeDir("x"); }).kind(), FtpError::Kind::Timeout);
    client.Disconnect();
    EXPECT_FALSE(client.Connected());
}

TEST_F(FakeServerClient, DisconnectFromASilentServerReturns) {
    std::promise<void> hungUp;
    FakeFtpServer server([&hungUp](FakeSession& s, int) {
        s.Login();
        s.Until("QUIT");
        s.Stall();
        hungUp.set_value();
    });
    // No idle limit: only Disconnect's own wait for the QUIT reply can end it.
    client.Settings().idleTimeoutSeconds = 0;
    Connect(server);
    auto disconnect = std::async(std::launch::async, [&] { client.Disconnect(); });
    // Should Disconnect wait for ever, the test fails here instead of hanging.
    if (disconnect.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "Disconnect did not return from a silent server";
        client.Cancel();
    }
    disconnect.get();
    EXPECT_FALSE(client.Connected());
    const auto commands = server.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "QUIT"), commands.end());
    // The server sees the control connection closed, not left open.
    EXPECT_EQ(hungUp.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST_F(FakeServerClient, MissingGreetingHitsTheConnectLimit) {
    FakeFtpServer server([](FakeSession& s, int) { s.Stall(); });
    client.Settings().connectTimeoutSeconds = 1;
    EXPECT_EQ(Failure([&] { Connect(server); }).kind(), FtpError::Kind::Timeout);
    EXPECT_FALSE(client.Connected());
}

// However the download ends early, it is never taken for a success.
TEST_F(FakeServerClient, BrokenDownloadsAreErrors) {
    enum class End { Reset, CleanCloseThen426, CleanCloseThenSilence, ResetThen226 };
    for (End end :
         {End::Reset, End::CleanCloseThen426, End::CleanCloseThenSilence, End::ResetThen226}) {
        SCOPED_TRACE(static_cast<int>(end));
        FakeFtpServer server([end](FakeSession& s, int) {
            s.Login();
            if (!OpenTransfer(s, "RETR"))
                return;
            s.SendData(std::string(300000, 'x'));
            switch (end) {
            case End::Reset:
                s.ResetData();
                s.Drop();
                break;
            case End::CleanCloseThen426:
                s.CloseData();
                s.Reply("426 transfer aborted");
                s.Command();
                break;
            case End::CleanCloseThenSilence:
                s.CloseData();
                s.Drop();
                break;
            case End::ResetThen226:
                s.ResetData();
                s.Reply("226 all good, honest");
                s.Command();
                break;
            }
        });
        FtpClient fresh;
        fresh.Settings().host = "127.0.0.1";
        fresh.Settings().port = server.port();
        fresh.Connect();
        const fs::path target = local.path() / "quebrado.bin";
        FtpError e = Failure([&] { fresh.Get("quebrado.bin", target.string()); });
        if (end == End::CleanCloseThen426) {
            EXPECT_EQ(e.kind(), FtpError::Kind::Reply);
            EXPECT_EQ(e.code(), 426);
        } else {
            EXPECT_EQ(e.kind(), FtpError::Kind::Connection) << e.what();
        }
    }
}

TEST_F(FakeServerClient, BrokenUploadsAreErrors) {
    const fs::path source = local.WriteFile("grande.bin", std::string(16 << 20, 'u'));
    for (bool answer426 : {false, true}) {
        SCOPED_TRACE(answer426);
        FakeFtpServer server([answer426](FakeSession& s, int) {
            s.Login();
            if (!OpenTransfer(s, "APPE"))
                return;
            s.ReceiveData(100000);
            s.ResetData();
            if (answer426) {
                s.Reply("426 connection lost");
                s.Command();
            } else {
                s.Drop();
            }
        });
        FtpClient fresh;
        fresh.Settings().host = "127.0.0.1";
        fresh.Settings().port = server.port();
        fresh.Connect();
        FtpError e = Failure([&] { fresh.Put(source.string(), "GRANDE.SUB", true); });
        EXPECT_TRUE(e.kind() == FtpError::Kind::Connection || e.kind() == FtpError::Kind::Reply)
            << e.what();
    }
}

// Cancel() from another thread ends a transfer that would otherwise wait for
// ever, in either direction; a new Connect makes the client usable again.
class CancelledTransfer : public FakeServerClient, public testing::WithParamInterface<bool> {};

TEST_P(CancelledTransfer, CancelFromAnotherThreadEndsIt) {
    const bool upload = GetParam();
    const fs::path source = local.WriteFile("grande.bin", std::string(64 << 20, 'u'));
    FakeFtpServer server(
        [upload](FakeSession& s, int index) {
            s.Login();
            if (index == 0) {
                if (!OpenTransfer(s, upload ? "APPE" : "RETR"))
                    return;
                if (upload)
                    s.ReceiveData(1000);
                else
                    s.SendData(std::string(5000, 'x'));
                s.Stall();
            } else {
                s.Until("PWD");
                s.Reply("257 \"/\"");
                s.Command();
            }
        },
        2);
    client.Settings().idleTimeoutSeconds = 0; // no idle limit: only Cancel can end it
    Connect(server);
    std::promise<void> started;
    bool signalled = false;
    client.OnWork = [&](WorkMode, std::int64_t) {
        if (!signalled) {
            signalled = true;
            started.set_value();
        }
    };
    std::thread canceller([&, ready = started.get_future()]() mutable {
        ready.wait();
        client.Cancel();
    });
    const fs::path target = local.path() / "cancelado.bin";
    FtpError e = Failure([&] {
        if (upload)
            client.Put(source.string(), "CANCELADO.SUB", true);
        else
            client.Get("cancelado.bin", target.string());
    });
    canceller.join();
    EXPECT_EQ(e.kind(), FtpError::Kind::Cancelled);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(Failure([&] { client.RetrieveCurrentDir(); }).kind(), FtpError::Kind::Cancelled);

    client.OnWork = nullptr;
    client.Connect();
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
}

INSTANTIATE_TEST_SUITE_P(BothDirections, CancelledTransfer, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Upload" : "Download";
                         });

} // namespace

// A disk slower than the network: the socket never runs dry, and the client still
// sees the cancel between two pieces. The server streams until the client hangs
// up, or gives up after its patience, which only a hung download lets run out.
TEST_F(FakeServerClient, CancelEndsADownloadThatNeverWaitsForData) {
    std::promise<bool> hungUp;
    FakeFtpServer server([&](FakeSession& s, int) {
        s.Login();
        if (!OpenTransfer(s, "RETR")) {
            hungUp.set_value(false);
            return;
        }
        hungUp.set_value(s.StreamData(std::string(1 << 20, 's')));
        s.CloseData();
        s.Reply("226 sent everything");
        s.Command();
    });
    client.Settings().idleTimeoutSeconds = 0; // only Cancel can end it
    Connect(server);
    std::promise<void> started;
    bool signalled = false;
    client.OnWork = [&](WorkMode, std::int64_t) {
        if (!signalled) {
            signalled = true;
            started.set_value();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the slow disk
    };
    std::thread canceller([&, ready = started.get_future()]() mutable {
        ready.wait();
        client.Cancel();
    });
    const fs::path target = local.path() / "sem-pausa.bin";
    FtpError e = Failure([&] { client.Get("sem-pausa.bin", target.string()); });
    canceller.join();
    EXPECT_EQ(e.kind(), FtpError::Kind::Cancelled) << e.what();
    EXPECT_TRUE(hungUp.get_future().get()) << "the download went on after the cancel";
    EXPECT_FALSE(client.Connected());
}
