// The safe upload, one file and batches, against pyftpdlib and vsftpd: what
// arrives, what the server refuses, what a lost session leaves behind, and the
// version on the server that must never be lost.

#include "FtpChecks.h"
#include "FtpClient.h"
#include "SafeUpload.h"
#include "TempDir.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;

namespace {

// How many times the server received the command `verb`.
long Sent(const PyFtpServer& server, std::string_view verb) {
    const auto lines = server.Received();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() >= verb.size() && line.compare(0, verb.size(), verb) == 0 &&
               (line.size() == verb.size() || line[verb.size()] == ' ');
    });
}

// What the batch's events said, in order: "start 0", "end 0 Sent" ...
struct EventLog {
    std::vector<std::string> lines;
    std::function<void(std::size_t)> afterFinished; // a fault to bring on mid-batch

    UploadBatchEvents Events() {
        UploadBatchEvents events;
        events.starting = [this](std::size_t i) { lines.push_back("start " + std::to_string(i)); };
        events.finished = [this](std::size_t i, const UploadResult& r) {
            lines.push_back("end " + std::to_string(i) + " " +
                            std::to_string(static_cast<int>(r.outcome)));
            if (afterFinished)
                afterFinished(i);
        };
        return events;
    }
};

std::string End(std::size_t i, UploadOutcome outcome) {
    return "end " + std::to_string(i) + " " + std::to_string(static_cast<int>(outcome));
}

// The files of the intact batch: sizes around the engine's block size, an empty
// file, a name with accents, and one final name that already holds an older
// version on the server.
struct BatchFile {
    std::string name;
    std::size_t size;
};
const std::vector<BatchFile> kBatch = {
    {"VAZIO.TXT", 0},
    {"NOTA-001.XML", 4096},
    {"NOTA-002.XML", 4097},
    {"FOLHA.CSV", 256 * 1024},
    {"RELATÓRIO AÇÃO.PDF", 256 * 1024 + 1},
    {"BACKUP.ZIP", 3 * 1024 * 1024 + 17},
};
constexpr const char* kReplaced = "NOTA-002.XML";

// Sends kBatch into `remote` (the served folder) and checks every byte of every
// file, the events, and that nothing was left under a temporary name.
void ExpectIntactBatch(FtpClient& client, const TempDir& local, const fs::path& remote) {
    std::vector<UploadItem> items;
    for (std::size_t i = 0; i < kBatch.size(); ++i) {
        const fs::path path = local.WriteFile(Utf8ToPath(kBatch[i].name),
                                              Pattern(kBatch[i].size, static_cast<int>(i)));
        items.push_back({PathToUtf8(path), "TEMP" + std::to_string(i) + ".SUB", kBatch[i].name});
    }
    std::vector<std::int64_t> lastCount(kBatch.size(), -1);
    std::size_t current = 0;
    client.OnWork = [&](WorkMode, std::int64_t count) { lastCount[current] = count; };
    EventLog log;
    UploadBatchEvents events = log.Events();
    auto starting = events.starting;
    events.starting = [&](std::size_t i) {
        current = i;
        starting(i);
    };
    const std::vector<UploadResult> results = SafeUploadBatch(client, items, events);

    ASSERT_EQ(results.size(), kBatch.size());
    std::vector<std::string> expectedLog;
    for (std::size_t i = 0; i < kBatch.size(); ++i) {
        SCOPED_TRACE(kBatch[i].name);
        expectedLog.push_back("start " + std::to_string(i));
        expectedLog.push_back(End(i, UploadOutcome::Sent));
        EXPECT_EQ(results[i].outcome, UploadOutcome::Sent);
        EXPECT_FALSE(results[i].error.has_value());
        EXPECT_EQ(results[i].localSize, static_cast<std::int64_t>(kBatch[i].size));
        EXPECT_EQ(results[i].remoteSize, static_cast<std::int64_t>(kBatch[i].size));
        EXPECT_EQ(lastCount[i], static_cast<std::int64_t>(kBatch[i].size));
        EXPECT_EQ(ReadAll(remote / Utf8ToPath(kBatch[i].name)),
                  Pattern(kBatch[i].size, static_cast<int>(i)));
        EXPECT_FALSE(fs::exists(remote / items[i].tempName));
    }
    EXPECT_EQ(log.lines, expectedLog);
}

