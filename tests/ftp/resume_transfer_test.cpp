// A transfer goes on where it stopped only when the bytes already there belong
// to the same file: the rule alone, then against pyftpdlib and vsftpd, with the
// connection cut by the server in the middle of a transfer.

#include "FtpClient.h"
#include "ResumeTransfer.h"
#include "TempDir.h"
#include "TestLink.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;
using Reason = FromStartReason;

namespace {

// The bytes depend only on position and seed, so a test can build the expected content again
// instead of keeping it. The i / 7 term keeps the sequence from repeating every 256 bytes. A seed
// adds the same amount to each byte: seed 3 adds 51, so it differs from seed 0 at every position.
std::string Pattern(std::size_t size, unsigned seed = 0) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7 + seed * 17) & 0xFF);
    return data;
}

TEST(PlanResume, GoesOnOnlyFromAPartialOfTheSameFile) {
    const FileStamp noted{1000, 20240305090700};
    struct Case {
        const char* what;
        // Bytes already there; -1 stands for no partial at all and leads to the same answer as an
        // empty one.
        std::int64_t partial;
        FileStamp now;
        bool resumeOffered;
        ResumePlan plan;
    };
    // Each row departs from the first in one input, so the reason it expects can come only from
    // that input. A partial of 1000 bytes for a file of 1000 is still accepted; one of 1200 is
    // past the end and counts as a differing tail.
    const Case cases[] = {
        {"same file", 600, noted, true, {600, Reason::None}},
        {"partial is the whole file", 1000, noted, true, {1000, Reason::None}},
        {"no partial", -1, noted, true, {0, Reason::NoPartial}},
        {"empty partial", 0, noted, true, {0, Reason::NoPartial}},
        {"no REST STREAM", 600, noted, false, {0, Reason::NoResume}},
        {"other size", 600, {1001, 20240305090700}, true, {0, Reason::FileChanged}},
        {"other time", 600, {1000, 20240305090701}, true, {0, Reason::FileChanged}},
        {"time no longer given", 600, {1000, std::nullopt}, true, {0, Reason::FileChanged}},
        {"partial longer than the file", 1200, noted, true, {0, Reason::TailDiffers}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlanResume(c.partial, noted, c.now, c.resumeOffered), c.plan);
    }
    // A server without MDTM: the size alone is compared.
    EXPECT_EQ(PlanResume(600, {1000, std::nullopt}, {1000, std::nullopt}, true),
              (ResumePlan{600, Reason::None}));
    // A size never learnt proves nothing.
    EXPECT_EQ(PlanResume(600, {-1, std::nullopt}, {-1, std::nullopt}, true),
              (ResumePlan{0, Reason::FileChanged}));
}

// Every byte the client received or sent, over any number of transfers.
struct BytesMoved {
    // Bytes of transfers already closed; the one still running is held in current until it is
    // closed.
    std::int64_t done = 0;
    std::int64_t current = 0;
    // Takes the running count of a transfer, not an increment. A count that falls means another
    // transfer has begun, so the former one is added to done first. Counts of 100, 300 and 50
    // leave done at 300 and current at 50, a total of 350.
    void Count(std::int64_t running) {
        if (running < current)
            done += current;
        current = running;
    }
    // Closes the running transfer where the caller knows it has ended. Without it, a transfer cut
    // at 300 and followed by one whose first count is 400 would look like a single transfer, and
    // the 300 would be lost. A second call in a row adds nothing.
    void Next() {
        done += current;
        current = 0;
    }
    std::int64_t Total() const { return done + current; }
};

class ResumeAgainst : public testing::Test {
protected:
    // Also used to connect again after a cut. Closing the count here puts the bytes of the broken
    // transfer into done before the next one reports its own.
    void Connect() {
        client.Connect();
        moved.Next();
    }

