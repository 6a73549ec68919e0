// The client against pyftpdlib (MLSD, UTF8, EPSV): every operation's success and
// refusal, listings, transfers and broken transfers.

#include "FtpChecks.h"
#include "FtpClient.h"
#include "TempDir.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;

namespace {

// Fills a buffer with bytes that depend on their position, so lost, repeated or misplaced data
// shows up in a comparison. Byte 1 is 131 and byte 7 is (917 + 1) & 0xFF = 150. The i / 7 term
// keeps the data from repeating every 256 bytes: byte 0 is 0 but byte 256 is 36. The whole
// sequence repeats after 1792 bytes.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return data;
}

// How many times the server received the command `verb`.
long Sent(const PyFtpServer& server, std::string_view verb) {
    const auto lines = server.Received();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        // The verb must be the whole line or be followed by a space, so "CWD" and "CWD pasta" both
        // count for CWD, while a longer word that merely begins with those letters does not.
        return line.size() >= verb.size() && line.compare(0, verb.size(), verb) == 0 &&
               (line.size() == verb.size() || line[verb.size()] == ' ');
    });
}

// Members are destroyed in reverse order: the client goes while its server still exists, and the
// server goes before the directory it serves. Keep the declarations in this order.
class PyFtpdClient : public testing::Test {
protected:
    // Brings up the server and logs in. Options such as denied commands are in force from the
    // first command; the Deny, Slow and DieOn calls in the tests change a server that is already
    // running. A failed Connect throws and so fails the test.
    void Start(PyFtpOptions options = {}) {
        // The server has to exist before its port can be read into the settings.
        server = std::make_unique<PyFtpServer>(root.path(), std::move(options));
        client.Settings().host = "127.0.0.1";
        client.Settings().port = server->port();
        client.Settings().user = PyFtpServer::DefaultUser();
        client.Settings().password = PyFtpServer::DefaultPassword();
        client.Connect();
    }

    TempDir root{"zev-ftp-root"};
    TempDir local{"zev-ftp-local"};
    std::unique_ptr<PyFtpServer> server;
    FtpClient client;
};

TEST_F(PyFtpdClient, ConnectsInUtf8AndKnowsTheRoot) {
    Start();
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(client.Utf8Names());
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
    client.Disconnect();
    EXPECT_FALSE(client.Connected());
    // A session that was closed normally reports NotConnected, unlike a cancelled one, which keeps
    // reporting Cancelled until the next Connect.
    EXPECT_EQ(Failure([&] { client.RetrieveCurrentDir(); }).kind(), FtpError::Kind::NotConnected);
    client.Disconnect(); // nothing to do, no error
}

TEST_F(PyFtpdClient, RefusedLoginCarriesTheReply) {
    // Sets the server up by hand because Start would fill in the right password and expect the
    // login to succeed.
    server = std::make_unique<PyFtpServer>(root.path());
    client.Settings().host = "127.0.0.1";
    client.Settings().port = server->port();
    client.Settings().user = PyFtpServer::DefaultUser();
    client.Settings().password = "wrong";
    FtpError e = Failure([&] { client.Connect(); });
    EXPECT_EQ(e.kind(), FtpError::Kind::Reply);
    EXPECT_EQ(e.code(), 530);
    EXPECT_NE(std::string(e.what()).find("Authentication failed"), std::string::npos) << e.what();
    EXPECT_FALSE(client.Connected());
}

TEST_F(PyFtpdClient, NoServerIsAConnectionError) {
    client.Settings().host = "127.0.0.1";
    // No server is created in this test, so the failure has to come from the connection itself and
    // not from a reply.
    client.Settings().port = FreeTcpPort();
    EXPECT_EQ(Failure([&] { client.Connect(); }).kind(), FtpError::Kind::Connection);
    EXPECT_FALSE(client.Connected());
}

