// The client against vsftpd: no MLSD, so every listing comes from LIST; with and
// without UTF8 in FEAT (names then travel in code page 1252).

#include "FtpChecks.h"
#include "FtpClient.h"
#include "TempDir.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;

namespace {

// Fixture whose server starts only when a test calls Start: SetUp just makes the root, so each
// test can first fill it with the files it wants served.
class VsftpdClient : public testing::Test {
protected:
    void SetUp() override {
        ZEV_REQUIRE_VSFTPD();
        root = Vsftpd::MakeRoot();
    }

    // The order matters: the root is handed to the account with the test's files already in it,
    // the port is known only once the server object exists, and Connect needs all four settings.
    void Start(VsftpdOptions options = {}) {
        Vsftpd::GiveToAccount(root->path());
        server = std::make_unique<Vsftpd>(root->path(), options);
        client.Settings().host = "127.0.0.1";
        client.Settings().port = server->port();
        client.Settings().user = Vsftpd::User();
        client.Settings().password = Vsftpd::Password();
        client.Connect();
    }

    // Members are destroyed in reverse order, so the client goes first, then the server, and the
    // root it serves last.
    std::unique_ptr<TempDir> root;
    TempDir local{"zev-ftp-local"};
    std::unique_ptr<Vsftpd> server;
    FtpClient client;
};

TEST_F(VsftpdClient, ListingFromListShowsEveryKindOfEntry) {
    WriteEveryKindOfEntry(*root);
    fs::create_symlink("Caixa.txt", root->path() / "atalho");
    Start();
    EXPECT_TRUE(client.Utf8Names());
    client.List();
    std::vector<ExpectedEntry> wanted = EveryKindOfEntry();
    // The link was made here and not by WriteEveryKindOfEntry, so its entry has to be added to the
    // expected list by hand.
    wanted.push_back({"atalho", ItemType::Other, -2});
    ExpectEntries(client.DirectoryListing(), wanted);
    EXPECT_EQ(client.Size("grande.bin"), kFiveGiB);
    EXPECT_EQ(client.Size("relatório de ação.pdf"), 2);
}

TEST_F(VsftpdClient, EveryOperationSucceedsAndFails) {
    root->WriteFile("a.txt", "abc");
    Start();
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
    client.MakeDir("NOVA");
    EXPECT_EQ(Failure([&] { client.MakeDir("NOVA"); }).code(), 550);
    client.ChangeDir("NOVA");
    EXPECT_EQ(client.RetrieveCurrentDir(), "/NOVA");
    EXPECT_EQ(Failure([&] { client.ChangeDir("missing"); }).code(), 550);
    // Going up from /NOVA lands on "/", which also shows that the refused ChangeDir left the
    // current directory alone.
    client.ChangeDirUp();
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
    client.Rename("NOVA", "VELHA");
    // NOVA became VELHA one line above, so the source of this rename no longer exists.
    EXPECT_EQ(Failure([&] { client.Rename("NOVA", "X"); }).code(), 550);
    client.RemoveDir("VELHA");
    EXPECT_EQ(Failure([&] { client.RemoveDir("VELHA"); }).code(), 550);
    EXPECT_FALSE(fs::exists(root->path() / "VELHA"));

    EXPECT_EQ(client.Size("a.txt"), 3);
    // A missing file is reported by Size as -1, not as an FtpError like the other failures here.
    EXPECT_EQ(client.Size("missing"), -1);
    const fs::path source = local.WriteFile("up.txt", "0123456789");
    client.Put(source.string(), "A.SUB", true);
    // With true the upload appends: two rounds of 10 bytes leave 20. With false, below, the file
    // is replaced and holds 10 again.
    client.Put(source.string(), "A.SUB", true);
    EXPECT_EQ(ReadAll(root->path() / "A.SUB"), "01234567890123456789");
    client.Put(source.string(), "A.SUB", false);
    EXPECT_EQ(ReadAll(root->path() / "A.SUB"), "0123456789");
    client.Get("a.txt", (local.path() / "a.txt").string());
    EXPECT_EQ(ReadAll(local.path() / "a.txt"), "abc");
    EXPECT_EQ(Failure([&] { client.Get("missing", (local.path() / "m").string()); }).code(), 550);
    client.Delete("A.SUB");
    EXPECT_EQ(Failure([&] { client.Delete("A.SUB"); }).code(), 550);
    client.Disconnect();
    EXPECT_FALSE(client.Connected());
}

// Without UTF8 in FEAT, names on the wire are code page 1252 while the API speaks
// UTF-8; a name the code page cannot spell is refused before anything is sent.
TEST_F(VsftpdClient, NamesTravelInCodePage1252WithoutUtf8) {
    root->WriteFile("a\xE7\xE3o.txt", "cp1252"); // "ação.txt" as 1252 bytes on disk
    Start({.utf8 = false});
    EXPECT_FALSE(client.Utf8Names());
    std::vector<ListEntry> handedOn;
    client.List([&](const ListEntry* first, std::size_t count) {
        // Pieces are appended as they arrive, so the comparison below also catches a lost,
        // repeated or reordered entry.
        handedOn.insert(handedOn.end(), first, first + count);
    });
    ASSERT_NE(FindEntry(client.DirectoryListing(), "ação.txt"), nullptr);
    EXPECT_EQ(handedOn, client.DirectoryListing()); // the pieces speak UTF-8 too
    EXPECT_EQ(client.Size("ação.txt"), 6);
    client.Get("ação.txt", (local.path() / "acao.txt").string());
    EXPECT_EQ(ReadAll(local.path() / "acao.txt"), "cp1252");
    client.MakeDir("São Paulo €");
    // Code page 1252 spells ã as the single byte E3 and € as 80, so the directory on disk must
    // carry exactly those bytes.
    EXPECT_TRUE(fs::is_directory(root->path() / "S\xE3o Paulo \x80"));
    EXPECT_EQ(Failure([&] { client.MakeDir("東京"); }).kind(), FtpError::Kind::InvalidName);
    EXPECT_TRUE(client.Connected());
}

} // namespace