void ConnectTo(FtpClient& client, const PyFtpServer& server) {
    client.Settings().host = "127.0.0.1";
    client.Settings().port = server.port();
    client.Settings().user = PyFtpServer::DefaultUser();
    client.Settings().password = PyFtpServer::DefaultPassword();
    client.Connect();
}

class SafeUploadPyFtpd : public testing::Test {
protected:
    void Start(PyFtpOptions options = {}) {
        server = std::make_unique<PyFtpServer>(root.path(), std::move(options));
        ConnectTo(client, *server);
    }

    // A local file `name` with `content`, sent as `final` through `temp`.
    UploadItem Item(const std::string& name, const std::string& content, const std::string& temp,
                    const std::string& final) {
        return {local.WriteFile(name, content).string(), temp, final};
    }

    TempDir root{"zev-ftp-root"};
    TempDir local{"zev-ftp-local"};
    std::unique_ptr<PyFtpServer> server;
    FtpClient client;
};

TEST_F(SafeUploadPyFtpd, EveryFileOfABatchArrivesIntact) {
    root.WriteFile(kReplaced, "the version before");
    Start();
    ExpectIntactBatch(client, local, root.path());
    // The path never deletes anything when the server renames over a file.
    EXPECT_EQ(Sent(*server, "DELE"), 0);
    EXPECT_EQ(Sent(*server, "STOR"), 0);
}

// What the server holds under the temporary name decides whether the final name
// gets it: its SIZE, or without SIZE the size in its listing, or without either
// the count the server confirmed.
TEST_F(SafeUploadPyFtpd, TheFinalNameChangesOnlyAfterTheSizeIsVerified) {
    struct Case {
        std::string name;
        std::string alreadyUnderTemp; // the caller's "free" name was not free after all
        bool denySize;
        UploadOutcome outcome;
        std::int64_t remoteSize;
        bool sizeInListing = true;
    };
    const std::string content = Pattern(5000, 1);
    for (const Case& c : std::vector<Case>{
             {"SIZE agrees", "", false, UploadOutcome::Sent, 5000},
             {"no SIZE: the listing", "", true, UploadOutcome::Sent, 5000},
             {"no SIZE: the listing, taken temporary name", "someone else's", true,
              UploadOutcome::Failed, 5014},
             {"no SIZE, none listed: the confirmed count", "", true, UploadOutcome::Sent, 5000,
              false},
             {"taken temporary name", "someone else's", false, UploadOutcome::Failed, 5014},
         }) {
        SCOPED_TRACE(c.name);
        TempDir served{"zev-ftp-root"};
        served.WriteFile("PEDIDO.TXT", "old");
        if (!c.alreadyUnderTemp.empty())
            served.WriteFile("PEDIDO.SUB", c.alreadyUnderTemp);
        PyFtpServer s(served.path(), {.deny = c.denySize ? std::vector<std::string>{"SIZE"}
                                                         : std::vector<std::string>{}});
        s.SizeFact(c.sizeInListing);
        FtpClient ftp;
        ConnectTo(ftp, s);
        const UploadResult r = SafeUpload(
            ftp, {local.WriteFile("pedido.txt", content).string(), "PEDIDO.SUB", "PEDIDO.TXT"});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.remoteSize, c.remoteSize);
        EXPECT_EQ(r.localSize, 5000);
        if (c.outcome == UploadOutcome::Sent) {
            EXPECT_EQ(ReadAll(served.path() / "PEDIDO.TXT"), content);
            EXPECT_FALSE(fs::exists(served.path() / "PEDIDO.SUB"));
        } else {
            EXPECT_EQ(r.step, UploadStep::Verify);
            EXPECT_FALSE(r.error.has_value());
            EXPECT_EQ(ReadAll(served.path() / "PEDIDO.TXT"), "old");
            // Added to, never replaced or deleted.
            EXPECT_EQ(ReadAll(served.path() / "PEDIDO.SUB"), c.alreadyUnderTemp + content);
        }
        EXPECT_EQ(Sent(s, "DELE"), 0);
    }
}

