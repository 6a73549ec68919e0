// Commands sent ahead of replies: the safe upload's SIZE, hash and RNFR in one
// write, the next file's passive command with the RNTO, the transfer command
// while the data connection opens. Against every real server, against servers
// that refuse or pass over such commands (one at a time then), and against a
// scripted server whose replies go wrong in the middle: every reply stays
// matched to its command, and no rename goes without its checks.

#include "FakeFtpServer.h"
#include "FtpChecks.h"
#include "FtpClient.h"
#include "SafeUpload.h"
#include "TempDir.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;

namespace {

enum class Server { PyFtpd, PyFtpdRefusing, PyFtpdDropping, Vsftpd, Proftpd };

struct RealCase {
    const char* name;
    Server server;
    bool ahead; // the session sends commands ahead of replies
};

class CommandsAhead : public testing::TestWithParam<RealCase> {
protected:
    // Starts the case's server on a root holding `files`, and connects.
    void Start(const std::map<std::string, std::string>& files) {
        const Server kind = GetParam().server;
        ClientSettings& s = client.Settings();
        if (kind == Server::Vsftpd || kind == Server::Proftpd) {
            root = kind == Server::Vsftpd ? Vsftpd::MakeRoot() : Proftpd::MakeRoot();
            for (const auto& [name, content] : files)
                root->WriteFile(name, content);
            if (kind == Server::Vsftpd) {
                Vsftpd::GiveToAccount(root->path());
                vsftpd = std::make_unique<Vsftpd>(root->path());
                s.port = vsftpd->port();
            } else {
                Proftpd::GiveToAccount(root->path());
                proftpd = std::make_unique<Proftpd>(root->path(),
                                                    ProftpdOptions{.appendToExisting = true});
                s.port = proftpd->port();
                s.hashCheck = HashPolicy::Required; // the hash goes in the same write
            }
            s.user = kind == Server::Vsftpd ? Vsftpd::User() : Proftpd::User();
            s.password = kind == Server::Vsftpd ? Vsftpd::Password() : Proftpd::Password();
        } else {
            root = std::make_unique<TempDir>("zev-ahead-root");
            for (const auto& [name, content] : files)
                root->WriteFile(name, content);
            pyftpd = std::make_unique<PyFtpServer>(root->path());
            if (kind == Server::PyFtpdRefusing)
                pyftpd->Ahead("refuse");
            else if (kind == Server::PyFtpdDropping)
                pyftpd->Ahead("drop");
            s.port = pyftpd->port();
            s.user = PyFtpServer::DefaultUser();
            s.password = PyFtpServer::DefaultPassword();
        }
        s.host = "127.0.0.1";
        // A reply waited for in vain fails the test in seconds, not minutes.
        s.idleTimeoutSeconds = 10;
        client.Connect();
    }

    std::unique_ptr<TempDir> root;
    std::unique_ptr<PyFtpServer> pyftpd;
    std::unique_ptr<Vsftpd> vsftpd;
    std::unique_ptr<Proftpd> proftpd;
    TempDir local{"zev-ahead-local"};
    FtpClient client;
};

// A batch where one file fails its size check (its temporary name was not free
// after all) between files that go, one final name replaced, an empty file;
// then downloads, one of a name that is not there. Whatever the server does
// with commands sent ahead, the outcome is the same.
TEST_P(CommandsAhead, ABatchUpAndDownEndsTheSameWhateverTheServer) {
    if (GetParam().server == Server::Vsftpd)
        ZEV_REQUIRE_VSFTPD();
    if (GetParam().server == Server::Proftpd)
        ZEV_REQUIRE_PROFTPD();
    Start({{"B.SUB", "someone else's"}, {"C.XML", "the version before"}});
    EXPECT_EQ(client.CommandsAhead(), GetParam().ahead);

    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.XML", Pattern(4096, 1)},
        {"B.XML", Pattern(5000, 2)},
        {"C.XML", Pattern(300000, 3)},
        {"VAZIO.TXT", ""},
    };
    std::vector<UploadItem> items;
    for (const auto& [name, content] : files)
        items.push_back({local.WriteFile(name, content).string(),
                         name.substr(0, name.find('.')) + ".SUB", name});
    const std::vector<UploadResult> results = SafeUploadBatch(client, items);