    void Watch() {
        // Both directions are counted, since the mode is ignored. The callback holds this fixture
        // and is set once; the tests that connect again rely on it staying in place.
        client.OnWork = [this](WorkMode, std::int64_t n) { moved.Count(n); };
    }

    TempDir local{"zev-resume-local"};
    FtpClient client;
    BytesMoved moved;
};

class ResumePyFtpd : public ResumeAgainst {
protected:
    // Starts the server first, because its port is known only then, and fills in the settings
    // before connecting. Only these four settings are written, so a test can set others, such as
    // hashCheck, before calling it.
    void Start(PyFtpOptions options = {}) {
        server = std::make_unique<PyFtpServer>(root.path(), std::move(options));
        client.Settings().host = "127.0.0.1";
        client.Settings().port = server->port();
        client.Settings().user = PyFtpServer::DefaultUser();
        client.Settings().password = PyFtpServer::DefaultPassword();
        Watch();
        Connect();
    }

    TempDir root{"zev-resume-root"};
    // Declared after root so that it is destroyed first: the server is gone before the directory
    // it serves is removed.
    std::unique_ptr<PyFtpServer> server;
};

TEST_F(ResumePyFtpd, OffersRestAndTheTimeOfAFile) {
    root.WriteFile("a.bin", "abc");
    // Set well into the past so that the later change to the present surely gives another time,
    // even if the server tells time in whole seconds only.
    fs::last_write_time(root.path() / "a.bin",
                        fs::file_time_type::clock::now() - std::chrono::hours(30));
    Start();
    EXPECT_TRUE(client.ResumeOffered());
    const FileStamp before = RemoteStamp(client, "a.bin");
    EXPECT_EQ(before.size, 3);
    ASSERT_TRUE(before.time.has_value());
    fs::last_write_time(root.path() / "a.bin", fs::file_time_type::clock::now());
    EXPECT_NE(RemoteStamp(client, "a.bin").time, before.time);
    // A file that is not there gives an empty stamp, not an exception.
    EXPECT_EQ(RemoteStamp(client, "missing"), FileStamp{});
}