TEST_F(PyFtpdClient, DirectoryCommandsSucceedAndFail) {
    fs::create_directory(root.path() / "Notas");
    Start();
    client.ChangeDir("Notas");
    EXPECT_EQ(client.RetrieveCurrentDir(), "/Notas");
    client.MakeDir("Nova pasta");
    client.ChangeDir("Nova pasta");
    EXPECT_EQ(client.RetrieveCurrentDir(), "/Notas/Nova pasta");
    // The step up is needed before the removal: the name is relative, so it has to be resolved
    // from /Notas, the parent.
    client.ChangeDirUp();
    client.RemoveDir("Nova pasta");
    EXPECT_FALSE(fs::exists(root.path() / "Notas" / "Nova pasta"));

    FtpError cwd = Failure([&] { client.ChangeDir("missing"); });
    EXPECT_EQ(cwd.kind(), FtpError::Kind::Reply);
    EXPECT_EQ(cwd.code(), 550);
    EXPECT_EQ(Failure([&] { client.RemoveDir("missing"); }).code(), 550);
    // The kind is checked but not the code: what matters is that the server's refusal is passed on
    // as a reply.
    EXPECT_EQ(Failure([&] { client.MakeDir("../../.."); }).kind(), FtpError::Kind::Reply);
    // A refusal leaves the session usable.
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.RetrieveCurrentDir(), "/Notas");
    // Denied on the live session and left to the end, because the checks above need PWD to work.
    server->Deny("CDUP");
    EXPECT_EQ(Failure([&] { client.ChangeDirUp(); }).code(), 550);
    server->Deny("PWD");
    EXPECT_EQ(Failure([&] { client.RetrieveCurrentDir(); }).code(), 550);
}

TEST_F(PyFtpdClient, FileCommandsSucceedAndFail) {
    root.WriteFile("a.txt", "abc");
    Start();
    client.Rename("a.txt", "b.txt");
    EXPECT_TRUE(fs::exists(root.path() / "b.txt"));
    // Renaming takes two commands, RNFR and then RNTO. Here the source is already gone, so the
    // first half is refused.
    EXPECT_EQ(Failure([&] { client.Rename("a.txt", "c.txt"); }).code(), 550);
    // Now the source exists and RNFR is accepted, so the refusal comes from the second half. The
    // file must keep its old name.
    server->Deny("RNTO");
    EXPECT_EQ(Failure([&] { client.Rename("b.txt", "c.txt"); }).code(), 550);
    EXPECT_TRUE(fs::exists(root.path() / "b.txt"));

    EXPECT_EQ(client.Size("b.txt"), 3);
    // A refused SIZE is reported as -1 and not thrown, so a caller can ask about a file that may
    // not exist.
    EXPECT_EQ(client.Size("missing.txt"), -1);
    client.Delete("b.txt");
    EXPECT_FALSE(fs::exists(root.path() / "b.txt"));
    EXPECT_EQ(Failure([&] { client.Delete("b.txt"); }).code(), 550);
}

TEST_F(PyFtpdClient, SizeFailsOnlyWhenTheConnectionDoes) {
    root.WriteFile("a.txt", "abc");
    Start({.deny = {"SIZE"}});
    EXPECT_EQ(client.Size("a.txt"), -1);
    // MDTM answers with the file's time, and with nothing for a missing file.
    EXPECT_EQ(client.ModifiedTime("a.txt").size(), 14u);
    EXPECT_EQ(client.ModifiedTime("nada.txt"), "");
    // The same call that gave -1 for a refusal must throw when the server drops the connection
    // instead of answering, so the two cases cannot be confused.
    server->DieOn("SIZE");
    EXPECT_EQ(Failure([&] { client.Size("a.txt"); }).kind(), FtpError::Kind::Connection);
    EXPECT_FALSE(client.Connected());
}

// A command cancelled while it waits for its reply: it and every later call
// end as cancelled, and Disconnect still says goodbye once the late reply has
// come, so that reply is never taken for QUIT's (the server's log shows it
// answering the command before QUIT arrives). A reply that does not come within
// the goodbye's own wait leaves no way to tell: no QUIT goes. Connect starts
// afresh either way.
struct LateReply {
    // Becomes the last part of the test's name, so it has to be unique and made of characters that
    // GoogleTest accepts.
    const char* name;
    int lateMs; // the CWD is answered this late
    // Whether a QUIT is expected to reach the server.
    bool goodbye;
};