    ASSERT_EQ(results.size(), files.size());
    for (std::size_t i : {0u, 2u, 3u}) {
        SCOPED_TRACE(files[i].first);
        EXPECT_EQ(results[i].outcome, UploadOutcome::Sent);
        EXPECT_FALSE(results[i].error.has_value()) << results[i].error->what();
        EXPECT_TRUE(ReadAll(root->path() / files[i].first) == files[i].second);
        EXPECT_FALSE(fs::exists(root->path() / items[i].tempName));
        if (GetParam().server == Server::Proftpd) {
            ASSERT_TRUE(results[i].hash.has_value());
            EXPECT_TRUE(results[i].hash->Matches());
        }
    }
    // The size disagreed: no rename, the final name never made.
    EXPECT_EQ(results[1].outcome, UploadOutcome::Failed);
    EXPECT_EQ(results[1].step, UploadStep::Verify)
        << (results[1].error ? results[1].error->what() : "");
    EXPECT_EQ(results[1].remoteSize, 14 + 5000);
    EXPECT_FALSE(fs::exists(root->path() / "B.XML"));
    EXPECT_TRUE(ReadAll(root->path() / "B.SUB") == "someone else's" + files[1].second);

    for (std::size_t i : {0u, 2u}) {
        const fs::path down = local.path() / (files[i].first + ".down");
        client.Get(files[i].first, down.string());
        EXPECT_TRUE(ReadAll(down) == files[i].second);
    }
    const FtpError missing =
        Failure([&] { client.Get("NADA.XML", (local.path() / "nada").string()); });
    EXPECT_EQ(missing.kind(), FtpError::Kind::Reply) << missing.what();
    EXPECT_TRUE(client.Connected());
    // Still in step: the next reply is this command's own.
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
    EXPECT_EQ(client.Size("A.XML"), 4096);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, CommandsAhead,
    testing::Values(RealCase{"pyftpdlib", Server::PyFtpd, true},
                    RealCase{"pyftpdlib_refusing", Server::PyFtpdRefusing, false},
                    RealCase{"pyftpdlib_dropping", Server::PyFtpdDropping, false},
                    RealCase{"vsftpd", Server::Vsftpd, true},
                    RealCase{"proftpd", Server::Proftpd, true}),
    [](const testing::TestParamInfo<RealCase>& info) { return std::string(info.param.name); });

// A scripted server for uploads: EPSV, APPE (the bytes kept by name), SIZE of
// what it holds, RNFR/RNTO/DELE, PWD, PASV; a verb given replies of its own
// answers with them, one per command, before the usual one ("": the usual one).
// "421" closes the session after the reply. Every command is recorded by the fake.
void ServeUploads(FakeSession& s, std::map<std::string, std::deque<std::string>> replies) {
    s.Login();
    std::map<std::string, std::size_t> held;
    for (;;) {
        const std::string line = s.Command();
        if (line.empty())
            return;
        const std::string verb = line.substr(0, line.find(' '));
        const std::string name = line.find(' ') == std::string::npos ? "" : line.substr(5);
        if (auto it = replies.find(verb); it != replies.end() && !it->second.empty()) {
            const std::string reply = it->second.front();
            it->second.pop_front();
            if (!reply.empty()) {
                s.Reply(reply);
                if (reply.rfind("421", 0) == 0) {
                    s.Drop();
                    return;
                }
                continue;
            }
        }
        if (verb == "EPSV") {
            s.Reply("229 Entering Extended Passive Mode (|||" + std::to_string(s.ListenForData()) +
                    "|)");
        } else if (verb == "PASV") {
            const std::uint16_t port = s.ListenForData();
            s.Reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                    std::to_string(port % 256) + ")");
        } else if (verb == "APPE") {
            if (!s.AcceptData())
                return;
            s.Reply("150 go on");
            held[name] += s.ReceiveData().size();
            s.CloseData();
            s.Reply("226 stored");
        } else if (verb == "SIZE") {
            s.Reply("213 " + std::to_string(held[name]));
        } else if (verb == "RNFR") {
            s.Reply("350 ready for the new name");
        } else if (verb == "PWD") {
            s.Reply("257 \"/\"");
        } else if (verb == "QUIT") {
            s.Reply("221 bye");
            return;
        } else {
            s.Reply("250 done");
        }
    }
}

struct ScriptedCase {
    std::string name;
    std::map<std::string, std::deque<std::string>> replies;
    std::vector<UploadOutcome> outcomes;
    UploadStep firstStep;
    // The commands after the login, in order.
    std::vector<std::string> commands;
    bool connectedAfter = true;
};