// What the partial holds, what happens to the remote file and the partial
// after the partial began, and where the download must start.
TEST_F(ResumePyFtpd, DownloadGoesOnOnlyWhenTheBytesBeforeTheCutAgree) {
    constexpr std::size_t kSize = 700 << 10;
    constexpr std::size_t kCut = 300 << 10;
    struct Case {
        const char* what;
        // May be empty, for rows where nothing happens to either file; the loop tests it before
        // calling.
        std::function<void(const fs::path& remote, const fs::path& partial)> change;
        bool denyRest;
        ResumePlan plan;
    };
    const Case cases[] = {
        {"nothing changed", {}, false, {kCut, Reason::None}},
        {"remote replaced by another of the same size",
         [](const fs::path& remote, const fs::path&) {
             // Read before the file is rewritten, since writing sets a new time. Five seconds are
             // added to it, so the time differs while the size stays the same.
             const auto time = fs::last_write_time(remote);
             std::ofstream(remote, std::ios::binary) << Pattern(kSize, 2);
             fs::last_write_time(remote, time + std::chrono::seconds(5));
         },
         false,
         {0, Reason::FileChanged}},
        {"same size and time, other bytes before the cut",
         [](const fs::path& remote, const fs::path&) {
             const auto time = fs::last_write_time(remote);
             std::ofstream(remote, std::ios::binary) << Pattern(kSize, 3);
             // With the old time put back, size and time both match the noted stamp. Only
             // comparing the bytes before the cut can tell the files apart.
             fs::last_write_time(remote, time);
         },
         false,
         {0, Reason::TailDiffers}},
        {"partial's tail altered on disk",
         [](const fs::path&, const fs::path& partial) {
             // Opened for reading and writing so that the partial is not truncated. Its length
             // stays at 307200 and one byte, ten before the end, turns from 0x4E into 0x7F.
             std::fstream f(partial, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(kCut - 10);
             f.put('\x7F');
         },
         false,
         {0, Reason::TailDiffers}},
        {"partial gone",
         [](const fs::path&, const fs::path& partial) { fs::remove(partial); },
         false,
         {0, Reason::NoPartial}},
        {"server refuses REST", {}, true, {0, Reason::RestRefused}},
    };
    root.WriteFile("arquivo.bin", Pattern(kSize));
    Start();
    const fs::path remote = root.path() / "arquivo.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written afresh for each row: an earlier row may have replaced the remote
        // file, and its download has completed the partial.
        std::ofstream(remote, std::ios::binary) << Pattern(kSize);
        const fs::path partial = local.WriteFile("ARQUIVO.BIN.ZEV", Pattern(kSize).substr(0, kCut));
        // Noted before the change is made, as it would be when the partial began; the stamp passed
        // as the current one below is read after it.
        const FileStamp noted = RemoteStamp(client, "arquivo.bin");
        if (c.change)
            c.change(remote, partial);
        if (c.denyRest)
            server->Deny("REST");
        // Starts the count from zero, so the total checked below belongs to this row alone.
        moved = {};
        std::int64_t startedAt = -1;
        const ResumePlan plan = ContinueDownload(client, "arquivo.bin", partial.string(), noted,
                                                 RemoteStamp(client, "arquivo.bin"),
                                                 [&](std::int64_t at) { startedAt = at; });
        // Done for every row, so that a refusal never reaches the next one.
        server->Allow("REST");
        EXPECT_EQ(plan, c.plan);
        // Compared with the remote file as it is now, which may be the replacement. A plain truth
        // check keeps 700 KiB of binary data out of a failure message.
        EXPECT_TRUE(ReadAll(partial) == ReadAll(remote)) << "not the remote file";
        if (plan.reason == Reason::None) {
            // The plan names the cut, but the transfer starts kResumeOverlap bytes earlier, to
            // fetch the partial's tail again and compare it. The bytes moved are therefore 716800
            // - 307200 = 409600 plus that overlap.
            EXPECT_EQ(startedAt, static_cast<std::int64_t>(kCut - kResumeOverlap));
            EXPECT_EQ(moved.Total(), static_cast<std::int64_t>(kSize - kCut + kResumeOverlap));
        } else {
            EXPECT_EQ(startedAt, 0);
        }
        // The session is in step for what follows.
        EXPECT_EQ(client.Size("arquivo.bin"), static_cast<std::int64_t>(kSize));
    }
}

TEST_F(ResumePyFtpd, DownloadCutSeveralTimesArrivesWholeWithLittleResent) {
    constexpr std::int64_t kSize = 4 << 20;
    constexpr std::int64_t kCutEvery = 700 << 10;
    root.WriteFile("grande.bin", Pattern(kSize));
    // The server drops the connection after 700 KiB, so 4096 KiB need at least five cuts: five
    // spans carry only 3500 KiB, even with nothing sent twice.
    Start({.dieAfterBytes = kCutEvery});
    const std::string partial = (local.path() / "GRANDE.BIN.ZEV").string();
    // Taken once, before the first byte, and kept through all the cuts; each later attempt
    // compares it with a fresh stamp.
    const FileStamp noted = RemoteStamp(client, "grande.bin");
    int cuts = 0;
    try {
        client.Get("grande.bin", partial, noted.size);
    } catch (const FtpError& e) {
        // Only a lost connection counts as a cut. Any other error ends the test, so a refusal by
        // the server cannot pass for one.
        ASSERT_EQ(e.kind(), FtpError::Kind::Connection) << e.what();
        ++cuts;
    }
    // The limit of 20 ends the test if the transfer stops making progress, where it would
    // otherwise go round for ever.
    for (bool whole = false; !whole && cuts < 20;) {
        Connect();
        try {
            EXPECT_EQ(ContinueDownload(client, "grande.bin", partial, noted,
                                       RemoteStamp(client, "grande.bin"))
                          .reason,
                      Reason::None);
            whole = true;
        } catch (const FtpError& e) {
            ASSERT_EQ(e.kind(), FtpError::Kind::Connection) << e.what();
            ++cuts;
        }
    }
    EXPECT_GE(cuts, 5);
    EXPECT_TRUE(ReadAll(partial) == Pattern(kSize));
    // Each cut may cost one overlap at most. Starting again from zero even once would go past this
    // bound.
    EXPECT_LE(moved.Total(), kSize + cuts * static_cast<std::int64_t>(kResumeOverlap));
}