// A local file that changes once its last block was read, before the rename:
// every byte read arrived, yet the server holds a version the file no longer
// is, and the final name is not given to it.
TEST_F(SafeUploadPyFtpd, ALocalFileChangedAfterItsLastBlockIsNotRenamed) {
    root.WriteFile("PEDIDO.TXT", "old");
    Start();
    const std::string content = Pattern(5000, 2); // one block: read once, to its end
    const UploadItem item = Item("pedido.txt", content, "PEDIDO.SUB", "PEDIDO.TXT");
    bool changed = false;
    client.OnWork = [&](WorkMode, std::int64_t count) {
        if (count == static_cast<std::int64_t>(content.size()) && !changed) {
            changed = true;
            std::ofstream(item.localPath, std::ios::binary | std::ios::app) << "more";
        }
    };
    const UploadResult r = SafeUpload(client, item);
    ASSERT_TRUE(changed);
    EXPECT_EQ(r.outcome, UploadOutcome::Failed);
    EXPECT_EQ(r.step, UploadStep::Verify);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->kind(), FtpError::Kind::LocalFile);
    EXPECT_EQ(ReadAll(root.path() / "PEDIDO.TXT"), "old");
    EXPECT_EQ(Sent(*server, "RNFR"), 0);
}

// Servers on Windows never rename over an existing file: the old final file is
// deleted, after the new one was verified, and the rename tried again. Each way
// this can end leaves the new content on the server.
TEST_F(SafeUploadPyFtpd, ARenameRefusedOverTheFinalFileDeletesItOnlyThen) {
    struct Case {
        std::string name;
        std::function<void(PyFtpServer&)> fault;
        UploadOutcome outcome;
        UploadStep step;
        std::string finalAfter; // "": gone
        bool newUnderTemp;
        long deletes;
    };
    const std::string fresh = Pattern(3000, 2);
    for (const Case& c : std::vector<Case>{
             {"renames over it", [](PyFtpServer&) {}, UploadOutcome::Sent, UploadStep::Rename,
              fresh, false, 0},
             {"refuses: delete, rename again", [](PyFtpServer& s) { s.RenameReplaces(false); },
              UploadOutcome::Sent, UploadStep::RenameAgain, fresh, false, 1},
             {"refuses, and the delete too",
              [](PyFtpServer& s) {
                  s.RenameReplaces(false);
                  s.Deny("DELE");
              },
              UploadOutcome::NotRenamed, UploadStep::DeleteFinal, "old", true, 1},
             {"refuses every RNTO", [](PyFtpServer& s) { s.Deny("RNTO"); },
              UploadOutcome::FinalDeleted, UploadStep::RenameAgain, "", true, 1},
             // A refused RNFR is no refusal to rename over the old file: deleting
             // that would gain nothing.
             {"refuses RNFR", [](PyFtpServer& s) { s.Deny("RNFR"); }, UploadOutcome::NotRenamed,
              UploadStep::Rename, "old", true, 0},
         }) {
        SCOPED_TRACE(c.name);
        TempDir served{"zev-ftp-root"};
        served.WriteFile("FOLHA.CSV", "old");
        PyFtpServer s(served.path());
        c.fault(s);
        FtpClient ftp;
        ConnectTo(ftp, s);
        const UploadResult r = SafeUpload(
            ftp, {local.WriteFile("folha.csv", fresh).string(), "FOLHA.SUB", "FOLHA.CSV"});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.step, c.step);
        if (c.outcome == UploadOutcome::Sent) {
            EXPECT_FALSE(r.error.has_value());
        } else {
            ASSERT_TRUE(r.error.has_value());
            EXPECT_EQ(r.error->kind(), FtpError::Kind::Reply);
            EXPECT_EQ(r.error->code(), 550);
        }
        if (c.finalAfter.empty()) {
            EXPECT_FALSE(fs::exists(served.path() / "FOLHA.CSV"));
        } else {
            EXPECT_EQ(ReadAll(served.path() / "FOLHA.CSV"), c.finalAfter);
        }
        EXPECT_EQ(fs::exists(served.path() / "FOLHA.SUB"), c.newUnderTemp);
        if (c.newUnderTemp) {
            EXPECT_EQ(ReadAll(served.path() / "FOLHA.SUB"), fresh);
        }
        EXPECT_EQ(Sent(s, "DELE"), c.deletes);
        EXPECT_TRUE(ftp.Connected());
    }
}

