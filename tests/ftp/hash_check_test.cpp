// Transfers checked against the server's own hash of the file: HASH and the X
// commands of proftpd, the HASH of the pyftpdlib server and its faults,
// servers without a hash, and the replies that must never count as a match.

#include "FtpChecks.h"
#include "FtpClient.h"
#include "Parsers.h"
#include "SafeUpload.h"
#include "TempDir.h"
#include "TestServers.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

using namespace zev::ftp;
using namespace zev::test;
namespace fs = std::filesystem;

namespace {

// Sends files to live test servers and fetches them back, then holds three hashes against each
// other: the client's own, the server's, and one computed here over the source data with one-shot
// calls. The two fixtures start a server on a temporary directory, fill in the client's settings
// and connect; the tests then go through Put, Get and CompareHash or through SafeUpload. A change
// of hash policy is followed by a new Connect, because the tests treat the choice of hash as
// belonging to a session. The server's record of commands is counted afterwards to show how often
// the client asked, so earlier steps of a test add to later counts.
std::string Hex(const std::string& data, const EVP_MD* method) {
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), value, &length, method, nullptr);
    std::ostringstream out;
    // Two digits per byte, high half first, so 0x0a gives "0a" and a SHA-256 value gives 64
    // digits. The digits are lower case, which matters because the results are compared as plain
    // strings.
    for (unsigned int i = 0; i < length; ++i)
        out << "0123456789abcdef"[value[i] >> 4] << "0123456789abcdef"[value[i] & 0xf];
    return out.str();
}