TEST_F(ResumePyFtpd, UploadGoesOnOnlyWhenTheFragmentEndsAsTheLocalFile) {
    constexpr std::size_t kSize = 500 << 10;
    constexpr std::size_t kCut = 200 << 10;
    const fs::path source = local.WriteFile("dados.bin", Pattern(kSize));
    Start();
    struct Case {
        const char* what;
        std::function<void(const fs::path& fragment)> change;
        bool denyRest;
        ResumePlan plan;
    };
    const Case cases[] = {
        {"nothing changed", {}, false, {kCut, Reason::None}},
        {"local file written since",
         [&](const fs::path&) {
             // Only the time of the local file moves, not its bytes. The next row notes the stamp
             // again, so the shift does not carry over.
             fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(3));
         },
         false,
         {0, Reason::FileChanged}},
        {"fragment altered",
         [](const fs::path& fragment) {
             // The last byte of the fragment turns from 0xC6 into 0x01 while its length stays the
             // same, so the size cannot give the change away.
             std::fstream f(fragment, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(kCut - 1);
             f.put('\x01');
         },
         false,
         {0, Reason::TailDiffers}},
        {"fragment longer than the file",
         [](const fs::path& fragment) {
             // Appends 500 KiB to the 200 KiB already there, which makes the fragment 700 KiB
             // against a local file of 500 KiB.
             std::ofstream(fragment, std::ios::binary | std::ios::app) << Pattern(kSize);
         },
         false,
         {0, Reason::TailDiffers}},
        {"no fragment",
         [](const fs::path& fragment) { fs::remove(fragment); },
         false,
         {0, Reason::NoPartial}},
        {"server refuses REST", {}, true, {0, Reason::RestRefused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path fragment = root.WriteFile("DADOS.SUB", Pattern(kSize).substr(0, kCut));
        const FileStamp noted = LocalStamp(source.string());
        if (c.change)
            c.change(fragment);
        // Read after the change and before the call, to show below whether the call itself touched
        // the fragment.
        const std::string left = ReadAll(fragment);
        if (c.denyRest)
            server->Deny("REST");
        const ResumePlan plan = ContinueUpload(client, source.string(), "DADOS.SUB", noted);
        server->Allow("REST");
        EXPECT_EQ(plan, c.plan);
        // Unlike a download, which fetches the whole file from zero when it cannot go on, an
        // upload that is refused returns its reason and leaves the fragment as it was.
        if (plan.reason == Reason::None)
            EXPECT_TRUE(ReadAll(fragment) == Pattern(kSize)) << "not the local file";
        else
            EXPECT_TRUE(ReadAll(fragment) == left) << "the fragment was touched";
        EXPECT_EQ(client.RetrieveCurrentDir(), "/"); // the session is in step
    }
}

// A transfer that goes on where it stopped is compared whole with the server's
// hash, not only the bytes its last part moved.
TEST_F(ResumePyFtpd, ResumedTransfersAreComparedWholeWithTheServersHash) {
    constexpr std::int64_t kSize = 500 << 10;
    constexpr std::int64_t kCut = 200 << 10;
    root.WriteFile("baixa.bin", Pattern(kSize));
    // Another seed than the download's, so the two files have the same size but different hashes,
    // and one cannot be taken for the other.
    const fs::path source = local.WriteFile("sobe.bin", Pattern(kSize, 1));
    // Must come before Start, which connects with the settings as they stand.
    client.Settings().hashCheck = HashPolicy::WhenOffered;
    Start({.hash = true});

    const FileStamp noted = RemoteStamp(client, "baixa.bin");
    const fs::path partial = local.WriteFile("BAIXA.BIN.ZEV", Pattern(kSize).substr(0, kCut));
    EXPECT_EQ(ContinueDownload(client, "baixa.bin", partial.string(), noted,
                               RemoteStamp(client, "baixa.bin")),
              (ResumePlan{kCut, Reason::None}));
    // No local path is given, so the local hash comes from what the client kept of the transfer
    // just made; the call has to follow that transfer. A hash over only the bytes after the cut
    // would not match the server's hash of the whole file.
    const std::optional<HashComparison> received = client.CompareHash("baixa.bin");
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(received->Matches()) << received->local << " / " << received->remote;

    root.WriteFile("SOBE.SUB", Pattern(kSize, 1).substr(0, kCut));
    EXPECT_EQ(ContinueUpload(client, source.string(), "SOBE.SUB", LocalStamp(source.string())),
              (ResumePlan{kCut, Reason::None}));
    const std::optional<HashComparison> sent = client.CompareHash("SOBE.SUB");
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(sent->Matches()) << sent->local << " / " << sent->remote;
}

TEST_F(ResumePyFtpd, UploadCutSeveralTimesArrivesWhole) {
    constexpr std::int64_t kSize = 3 << 20;
    const fs::path source = local.WriteFile("grande.bin", Pattern(kSize));
    // 3072 KiB at 600 KiB a connection fill five whole spans; the check at the end asks for four
    // cuts, one fewer.
    Start({.dieAfterBytes = 600 << 10});
    // Noted before the first Put and never renewed, so every continuation is judged against the
    // file as it was at the start.
    const FileStamp noted = LocalStamp(source.string());
    int cuts = 0;
    try {
        client.Put(source.string(), "GRANDE.SUB", true);
    } catch (const FtpError& e) {
        ASSERT_EQ(e.kind(), FtpError::Kind::Connection) << e.what();
        ++cuts;
    }
    for (bool whole = false; !whole && cuts < 20;) {
        Connect();
        try {
            EXPECT_EQ(ContinueUpload(client, source.string(), "GRANDE.SUB", noted).reason,
                      Reason::None);
            whole = true;
        } catch (const FtpError& e) {
            ASSERT_EQ(e.kind(), FtpError::Kind::Connection) << e.what();
            ++cuts;
        }
    }
    EXPECT_GE(cuts, 4);
    EXPECT_TRUE(ReadAll(root.path() / "GRANDE.SUB") == Pattern(kSize));
}

class ResumeVsftpd : public ResumeAgainst {
protected:
    void SetUp() override {
        ZEV_REQUIRE_VSFTPD();
        // Made here and not in Start, because a test writes its files into root before the server
        // runs. Root is a pointer so that it can be made after the check for vsftpd.
        root = Vsftpd::MakeRoot();
    }

    // Call it after writing the files the server is to serve: the directory is handed to the
    // account here, before the server starts on it.
    void Start() {
        Vsftpd::GiveToAccount(root->path());
        server = std::make_unique<Vsftpd>(root->path());
        client.Settings().host = "127.0.0.1";
        client.Settings().port = server->port();
        client.Settings().user = Vsftpd::User();
        client.Settings().password = Vsftpd::Password();
        Watch();
        Connect();
    }

    std::unique_ptr<TempDir> root;
    std::unique_ptr<Vsftpd> server;
};

// vsftpd answers ABOR only once the broken transfer has failed: the session
// stays in step either way.
TEST_F(ResumeVsftpd, DownloadAndUploadGoOnOrStartAgain) {
    constexpr std::size_t kSize = 2 << 20;
    constexpr std::size_t kCut = 900 << 10;
    root->WriteFile("arquivo.bin", Pattern(kSize));
    const fs::path source = local.WriteFile("dados.bin", Pattern(kSize, 5));
    root->WriteFile("DADOS.SUB", Pattern(kSize, 5).substr(0, kCut));
    Start();
    ASSERT_TRUE(client.ResumeOffered());
    const FileStamp noted = RemoteStamp(client, "arquivo.bin");
    ASSERT_TRUE(noted.time.has_value());

    const fs::path partial = local.WriteFile("A.ZEV", Pattern(kSize).substr(0, kCut));
    // The same stamp is passed as noted and as current, so size and time agree and the decision
    // rests on the tail alone.
    EXPECT_EQ(ContinueDownload(client, "arquivo.bin", partial.string(), noted, noted),
              (ResumePlan{kCut, Reason::None}));
    EXPECT_TRUE(ReadAll(partial) == Pattern(kSize));

    // Overwrites the finished partial with bytes that are each 17 off, cut at the same length. The
    // stamps still agree, so only reading the tail can refuse it, and the download then replaces
    // the whole file.
    local.WriteFile("A.ZEV", Pattern(kSize, 1).substr(0, kCut));
    EXPECT_EQ(ContinueDownload(client, "arquivo.bin", partial.string(), noted, noted),
              (ResumePlan{0, Reason::TailDiffers}));
    EXPECT_TRUE(ReadAll(partial) == Pattern(kSize));

    // The fragment's tail is read with a transfer broken off in its middle.
    EXPECT_EQ(ContinueUpload(client, source.string(), "DADOS.SUB", LocalStamp(source.string())),
              (ResumePlan{kCut, Reason::None}));
    EXPECT_TRUE(ReadAll(root->path() / "DADOS.SUB") == Pattern(kSize, 5));
    EXPECT_EQ(client.Size("arquivo.bin"), static_cast<std::int64_t>(kSize));
}

// Through a line that drops: a 50 MiB file cut five times, each way, against
// both servers, arrives byte for byte with at most a tenth more carried.
struct LineCase {
    bool vsftpd;
    bool upload;
};

class ResumeThroughCuts : public testing::TestWithParam<LineCase> {};

TEST_P(ResumeThroughCuts, ArrivesWholeWithLittleCarriedTwice) {
    const LineCase c = GetParam();
    if (c.vsftpd)
        ZEV_REQUIRE_VSFTPD();
    constexpr std::int64_t kSize = 50 << 20;
    constexpr int kCuts = 5;
    std::string content(kSize, '\0');
    // The fixed seed gives the same content in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& b : content)
        b = static_cast<char>(random() & 0xff);

    TempDir local("zev-resume-local");
    // Declared before the servers and the client, so it outlives them: destruction runs the other
    // way, client first.
    TestLink link;
    std::unique_ptr<TempDir> root;
    std::unique_ptr<PyFtpServer> pyftpd;
    std::unique_ptr<Vsftpd> vsftpd;
    FtpClient client;
    if (c.vsftpd) {
        root = Vsftpd::MakeRoot();
        if (!c.upload)
            root->WriteFile("grande.bin", content);
        Vsftpd::GiveToAccount(root->path());
        // The server is started with options adapted to the link, and its port is known only
        // afterwards, so the link is told where to forward in a second step.
        vsftpd = std::make_unique<Vsftpd>(root->path(), link.Behind(VsftpdOptions{}));
        link.ForwardTo(vsftpd->port());
        client.Settings().user = Vsftpd::User();
        client.Settings().password = Vsftpd::Password();
    } else {
        root = std::make_unique<TempDir>("zev-resume-root");
        if (!c.upload)
            root->WriteFile("grande.bin", content);
        pyftpd = std::make_unique<PyFtpServer>(root->path(), link.Behind(PyFtpOptions{}));
        link.ForwardTo(pyftpd->port());
        client.Settings().user = PyFtpServer::DefaultUser();
        client.Settings().password = PyFtpServer::DefaultPassword();
    }
    // The client is given the address of the link, not of the server, so that its traffic can be
    // counted and cut.
    client.Settings().host = TestLink::host();
    client.Settings().port = link.port();
    client.Settings().connectTimeoutSeconds = 10;

    // For a download this is an empty file, there only so that the stamp below has something to
    // read.
    const fs::path source = local.WriteFile("grande.bin", c.upload ? content : std::string());
    const std::string partial = (local.path() / "GRANDE.BIN.ZEV").string();
    const FileStamp localNoted = LocalStamp(source.string());
    FileStamp remoteNoted;
    int cuts = 0;
    // The first attempt is a plain Get or Put; the later ones must go on from what is there, and
    // any reason to start again fails the test. Captures by reference, so it sees remoteNoted
    // although that is filled in later.
    auto transfer = [&](bool first) {
        if (c.upload) {
            if (first)
                client.Put(source.string(), "GRANDE.SUB", true);
            else
                EXPECT_EQ(ContinueUpload(client, source.string(), "GRANDE.SUB", localNoted).reason,
                          Reason::None);
        } else {
            if (first)
                client.Get("grande.bin", partial, remoteNoted.size);
            else
                EXPECT_EQ(ContinueDownload(client, "grande.bin", partial, remoteNoted,
                                           RemoteStamp(client, "grande.bin"))
                              .reason,
                          Reason::None);
        }
    };
    client.Connect();
    if (!c.upload)
        remoteNoted = RemoteStamp(client, "grande.bin");
    // Leaves out whatever was carried before the first transfer.
    link.ResetCounts();
    // Five cuts allow six attempts. An unexpected sixth cut also ends the loop, and the check on
    // the count then fails. The first attempt uses the connection made above.
    for (bool first = true, whole = false; !whole && cuts <= kCuts; first = false) {
        if (!first)
            client.Connect();
        // Set anew for each attempt but the last. A sixth of the file is 8738133 bytes, so five
        // such spans leave at least 8738135 for the final attempt, which runs uncut.
        if (cuts < kCuts)
            link.CutAfter(kSize / (kCuts + 1));
        try {
            transfer(first);
            whole = true;
        } catch (const FtpError& e) {
            ASSERT_EQ(e.kind(), FtpError::Kind::Connection) << e.what();
            ++cuts;
        }
    }
    EXPECT_EQ(cuts, kCuts);
    const fs::path arrived = c.upload ? root->path() / "GRANDE.SUB" : fs::path(partial);
    EXPECT_TRUE(ReadAll(arrived) == content) << "the file differs";
    const TestLinkCounts counts = link.Counts();
    // Both directions are added because an upload also reads back the tail of the fragment. The
    // allowance is 5242880 bytes over five cuts, 1 MiB for each.
    EXPECT_LE(counts.dataBytesDown + counts.dataBytesUp, kSize + kSize / 10);
    std::printf("%s %s, %d cuts: %.1f%% of the file's bytes carried\n",
                c.vsftpd ? "vsftpd" : "pyftpdlib", c.upload ? "upload" : "download", cuts,
                100.0 * static_cast<double>(counts.dataBytesDown + counts.dataBytesUp) /
                    static_cast<double>(kSize));
}

// All four pairs of server and direction.
INSTANTIATE_TEST_SUITE_P(Lines, ResumeThroughCuts,
                         testing::Values(LineCase{false, false}, LineCase{false, true},
                                         LineCase{true, false}, LineCase{true, true}),
                         [](const testing::TestParamInfo<LineCase>& i) {
                             // Builds names such as PyFtpdDownload and VsftpdUpload. They must
                             // differ from one another and hold only letters, digits or
                             // underscores, or GoogleTest rejects them.
                             return std::string(i.param.vsftpd ? "Vsftpd" : "PyFtpd") +
                                    (i.param.upload ? "Upload" : "Download");
                         });

} // namespace