// Files the server refuses, at the transfer or at the rename, fail alone: the
// others of the batch arrive.
TEST_F(SafeUploadPyFtpd, AFileTheServerRefusesDoesNotStopTheOthers) {
    fs::create_directory(root.path() / "PASTA");
    Start();
    const std::vector<UploadItem> items = {
        Item("a.txt", "first", "A.SUB", "A.TXT"),
        // APPE into a folder that does not exist.
        Item("b.txt", "second", "NADA/B.SUB", "B.TXT"),
        Item("c.txt", "third", "C.SUB", "C.TXT"),
        // The final name is a folder: no rename onto it, and no delete of it.
        Item("pasta", "fourth", "PASTA.SUB", "PASTA"),
        Item("d.txt", "fifth", "D.SUB", "D.TXT"),
    };
    EventLog log;
    const auto results = SafeUploadBatch(client, items, log.Events());
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[1].outcome, UploadOutcome::Failed);
    EXPECT_EQ(results[1].step, UploadStep::Send);
    ASSERT_TRUE(results[1].error.has_value());
    EXPECT_EQ(results[1].error->code(), 550);
    EXPECT_EQ(results[3].outcome, UploadOutcome::NotRenamed);
    EXPECT_EQ(results[3].step, UploadStep::DeleteFinal);
    ASSERT_TRUE(results[3].error.has_value());
    EXPECT_EQ(results[3].error->kind(), FtpError::Kind::Reply);
    EXPECT_TRUE(fs::is_directory(root.path() / "PASTA"));
    EXPECT_EQ(ReadAll(root.path() / "PASTA.SUB"), "fourth");
    for (std::size_t i : {0u, 2u, 4u}) {
        EXPECT_EQ(results[i].outcome, UploadOutcome::Sent) << i;
        EXPECT_EQ(ReadAll(root.path() / items[i].finalName), ReadAll(items[i].localPath)) << i;
    }
    EXPECT_EQ(log.lines.size(), 10u);
}