// Lines of a server's record that start with `prefix`.
long Lines(const std::string& record, std::string_view prefix) {
    // Splitting at line feeds also counts a last line that has none.
    std::istringstream in(record);
    long n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Lines of a server's record that are exactly `line`.
long Exactly(const std::string& record, std::string_view line) {
    // Whole-line equality tells a bare "XSHA256" from "XSHA256 A.BIN"; a prefix count would take
    // both.
    std::istringstream in(record);
    long n = 0;
    for (std::string l; std::getline(in, l);)
        n += l == line ? 1 : 0;
    return n;
}

// The same count for a record already split into lines, as the pyftpdlib server's Received gives
// it; proftpd's Log is one string.
long Lines(const std::vector<std::string>& received, std::string_view prefix) {
    return std::count_if(received.begin(), received.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

} // namespace

// --- the replies -------------------------------------------------------------

TEST(HashReplies, OnlyAWholeFileHashOfTheRightShapeParses) {
    const std::string sha256 = "bb7c43730b56f0c1a1ab26cd6b352207ff62a753af52a9f981f63ba92ee0bd27";
    std::string upper = sha256;
    // The same hash in capitals. Rows that use it still expect the lower-case form, so the parsers
    // must bring the digits to one case before a comparison can work.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    // `size` is the length of the file that the range in the reply has to cover from its first
    // byte; an empty `hash` means that the reply must be refused.
    struct Case {
        std::string text;
        std::string algorithm;
        std::int64_t size;
        std::optional<std::string> hash;
    };
    // For 1000 bytes both "0-1000" and "0-999" name the whole file, since the end may be written
    // as exclusive or inclusive. An end of 500 or 1001, or a start of 10, does not. Dropping the
    // first digit leaves 63, and adding a "g" restores the length but not the shape, so both are
    // refused.
    const Case cases[] = {
        // proftpd's two lines, and a one-line reply with a name holding spaces
        {"Computing SHA-256 digest\nSHA-256 0-1000 " + sha256 + " a.bin", "SHA-256", 1000, sha256},
        {"SHA-256 0-1000 " + upper + " nota fiscal.xml", "SHA-256", 1000, sha256},
        {"sha-256 0-999 " + sha256 + " a.bin", "SHA-256", 1000, sha256}, // inclusive end
        {"SHA-256 0-0 " + sha256 + " vazio", "SHA-256", 0, sha256},
        {"SHA-1 0-1000 " + sha256 + " a.bin", "SHA-256", 1000, std::nullopt},  // other algorithm
        {"SHA-256 0-500 " + sha256 + " a.bin", "SHA-256", 1000, std::nullopt}, // part of it
        {"SHA-256 10-1000 " + sha256 + " a.bin", "SHA-256", 1000, std::nullopt},
        {"SHA-256 0-1001 " + sha256 + " a.bin", "SHA-256", 1000, std::nullopt},
        {"SHA-256 0-1000 " + sha256.substr(1) + " a.bin", "SHA-256", 1000, std::nullopt},
        {"SHA-256 0-1000 " + sha256.substr(1) + "g a.bin", "SHA-256", 1000, std::nullopt},
        {"SHA-256 1000 " + sha256 + " a.bin", "SHA-256", 1000, std::nullopt},
        {"SHA-256 0- " + sha256, "SHA-256", 1000, std::nullopt},
        {"", "SHA-256", 1000, std::nullopt},
    };
    // 64 is the number of hex digits in a SHA-256 hash, two for each of its 32 bytes.
    for (const Case& c : cases)
        EXPECT_EQ(ParseHashReply(c.text, c.algorithm, c.size, 64), c.hash) << c.text;

    // These replies name neither algorithm nor range, so the parser has nothing to go by but a run
    // of digits of the right length.
    struct XCase {
        std::string text;
        std::optional<std::string> hash;
    };
    // 63 digits are too few and 65 too many: a longer run must not be cut down to a hash that
    // looks right. A line of text before the hash and a name after it are passed over.
    const XCase xcases[] = {
        {"Computing SHA256 digest\n" + upper, sha256}, {sha256 + " a.bin", sha256},
        {upper.substr(0, 63), std::nullopt},           {upper + "0", std::nullopt},
        {"Computing SHA256 digest", std::nullopt},     {"", std::nullopt},
    };
    for (const XCase& c : xcases)
        EXPECT_EQ(ParseXHashReply(c.text, 64), c.hash) << c.text;
}

// --- proftpd -------------------------------------------------------------------

class ProftpdHash : public ::testing::Test {
protected:
    void SetUp() override { ZEV_REQUIRE_PROFTPD(); }

    // The settings are filled in before Connect, which needs the address and login. A test that
    // calls this again gets a new root, server and session in the same client object.
    void Start(ProftpdOptions options = {}) {
        root_ = Proftpd::MakeRoot();
        server_ = std::make_unique<Proftpd>(root_->path(), options);
        ClientSettings& s = client_.Settings();
        s.host = Proftpd::host();
        s.port = server_->port();
        s.user = Proftpd::User();
        s.password = Proftpd::Password();
        s.hashCheck = HashPolicy::WhenOffered;
        client_.Connect();
    }

    // Sends `data` up as `name` and back down again; each way compared.
    void RoundTrip(const std::string& name, const std::string& data, HashAlgorithm expected,
                   const EVP_MD* method) {
        // Failures inside this helper would otherwise all point at the same lines; the trace says
        // which file was on its way.
        SCOPED_TRACE(name + ", " + std::to_string(data.size()) + " bytes");
        const fs::path up = local_.WriteFile(name, data);
        client_.Put(up.string(), name, /*append=*/true);
        // Asked straight after the transfer it judges, because `local` is the hash of the bytes
        // that transfer carried.
        std::optional<HashComparison> sent = client_.CompareHash(name);
        // The value is dereferenced below, so an empty result has to stop here. An ASSERT leaves
        // this helper alone: the calling test goes on with its next file.
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->algorithm, expected);
        // Checked against a hash computed apart from the client. Matches() alone compares the pair
        // the client reports and could not show that `local` belongs to this data.
        EXPECT_EQ(sent->local, Hex(data, method));
        EXPECT_TRUE(sent->Matches()) << sent->local << " " << sent->remote;

        // A name of its own, so the download cannot be mistaken for the source file that lies in
        // the same directory.
        const fs::path down = local_.path() / (name + ".down");
        client_.Get(name, down.string());
        std::optional<HashComparison> received = client_.CompareHash(name);
        ASSERT_TRUE(received);
        EXPECT_TRUE(received->Matches()) << received->local << " " << received->remote;
        EXPECT_EQ(ReadAll(down), data);
    }

    // Members are destroyed from the last to the first: the client goes before the server, and the
    // server before the directory it serves.
    TempDir local_{"zev-hash-local"};
    std::unique_ptr<TempDir> root_;
    std::unique_ptr<Proftpd> server_;
    FtpClient client_;
};

// Sizes around the engine's block (the hash runs a block behind the transfer).
TEST_F(ProftpdHash, HashChosenOnceBySha256ChecksEveryTransferBothWays) {
    Start();
    RoundTrip("VAZIO.TXT", "", HashAlgorithm::Sha256, EVP_sha256());
    RoundTrip("UM.TXT", "x", HashAlgorithm::Sha256, EVP_sha256());
    // 262,145 bytes is 256 KiB and one byte more; the next file is twelve times 256 KiB plus 17
    // bytes. Both end in a short piece.
    RoundTrip("BLOCO.BIN", Pattern(256 * 1024 + 1, 1), HashAlgorithm::Sha256, EVP_sha256());
    RoundTrip("GRANDE.BIN", Pattern(3 * 1024 * 1024 + 17, 2), HashAlgorithm::Sha256, EVP_sha256());
    const std::string log = server_->Log();
    // proftpd starts on SHA-1: the client picks SHA-256 once for the session.
    EXPECT_EQ(Lines(log, "OPTS HASH SHA-256"), 1) << log;
    // Four files, each compared after going up and after coming down, make eight. The "OPTS HASH"
    // line starts otherwise and is not among them.
    EXPECT_EQ(Lines(log, "HASH "), 8) << log;
    EXPECT_EQ(Lines(log, "XSHA"), 0) << log;
}

// With no feature list to read, the client has to find a command by trial, and keep what it found
// for the rest of the session.
TEST_F(ProftpdHash, WithoutFeatTheXCommandsAreFoundByTryingOncePerSession) {
    struct Case {
        std::string algorithms;
        HashAlgorithm expected;
        const EVP_MD* method;
        long probes; // X commands without a name: one per algorithm tried
    };
    // The expected counts follow the order SHA-256, SHA-1, MD5. A server with "crc32 md5" refuses
    // the first two and takes the third, hence 3 probes; with "crc32 sha1 md5" the second one is
    // taken, hence 2.
    const Case cases[] = {
        {"", HashAlgorithm::Sha256, EVP_sha256(), 1},
        {"crc32 sha1 md5", HashAlgorithm::Sha1, EVP_sha1(), 2},
        {"crc32 md5", HashAlgorithm::Md5, EVP_md5(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("algorithms: " + c.algorithms);
        // Ends the session with the previous round's server before Start replaces that server; the
        // first round has none to end.
        client_.Disconnect();
        Start({/*feat=*/false, c.algorithms});
        RoundTrip("A.BIN", Pattern(70000, 3), c.expected, c.method);
        // A second file in the same session: if the client searched again for each transfer, the
        // probe count below would be higher.
        RoundTrip("B.BIN", Pattern(10, 4), c.expected, c.method);
        const std::string log = server_->Log();
        // Summed over the three commands, since the row gives only the total. Requests that carry
        // a file name are not exact matches and stay out of it.
        long probes = 0;
        for (const char* command : {"XSHA256", "XSHA1", "XMD5"})
            probes += Exactly(log, command);
        EXPECT_EQ(probes, c.probes) << log;
        EXPECT_EQ(Lines(log, "HASH"), 0) << log;
    }
}

TEST_F(ProftpdHash, ServerWithoutOurAlgorithmsChecksNothingOrFailsWhenRequired) {
    Start({/*feat=*/true, "crc32"});
    const std::string data = Pattern(5000, 5);
    const fs::path up = local_.WriteFile("CRC.BIN", data);
    UploadResult r = SafeUpload(client_, {up.string(), "CRC.SUB", "CRC.BIN"});
    EXPECT_EQ(r.outcome, UploadOutcome::Sent);
    // Sent, but unchecked: the empty `hash` is how a caller can tell this from an upload whose
    // hash was compared.
    EXPECT_FALSE(r.hash);
    EXPECT_EQ(ReadAll(root_->path() / "CRC.BIN"), data);

    // The new policy is set first and the session opened again, so that the choice of hash is made
    // under it.
    client_.Settings().hashCheck = HashPolicy::Required;
    client_.Connect();
    r = SafeUpload(client_, {up.string(), "CRC2.SUB", "CRC2.BIN"});
    EXPECT_EQ(r.outcome, UploadOutcome::Failed);
    // Check comes before any byte is sent, which is why not even the temporary name may exist on
    // the server afterwards.
    EXPECT_EQ(r.step, UploadStep::Check);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind(), FtpError::Kind::NoHash);
    EXPECT_FALSE(fs::exists(root_->path() / "CRC2.SUB"));
    EXPECT_TRUE(client_.Connected()); // the session goes on
}

// --- pyftpdlib ---------------------------------------------------------------

class PyHash : public ::testing::Test {
protected:
    void Start(bool hash, HashPolicy policy) {
        PyFtpOptions options;
        options.hash = hash;
        server_ = std::make_unique<PyFtpServer>(root_.path(), options);
        ClientSettings& s = client_.Settings();
        s.host = PyFtpServer::host();
        s.port = server_->port();
        s.user = PyFtpServer::DefaultUser();
        s.password = PyFtpServer::DefaultPassword();
        s.hashCheck = policy;
        client_.Connect();
    }

    // Declared before the server so that the served directory outlives it.
    TempDir root_{"zev-hash-root"};
    TempDir local_{"zev-hash-local"};
    std::unique_ptr<PyFtpServer> server_;
    FtpClient client_;
};

// The bytes arrive whole and of the right size: only the hash tells what the
// server holds. A hash that differs fails the send before the rename, and one
// that cannot be read is no check at all, never a pass.
TEST_F(PyHash, WhatTheServersHashSaysDecidesTheUpload) {
    // `compared` is apart from `outcome`: an upload may be Sent with no comparison made, and the
    // result has to show that.
    struct Case {
        std::string fault;
        HashPolicy policy;
        UploadOutcome outcome;
        std::optional<FtpError::Kind> error;
        bool compared;
    };
    // "lie" fails under both policies, since a hash was read and it differs. "garble" and "part"
    // give nothing to compare, so the policy decides: WhenOffered lets the upload through,
    // Required ends it with NoHash.
    const Case cases[] = {
        {"off", HashPolicy::WhenOffered, UploadOutcome::Sent, std::nullopt, true},
        {"lie", HashPolicy::WhenOffered, UploadOutcome::Failed, FtpError::Kind::HashMismatch, true},
        {"lie", HashPolicy::Required, UploadOutcome::Failed, FtpError::Kind::HashMismatch, true},
        {"garble", HashPolicy::WhenOffered, UploadOutcome::Sent, std::nullopt, false},
        {"garble", HashPolicy::Required, UploadOutcome::Failed, FtpError::Kind::NoHash, false},
        {"part", HashPolicy::WhenOffered, UploadOutcome::Sent, std::nullopt, false},
        {"part", HashPolicy::Required, UploadOutcome::Failed, FtpError::Kind::NoHash, false},
    };
    Start(true, HashPolicy::WhenOffered);
    const std::string old = "the version on the server";
    int n = 0;
    // Counts the Connect made in Start.
    long sessions = 1;
    for (const Case& c : cases) {
        // The number goes up here and is used again for the temporary name, so a round works on a
        // pair such as NOTA1.XML and NOTA1.SUB that no other round touches.
        const std::string final = "NOTA" + std::to_string(++n) + ".XML";
        const std::string temp = "NOTA" + std::to_string(n) + ".SUB";
        SCOPED_TRACE(c.fault + " " + final);
        // Written straight into the served directory: a failed upload can then be seen to have
        // left the earlier file alone.
        root_.WriteFile(final, old);
        server_->HashFault(c.fault);
        // Connects again only when the policy differs from the round before. Down the table that
        // happens five times, which makes six sessions with the first.
        if (client_.Settings().hashCheck != c.policy) {
            client_.Settings().hashCheck = c.policy;
            client_.Connect();
            ++sessions;
        }
        const std::string data = Pattern(300000, n);
        const fs::path up = local_.WriteFile(final, data);
        const UploadResult r = SafeUpload(client_, {up.string(), temp, final});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.hash.has_value(), c.compared);
        if (c.error) {
            ASSERT_TRUE(r.error);
            EXPECT_EQ(r.error->kind(), *c.error) << r.error->what();
            // Verify lies after the transfer and before the rename, so unlike a failure at Check
            // the sent bytes are already on the server.
            EXPECT_EQ(r.step, UploadStep::Verify);
            // The old version stays; what was sent is left under the temporary name.
            EXPECT_EQ(ReadAll(root_.path() / final), old);
            EXPECT_EQ(ReadAll(root_.path() / temp), data);
        } else {
            // The message is evaluated only if the check fails, so the empty error is not
            // dereferenced on the good path.
            EXPECT_FALSE(r.error) << r.error->what();
            EXPECT_EQ(ReadAll(root_.path() / final), data);
        }
        // True for the two "lie" rows. The client's own hash must be right there, and the error
        // text must quote the server's differing one.
        if (c.compared && c.outcome == UploadOutcome::Failed) {
            EXPECT_EQ(r.hash->local, Hex(data, EVP_sha256()));
            EXPECT_NE(r.hash->remote, r.hash->local);
            EXPECT_NE(std::string(r.error->what()).find(r.hash->remote), std::string::npos);
        }
        EXPECT_TRUE(client_.Connected());
    }
    EXPECT_EQ(Lines(server_->Received(), "OPTS HASH SHA-256"), sessions);
}

TEST_F(PyHash, ALyingServerFailsTheDownloadsCheck) {
    Start(true, HashPolicy::WhenOffered);
    const std::string data = Pattern(600000, 9);
    root_.WriteFile("NOTA.XML", data);
    const fs::path down = local_.path() / "NOTA.XML.ZEV";
    // An honest comparison first, so that the later mismatch can come from nothing but the changed
    // server. Get itself does not fail on a wrong hash; the difference shows when CompareHash is
    // called.
    client_.Get("NOTA.XML", down.string());
    std::optional<HashComparison> c = client_.CompareHash("NOTA.XML");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->Matches());
    server_->HashFault("lie");
    client_.Get("NOTA.XML", down.string());
    c = client_.CompareHash("NOTA.XML");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->Matches());
    EXPECT_EQ(c->local, Hex(data, EVP_sha256()));
}