// PyFtpdClient already derives from testing::Test, so WithParamInterface adds the parameter alone;
// TestWithParam would bring in a second Test base.
class CancelledCommand : public PyFtpdClient, public testing::WithParamInterface<LateReply> {};

TEST_P(CancelledCommand, GoodbyeOnlyAfterTheLateReply) {
    fs::create_directories(root.path() / "pasta");
    // The order check below searches the log for both the command and its reply, so every command
    // has to be logged.
    Start({.logEveryCommand = true});
    server->Slow("CWD", GetParam().lateMs);
    // ChangeDir blocks this thread while it waits for its reply, so the cancel has to come from
    // another one.
    std::thread canceller([&] {
        // Polls up to 1000 times, 10 ms apart, so about 10 seconds at most. If the CWD never shows
        // up, the cancel still goes out and the thread ends, so the join below cannot hang on it.
        for (int i = 0; i < 1000 && Sent(*server, "CWD") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The server holding the line is not yet the client done sending it: a
        // cancel while the line may still be going leaves no goodbye, rightly.
        // The cancel comes once the client waits for the reply.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.Cancel();
    });
    EXPECT_EQ(Failure([&] { client.ChangeDir("pasta"); }).kind(), FtpError::Kind::Cancelled);
    // Joined before the client is used again, so no Cancel can land in the middle of a later call.
    canceller.join();
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(Failure([&] { client.RetrieveCurrentDir(); }).kind(), FtpError::Kind::Cancelled);
    // The cancelled state is noticed before anything is sent: no PWD reached the server.
    EXPECT_EQ(Sent(*server, "PWD"), 0);

    client.Disconnect();
    EXPECT_FALSE(client.Connected());
    // Disconnect does not clear the cancelled state; the Connect further down does.
    EXPECT_EQ(Failure([&] { client.RetrieveCurrentDir(); }).kind(), FtpError::Kind::Cancelled);
    if (GetParam().goodbye) {
        EXPECT_EQ(Sent(*server, "QUIT"), 1);
        const std::string log = server->Log();
        const auto cwd = log.find("<- CWD pasta");
        ASSERT_NE(cwd, std::string::npos) << log;
        // Both searches start at the CWD, so replies to earlier commands cannot be mistaken for
        // its answer.
        const auto answered = log.find("-> 250", cwd);
        const auto quit = log.find("<- QUIT", cwd);
        ASSERT_NE(answered, std::string::npos) << log;
        ASSERT_NE(quit, std::string::npos) << log;
        EXPECT_LT(answered, quit) << log;
    } else {
        EXPECT_EQ(Sent(*server, "QUIT"), 0);
    }

    // Lifts the delay, or the CWD on the new session would be held back as well.
    server->Slow("CWD", 0);
    client.Connect();
    EXPECT_TRUE(client.Connected());
    client.ChangeDir("pasta");
    EXPECT_EQ(client.RetrieveCurrentDir(), "/pasta");
}

// A download cancelled while its data flows: the server still owes the
// transfer's final reply, and the goodbye waits for it before QUIT.
TEST_F(PyFtpdClient, GoodbyeAfterACancelledDownloadWaitsForTheFinalReply) {
    // Far more than the first block: the cancel, asked for from the first
    // progress report, ends the download on its next wait.
    root.WriteFile("grande.bin", Pattern(32 << 20));
    Start({.logEveryCommand = true});
    bool cancelled = false;
    // Ignores a report of zero bytes, so data has really begun to flow, and the flag makes sure
    // Cancel is asked for once even if more reports follow.
    client.OnWork = [&](WorkMode, std::int64_t n) {
        if (n > 0 && !cancelled) {
            cancelled = true;
            client.Cancel();
        }
    };
    EXPECT_EQ(
        Failure([&] { client.Get("grande.bin", (local.path() / "grande.bin").string()); }).kind(),
        FtpError::Kind::Cancelled);
    // The callback refers to a local variable, while the client is a fixture member that outlives
    // this function, so the callback is removed before the variable goes away.
    client.OnWork = nullptr;
    EXPECT_FALSE(client.Connected());
    client.Disconnect();
    EXPECT_EQ(Sent(*server, "QUIT"), 1);
    const std::string log = server->Log();
    const auto retr = log.find("<- RETR grande.bin");
    const auto quit = log.find("<- QUIT");
    ASSERT_NE(retr, std::string::npos) << log;
    ASSERT_NE(quit, std::string::npos) << log;
    // The transfer's own reply (not the preliminary 150) came before QUIT.
    bool answered = false;
    // Walks the replies logged between RETR and QUIT. The character at at + 3 is the first digit
    // of the code: "-> 150" gives '1', a preliminary reply, and is passed over, while "-> 426"
    // gives '4' and counts as final. Searching on from at + 3 steps past the current arrow.
    for (auto at = log.find("-> ", retr); at != std::string::npos && at < quit;
         at = log.find("-> ", at + 3))
        answered = answered || log.compare(at + 3, 1, "1") != 0;
    EXPECT_TRUE(answered) << log;
}

// The cancel comes about 200 ms after the CWD arrives, so roughly 800 ms of the 1000 ms delay
// remain, and about 7800 ms of the 8000. The goodbye's own wait must lie between the two; a change
// to it may call for new delays here.
INSTANTIATE_TEST_SUITE_P(Replies, CancelledCommand,
                         testing::Values(LateReply{"WithinTheWait", 1000, true},
                                         LateReply{"AfterTheWait", 8000, false}),
                         [](const testing::TestParamInfo<LateReply>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(PyFtpdClient, ListingShowsEveryKindOfEntry) {
    WriteEveryKindOfEntry(root);
    Start();
    client.List();
    ExpectEntries(client.DirectoryListing(), EveryKindOfEntry());
    EXPECT_EQ(client.Size("grande.bin"), kFiveGiB);
    EXPECT_EQ(client.Size("relatório de ação.pdf"), 2);

    client.ChangeDir("com espaço");
    // A second List replaces the earlier entries instead of adding to them, hence exactly one
    // entry afterwards.
    client.List();
    ASSERT_EQ(client.DirectoryListing().size(), 1u);
    EXPECT_EQ(client.DirectoryListing()[0].FileName, "dentro.txt");
}

// pyftpdlib's MLSD follows symbolic links; its LIST shows them as links.
TEST_F(PyFtpdClient, ListingFallsBackToListWithoutMlsd) {
    root.WriteFile("um.txt", "1");
    fs::create_directory(root.path() / "Dir");
    // The target is relative and so is resolved from the link's own directory, the served root.
    fs::create_symlink("um.txt", root.path() / "atalho");
    Start({.noMlsd = true});
    client.List();
    const auto& entries = client.DirectoryListing();
    // ASSERT stops the test on a missing entry, because the next line dereferences the pointer.
    ASSERT_NE(FindEntry(entries, "um.txt"), nullptr);
    EXPECT_EQ(FindEntry(entries, "um.txt")->Type, ItemType::File);
    ASSERT_NE(FindEntry(entries, "Dir"), nullptr);
    EXPECT_EQ(FindEntry(entries, "Dir")->Type, ItemType::Directory);
    ASSERT_NE(FindEntry(entries, "atalho"), nullptr);
    EXPECT_EQ(FindEntry(entries, "atalho")->Type, ItemType::Other);
    // Refused commands are recorded too, so zero means the client did not even try MLSD and went
    // straight to LIST.
    EXPECT_EQ(Sent(*server, "MLSD"), 0);
    EXPECT_EQ(Sent(*server, "LIST"), 1);
}

TEST_F(PyFtpdClient, PutAndGetMoveTheExactBytes) {
    // 3145745 bytes: large enough to need many blocks, and the odd 17 leaves a partial one at the
    // end for any power-of-two block size above 1.
    const std::string content = Pattern(3 * 1024 * 1024 + 17);
    const fs::path source = local.WriteFile("origem.bin", content);
    Start();
    std::vector<std::int64_t> counts;
    // The callback captures this by reference, so changing it before the download switches what
    // the same callback expects.
    WorkMode expectedMode = WorkMode::Write;
    client.OnWork = [&](WorkMode mode, std::int64_t count) {
        EXPECT_EQ(mode, expectedMode);
        counts.push_back(count);
    };
    client.Put(source.string(), "destino.bin", false);
    EXPECT_EQ(ReadAll(root.path() / "destino.bin"), content);
    EXPECT_EQ(client.ConfirmedBytes(), static_cast<std::int64_t>(content.size()));
    ASSERT_FALSE(counts.empty());
    // Progress counts are running totals, not block sizes: they never go down, and the last one
    // equals the file's size.
    EXPECT_EQ(counts.back(), static_cast<std::int64_t>(content.size()));
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));

    // APPE adds to what is there.
    client.Put(source.string(), "destino.bin", true);
    EXPECT_EQ(ReadAll(root.path() / "destino.bin"), content + content);

    // Get makes the local file anew, whatever was in it.
    const fs::path target = local.WriteFile("baixado.bin", std::string(10 * 1024 * 1024, 'z'));
    // Without this the upload's totals would come before the download's smaller first ones and
    // break the sorted check.
    counts.clear();
    expectedMode = WorkMode::Read;
    client.Get("destino.bin", target.string());
    EXPECT_EQ(ReadAll(target), content + content);
    EXPECT_EQ(client.ConfirmedBytes(), static_cast<std::int64_t>(2 * content.size()));
    EXPECT_EQ(counts.back(), static_cast<std::int64_t>(2 * content.size()));
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
}

TEST_F(PyFtpdClient, EmptyFilesTravel) {
    const fs::path source = local.WriteFile("vazio.txt", "");
    Start();
    // Appending to a name that does not exist has to create the file, even though no data byte is
    // sent.
    client.Put(source.string(), "vazio.txt", true);
    EXPECT_TRUE(fs::exists(root.path() / "vazio.txt"));
    const fs::path target = local.path() / "de volta.txt";
    client.Get("vazio.txt", target.string());
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(PyFtpdClient, RefusedTransfersAndMissingLocalFiles) {
    root.WriteFile("a.txt", "abc");
    Start({.deny = {"RETR", "APPE"}});
    const fs::path source = local.WriteFile("x.txt", "x");
    EXPECT_EQ(Failure([&] { client.Get("a.txt", (local.path() / "a.txt").string()); }).code(), 550);
    EXPECT_EQ(Failure([&] { client.Put(source.string(), "x.txt", true); }).code(), 550);
    // -1 means that no count was confirmed, which is different from a confirmed 0.
    EXPECT_EQ(client.ConfirmedBytes(), -1);
    EXPECT_FALSE(client.TransferAccepted()); // no byte can have arrived
    EXPECT_EQ(Failure([&] { client.Get("missing.txt", (local.path() / "m").string()); }).kind(),
              FtpError::Kind::Reply);
    EXPECT_EQ(Failure([&] { client.Put((local.path() / "nada").string(), "n.txt", false); }).kind(),
              FtpError::Kind::LocalFile);
    // RETR is denied on this server, yet the error is LocalFile and not Reply: the local file is
    // opened before the server is asked for the data.
    EXPECT_EQ(Failure([&] {
                  client.Get("a.txt", (local.path() / "no" / "such" / "dir").string());
              }).kind(),
              FtpError::Kind::LocalFile);
    // The missing source was noticed before anything was created on the server.
    EXPECT_FALSE(fs::exists(root.path() / "n.txt"));
    // Still in step with the server after all that.
    EXPECT_EQ(client.Size("a.txt"), 3);
}

TEST_F(PyFtpdClient, PassiveFallsBackWhenEpsvIsRefused) {
    root.WriteFile("a.txt", "abc");
    Start({.deny = {"EPSV"}});
    client.Get("a.txt", (local.path() / "a.txt").string());
    client.List();
    EXPECT_EQ(ReadAll(local.path() / "a.txt"), "abc");
    // One EPSV refusal, then PASV for the rest of the session.
    EXPECT_EQ(Sent(*server, "EPSV"), 1);
    // Get and List each open one data connection, hence two PASV; the refused EPSV belongs to the
    // first of them.
    EXPECT_EQ(Sent(*server, "PASV"), 2);
}

TEST_F(PyFtpdClient, DroppedDownloadIsAnError) {
    root.WriteFile("grande.bin", Pattern(4 * 1024 * 1024));
    // The server dies after 1 MiB of the 4 MiB file, so the end of the data must not pass for a
    // complete download.
    Start({.dieAfterBytes = 1024 * 1024});
    const fs::path target = local.path() / "grande.bin";
    FtpError e = Failure([&] { client.Get("grande.bin", target.string()); });
    EXPECT_EQ(e.kind(), FtpError::Kind::Connection);
    // What arrived stays on disk as a shorter file; the client does not remove it, so the error is
    // what tells the caller that it is incomplete.
    EXPECT_LT(fs::file_size(target), 4u * 1024 * 1024);
}

TEST_F(PyFtpdClient, DroppedUploadIsAnError) {
    const fs::path source = local.WriteFile("grande.bin", Pattern(8 * 1024 * 1024));
    Start({.dieAfterBytes = 1024 * 1024});
    FtpError e = Failure([&] { client.Put(source.string(), "grande.bin", true); });
    EXPECT_EQ(e.kind(), FtpError::Kind::Connection);
    // Together these two results tell a broken upload from a refused one: both leave the count at
    // -1, but after a refusal TransferAccepted is false, while here part of the data may be in the
    // remote file.
    EXPECT_EQ(client.ConfirmedBytes(), -1); // what went out was never confirmed
    EXPECT_TRUE(client.TransferAccepted()); // though the server took the APPE
}

TEST_F(PyFtpdClient, NamesWithLineBreaksAreNeverSent) {
    root.WriteFile("vitima.txt", "keep");
    fs::create_directory(root.path() / "pasta");
    Start();
    const fs::path source = local.WriteFile("x.txt", "x");
    // Covers CR LF, a lone LF, an embedded NUL and a trailing CR. The explicit length of 12 counts
    // 10 letters and dot, the NUL and the x; without it the string would end at the NUL and become
    // the valid name vitima.txt.
    const std::vector<std::string> bad = {"a\r\nDELE vitima.txt", "a\nDELE vitima.txt",
                                          std::string("vitima.txt\0x", 12), "pasta\r"};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        auto kindOf = [](auto&& fn) { return Failure(fn).kind(); };
        EXPECT_EQ(kindOf([&] { client.ChangeDir(name); }), FtpError::Kind::InvalidName);
        EXPECT_EQ(kindOf([&] { client.MakeDir(name); }), FtpError::Kind::InvalidName);
        EXPECT_EQ(kindOf([&] { client.RemoveDir(name); }), FtpError::Kind::InvalidName);
        EXPECT_EQ(kindOf([&] { client.Delete(name); }), FtpError::Kind::InvalidName);
        // The old name is valid and the new one is not. Both have to be checked before RNFR goes
        // out, or the server would be left waiting for an RNTO.
        EXPECT_EQ(kindOf([&] { client.Rename("vitima.txt", name); }), FtpError::Kind::InvalidName);
        EXPECT_EQ(kindOf([&] { client.Size(name); }), FtpError::Kind::InvalidName);
        EXPECT_EQ(kindOf([&] { client.Put(source.string(), name, true); }),
                  FtpError::Kind::InvalidName);
        EXPECT_EQ(kindOf([&] { client.Get(name, (local.path() / "y").string()); }),
                  FtpError::Kind::InvalidName);
    }
    EXPECT_EQ(ReadAll(root.path() / "vitima.txt"), "keep");
    // The error alone does not prove that nothing was sent, so the server's record is checked for
    // each verb these calls could have used.
    for (const char* verb : {"CWD", "MKD", "RMD", "DELE", "RNFR", "RNTO", "SIZE", "APPE", "RETR"})
        EXPECT_EQ(Sent(*server, verb), 0) << verb;
    // Get checks the remote name before it creates the local file.
    EXPECT_FALSE(fs::exists(local.path() / "y"));
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
}

} // namespace