// Nothing reaches the server for a file that cannot be read or names that
// cannot be used; a name an earlier file of the batch left content under is
// never appended to nor renamed over.
TEST_F(SafeUploadPyFtpd, FilesThatCannotGoSafelyAreNotSent) {
    fs::create_directory(root.path() / "PASTA");
    Start();
    const fs::path folder = local.path() / "uma pasta";
    fs::create_directory(folder);
    struct Case {
        std::string name;
        UploadItem item;
        UploadOutcome outcome;
        FtpError::Kind kind; // of the error, when not sent
    };
    const std::vector<Case> cases = {
        {"missing local file",
         {(local.path() / "nada.txt").string(), "NADA.SUB", "NADA.TXT"},
         UploadOutcome::Failed,
         FtpError::Kind::LocalFile},
        {"local folder",
         {folder.string(), "PASTA2.SUB", "PASTA2"},
         UploadOutcome::Failed,
         FtpError::Kind::LocalFile},
        {"temporary name is the final one", Item("x.txt", "x", "x.TXT", "X.TXT"),
         UploadOutcome::Failed, FtpError::Kind::InvalidName},
        {"line break in the final name", Item("y.txt", "y", "Y.SUB", "Y\r\nDELE Z"),
         UploadOutcome::Failed, FtpError::Kind::InvalidName},
        // Two files sharing a temporary name: the second may use it once the
        // first was renamed away.
        {"first of two sharing PEDIDO.SUB",
         Item("pedido.txt", "txt", "PEDIDO.SUB", "PEDIDO.TXT"),
         UploadOutcome::Sent,
         {}},
        {"second of two sharing PEDIDO.SUB",
         Item("pedido.xml", "xml", "PEDIDO.SUB", "PEDIDO.XML"),
         UploadOutcome::Sent,
         {}},
        // Not renamed (the final name is a folder): its content stays under P.SUB...
        {"left under P.SUB", Item("p1", "kept", "P.SUB", "PASTA"), UploadOutcome::NotRenamed,
         FtpError::Kind::Reply},
        // ...which no later file appends to,
        {"would append to P.SUB", Item("p2", "other", "p.sub", "P2.TXT"), UploadOutcome::Failed,
         FtpError::Kind::InvalidName},
        // or renames over,
        {"would rename over P.SUB", Item("p3", "other", "P3.SUB", "P.SUB"), UploadOutcome::Failed,
         FtpError::Kind::InvalidName},
        // nor appends to a file the batch sent.
        {"would append to PEDIDO.TXT", Item("q", "other", "PEDIDO.TXT", "Q.TXT"),
         UploadOutcome::Failed, FtpError::Kind::InvalidName},
    };
    std::vector<UploadItem> items;
    for (const Case& c : cases)
        items.push_back(c.item);
    const auto results = SafeUploadBatch(client, items);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(results[i].outcome, cases[i].outcome);
        if (cases[i].outcome == UploadOutcome::Sent)
            continue;
        ASSERT_TRUE(results[i].error.has_value());
        EXPECT_EQ(results[i].error->kind(), cases[i].kind);
        if (cases[i].outcome == UploadOutcome::Failed) {
            EXPECT_EQ(results[i].step, UploadStep::Check);
        }
    }
    EXPECT_EQ(ReadAll(root.path() / "PEDIDO.TXT"), "txt");
    EXPECT_EQ(ReadAll(root.path() / "PEDIDO.XML"), "xml");
    EXPECT_EQ(ReadAll(root.path() / "P.SUB"), "kept");
    // Three transfers: the two PEDIDO files and the one left under P.SUB.
    EXPECT_EQ(Sent(*server, "APPE"), 3);
    EXPECT_EQ(Sent(*server, "STOR"), 0);
    EXPECT_TRUE(client.Connected());
}

// A session lost mid-batch, wherever the file in flight was, stops the batch:
// the file in flight says what it left, the rest are not sent, and the old
// version of the final name is still there.
TEST_F(SafeUploadPyFtpd, ALostSessionStopsTheBatch) {
    struct Case {
        std::string name;
        std::function<void(PyFtpServer&, FtpClient&)> fault; // after the first file
        UploadOutcome outcome;
        UploadStep step;
        FtpError::Kind kind;
    };
    for (const Case& c : std::vector<Case>{
             {"during the transfer", [](PyFtpServer&s, FtpClient&) { s.DieAfterBytes(10000); },
              UploadOutcome::Failed, UploadStep::Send, FtpError::Kind::Connection},
             {"on SIZE", [](PyFtpServer&s, FtpClient&) { s.DieOn("SIZE"); }, UploadOutcome::Failed,
              UploadStep::Verify, FtpError::Kind::Connection},
             {"on RNTO", [](PyFtpServer&s, FtpClient&) { s.DieOn("RNTO"); },
              UploadOutcome::Unconfirmed, UploadStep::Rename, FtpError::Kind::Connection},
             {"on the delete of the old final file",
              [](PyFtpServer&s, FtpClient&) {
                  s.RenameReplaces(false);
                  s.DieOn("DELE");
              },
              UploadOutcome::Unconfirmed, UploadStep::DeleteFinal, FtpError::Kind::Connection},
             {"cancelled between two files", [](PyFtpServer&, FtpClient&f) { f.Cancel(); },
              UploadOutcome::Failed, UploadStep::Send, FtpError::Kind::Cancelled},
         }) {
        SCOPED_TRACE(c.name);
        TempDir served{"zev-ftp-root"};
        served.WriteFile("B.BIN", "old");
        PyFtpServer s(served.path());
        FtpClient ftp;
        ConnectTo(ftp, s);
        const std::vector<UploadItem> items = {
            Item("a.bin", "small", "A.SUB", "A.BIN"),
            Item("b.bin", Pattern(100000, 3), "B.SUB", "B.BIN"),
            Item("c.bin", "never", "C.SUB", "C.BIN"),
            Item("d.bin", "never", "D.SUB", "D.BIN"),
        };
        EventLog log;
        log.afterFinished = [&](std::size_t i) {
            if (i == 0)
                c.fault(s, ftp);
        };
        const auto results = SafeUploadBatch(ftp, items, log.Events());
        EXPECT_EQ(results[0].outcome, UploadOutcome::Sent);
        EXPECT_EQ(results[1].outcome, c.outcome);
        EXPECT_EQ(results[1].step, c.step);
        ASSERT_TRUE(results[1].error.has_value());
        EXPECT_EQ(results[1].error->kind(), c.kind);
        for (std::size_t i : {2u, 3u}) {
            EXPECT_EQ(results[i].outcome, UploadOutcome::NotSent);
            EXPECT_EQ(results[i].step, UploadStep::None);
        }
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{"start 0", End(0, UploadOutcome::Sent), "start 1",
                                            End(1, c.outcome), End(2, UploadOutcome::NotSent),
                                            End(3, UploadOutcome::NotSent)}));
        EXPECT_EQ(ReadAll(served.path() / "A.BIN"), "small");
        EXPECT_EQ(ReadAll(served.path() / "B.BIN"), "old");
        EXPECT_FALSE(fs::exists(served.path() / "C.SUB"));
        EXPECT_FALSE(ftp.Connected() && c.kind != FtpError::Kind::Cancelled);
    }
}