// A server that offers no hash: nothing changes unless the settings require
// one, and then nothing is sent or made at all.
TEST_F(PyHash, ServerWithoutHash) {
    Start(false, HashPolicy::WhenOffered);
    const std::string data = Pattern(1000, 1);
    const fs::path up = local_.WriteFile("A.TXT", data);
    UploadResult r = SafeUpload(client_, {up.string(), "A.SUB", "A.TXT"});
    EXPECT_EQ(r.outcome, UploadOutcome::Sent);
    EXPECT_FALSE(r.hash);
    client_.Get("A.TXT", (local_.path() / "B.TXT").string());
    EXPECT_FALSE(client_.CompareHash("A.TXT"));
    // A further transfer in the same session, to show that the search for a command is not
    // repeated.
    r = SafeUpload(client_, {up.string(), "C.SUB", "C.TXT"});
    EXPECT_EQ(r.outcome, UploadOutcome::Sent);
    // The X commands were tried once, for the whole session.
    const auto received = server_->Received();
    // Counted by prefix, so a try with a file name would show up as well.
    for (const char* command : {"XSHA256", "XSHA1", "XMD5"})
        EXPECT_EQ(Lines(received, command), 1) << command;

    client_.Settings().hashCheck = HashPolicy::Required;
    client_.Connect();
    r = SafeUpload(client_, {up.string(), "D.SUB", "D.TXT"});
    EXPECT_EQ(r.outcome, UploadOutcome::Failed);
    EXPECT_EQ(r.step, UploadStep::Check);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind(), FtpError::Kind::NoHash);
    EXPECT_FALSE(fs::exists(root_.path() / "D.SUB"));
    const fs::path down = local_.path() / "D.TXT";
    // Get must throw before it creates the local file or asks for the remote one. The single RETR
    // counted below is the download made earlier under WhenOffered.
    try {
        client_.Get("A.TXT", down.string());
        ADD_FAILURE() << "no hash, yet the download went on";
    } catch (const FtpError& e) {
        EXPECT_EQ(e.kind(), FtpError::Kind::NoHash);
    }
    EXPECT_FALSE(fs::exists(down));
    EXPECT_EQ(Lines(server_->Received(), "RETR"), 1);
    EXPECT_TRUE(client_.Connected());
}