TEST(CommandsAheadScripted, RepliesStayMatchedWhenTheyGoWrongInTheMiddle) {
    const std::vector<std::string> firstUp = {"EPSV", "APPE A.SUB", "SIZE A.SUB", "RNFR A.SUB"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = firstUp;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const std::vector<std::string> secondUp = {"APPE B.SUB", "SIZE B.SUB", "RNFR B.SUB",
                                               "RNTO B.XML", "PWD"};
    auto then = [&](std::vector<std::string> head) {
        head.insert(head.end(), secondUp.begin(), secondUp.end());
        return head;
    };
    const std::vector<ScriptedCase> cases = {
        {"both go, the second file's EPSV with the first RNTO",
         {},
         {UploadOutcome::Sent, UploadOutcome::Sent},
         UploadStep::Rename,
         with(then({"RNTO A.XML", "EPSV"}))},
        {"a size that differs: no RNTO onto the final name; the RNFR closed onto itself",
         {{"SIZE", {"213 3"}}},
         {UploadOutcome::Failed, UploadOutcome::Sent},
         UploadStep::Verify,
         with(then({"RNTO A.SUB", "EPSV"}))},
        {"RNFR refused: no RNTO",
         {{"RNFR", {"550 no such file"}}},
         {UploadOutcome::NotRenamed, UploadOutcome::Sent},
         UploadStep::Rename,
         with(then({"EPSV"}))},
        {"RNTO refused: the EPSV's reply passed over, the old file deleted, renamed again",
         {{"RNTO", {"550 the name is taken"}}},
         {UploadOutcome::Sent, UploadOutcome::Sent},
         UploadStep::RenameAgain,
         with(then({"RNTO A.XML", "EPSV", "DELE A.XML", "RNFR A.SUB", "RNTO A.XML", "EPSV"}))},
        {"the EPSV sent ahead refused: PASV then",
         {{"EPSV", {"", "502 no EPSV"}}},
         {UploadOutcome::Sent, UploadOutcome::Sent},
         UploadStep::Rename,
         with(then({"RNTO A.XML", "EPSV", "PASV"}))},
        {"APPE refused after the first piece went: the next file goes",
         {{"APPE", {"550 no room"}}},
         {UploadOutcome::Failed, UploadOutcome::Sent},
         UploadStep::Send,
         then({"EPSV", "APPE A.SUB", "EPSV"})},
        {"421 for SIZE: the session ends, nothing renamed",
         {{"SIZE", {"421 closing"}}},
         {UploadOutcome::Failed, UploadOutcome::NotSent},
         UploadStep::Verify,
         {"EPSV", "APPE A.SUB", "SIZE A.SUB"}, // the server closed before reading the RNFR
         false},
    };
    for (const ScriptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFtpServer server([&c](FakeSession& s, int) { ServeUploads(s, c.replies); });
        FtpClient client;
        client.Settings().host = "127.0.0.1";
        client.Settings().port = server.port();
        client.Settings().user = "u";
        client.Settings().password = "p";
        client.Settings().idleTimeoutSeconds = 10;
        client.Settings().connectTimeoutSeconds = 5;
        client.Connect();
        EXPECT_TRUE(client.CommandsAhead());
        TempDir local{"zev-ahead-local"};
        const std::vector<UploadItem> items = {
            {local.WriteFile("a.xml", "alpha").string(), "A.SUB", "A.XML"},
            {local.WriteFile("b.xml", "beta!").string(), "B.SUB", "B.XML"},
        };
        const std::vector<UploadResult> results = SafeUploadBatch(client, items);
        std::vector<UploadOutcome> outcomes;
        for (const UploadResult& r : results)
            outcomes.push_back(r.outcome);
        EXPECT_EQ(outcomes, c.outcomes);
        EXPECT_EQ(results[0].step, c.firstStep);
        if (client.Connected())
            EXPECT_EQ(client.RetrieveCurrentDir(), "/");
        EXPECT_EQ(client.Connected(), c.connectedAfter);
        client.Disconnect();
        std::vector<std::string> commands = server.Commands();
        const auto login = std::find(commands.begin(), commands.end(), "NOOP");
        ASSERT_NE(login, commands.end());
        commands.erase(commands.begin(), login + 1);
        if (!commands.empty() && commands.back() == "QUIT")
            commands.pop_back();
        EXPECT_EQ(commands, c.commands);
    }
}

} // namespace