// Cancel from another thread while a file is on its way: it ends that file at
// once, leaves the final name alone, and the batch reports the rest as not sent.
TEST_F(SafeUploadPyFtpd, CancelEndsTheFileInFlightAndTheBatch) {
    root.WriteFile("B.BIN", "old");
    Start();
    // The server answers APPE only after a long while: only Cancel ends the wait.
    server->Slow("APPE", 60000);
    const std::vector<UploadItem> items = {
        Item("b.bin", Pattern(100000, 4), "B.SUB", "B.BIN"),
        Item("c.bin", "never", "C.SUB", "C.BIN"),
    };
    std::thread canceller;
    UploadBatchEvents events;
    events.starting = [&](std::size_t i) {
        if (i == 0)
            canceller = std::thread([&] {
                // Whenever it lands, before or during the APPE, the outcome is the same.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                client.Cancel();
            });
    };
    const auto results = SafeUploadBatch(client, items, events);
    canceller.join();
    EXPECT_EQ(results[0].outcome, UploadOutcome::Failed);
    EXPECT_EQ(results[0].step, UploadStep::Send);
    ASSERT_TRUE(results[0].error.has_value());
    EXPECT_EQ(results[0].error->kind(), FtpError::Kind::Cancelled);
    EXPECT_EQ(results[1].outcome, UploadOutcome::NotSent);
    EXPECT_EQ(ReadAll(root.path() / "B.BIN"), "old");
    EXPECT_EQ(Sent(*server, "APPE"), 1);
}

TEST(SafeUploadVsftpd, EveryFileOfABatchArrivesIntact) {
    ZEV_REQUIRE_VSFTPD();
    const auto root = Vsftpd::MakeRoot();
    root->WriteFile(kReplaced, "the version before");
    Vsftpd::GiveToAccount(root->path());
    Vsftpd server(root->path());
    FtpClient client;
    client.Settings().host = "127.0.0.1";
    client.Settings().port = server.port();
    client.Settings().user = Vsftpd::User();
    client.Settings().password = Vsftpd::Password();
    client.Connect();
    TempDir local{"zev-ftp-local"};
    ExpectIntactBatch(client, local, root->path());
    const std::string log = server.Log();
    EXPECT_EQ(log.find("DELE"), std::string::npos);
}

} // namespace
