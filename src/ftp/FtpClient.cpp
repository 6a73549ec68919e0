#include "FtpClient.h"

#include "ControlConnection.h"
#include "Digest.h"
#include "HostLookup.h"
#include "LocalFile.h"
#include "NameCodec.h"
#include "Parsers.h"
#include "Reactor.h"
#include "SpliceReceiver.h"
#include "TlsSupport.h"
#include "WorkMeter.h"

#include <asio/ip/tcp.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace zev::ftp {
namespace {

using Kind = FtpError::Kind;

// One block of a transfer, read or written with one system call: few calls per
// gigabyte, flat memory whatever the file size, and a disk write short enough not
// to hold the network back (measured: 256 KiB beat 64 KiB and 1 MiB).
constexpr std::size_t kBlockSize = 256 << 10;
// A TLS download goes to the file in smaller pieces, each written while it is
// still in the processor's cache from its decryption: with whole blocks the
// kernel spent about twice as long copying them into the file (measured: 64 KiB
// beat 256 KiB and 128 KiB, and 32 KiB gained nothing more).
constexpr std::size_t kDecryptedPiece = 64 << 10;
// What an upload sends before the server has taken its command: far less than
// the send buffer of a data connection (Channel::TuneForSending), so the write
// never waits on a server that does not read.
constexpr std::size_t kFirstPiece = 64 << 10;
// How long Disconnect waits for the answer to QUIT, and how long a failed
// transfer waits for the server's final reply before giving up the session.
constexpr auto kQuitWait = std::chrono::seconds(3);
constexpr auto kResyncWait = std::chrono::seconds(5);
// How long the reply to a command sent ahead of the reply before it is looked
// for, once that one came, before the server is taken for one that passes such
// commands over: it answers at once where it takes them.
constexpr auto kAheadWait = std::chrono::seconds(1);

bool OneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

[[noreturn]] void Refused(const Reply& reply) {
    throw FtpError(Kind::Reply, reply.text, reply.code);
}

void Expect(const Reply& reply, std::initializer_list<int> codes) {
    if (!OneOf(reply.code, codes))
        Refused(reply);
}

bool SessionSurvives(Kind kind) {
    return kind == Kind::Reply || kind == Kind::InvalidName || kind == Kind::LocalFile ||
           kind == Kind::NoHash;
}

bool HasFeature(const std::vector<std::string>& features, std::string_view name) {
    return std::find(features.begin(), features.end(), name) != features.end();
}

// Maps in the memory of `count` entries from `first` with one system call, where
// writing them would take a page fault every 4 KiB: on a virtual machine those
// faults cost more than parsing the lines (100,000 entries fill about 7 MB).
void Prefault([[maybe_unused]] ListEntry* first, [[maybe_unused]] std::size_t count) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(first) + kPage - 1) & ~(kPage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(first + count) & ~(kPage - 1);
    if (end > begin) // older kernels refuse it: the faults happen as before
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

// A large page, and the most the allocator puts around a large block (such a
// block is a mapping of its own, with the allocator's header at its start).
constexpr std::size_t kLargePage = 2 << 20;
constexpr std::size_t kAllocatorMargin = 128;

// `count` entries or a few more: a large buffer is made to fill whole 2 MiB
// pages, allocator header included, so that the kernel can place it on a 2 MiB
// boundary and every page of it can be a large one.
std::size_t LargeCapacity(std::size_t count) {
    const std::size_t bytes = count * sizeof(ListEntry) + kAllocatorMargin / 2;
    if (bytes < kLargePage)
        return count;
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    return (rounded - kAllocatorMargin / 2) / sizeof(ListEntry);
}

// Asks for the block of `bytes` at `first` in 2 MiB pages where the system gives
// them on request: a page fault, and the kernel's clearing of a fresh page, cost
// about the same for 2 MiB as for 4 KiB, and on a virtual machine each costs tens
// of microseconds (measured: 12 MB of fresh 4 KiB pages took 80-100 ms, in 2 MiB
// pages 1-5 ms). Only 2 MiB ranges of the block's own mapping are named: a
// boundary within the allocator's margin before or after the block is where the
// mapping starts or ends, both being page-aligned.
void AdviseLargePages([[maybe_unused]] const void* first, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto start = reinterpret_cast<std::uintptr_t>(first);
    auto begin = start & ~std::uintptr_t{kLargePage - 1};
    if (start - begin > kAllocatorMargin)
        begin += kLargePage;
    const auto end = (start + bytes + kAllocatorMargin) & ~std::uintptr_t{kLargePage - 1};
    if (end > begin) // refused where large pages are off: 4 KiB pages as before
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Room for `more` entries at the end of `entries`, in memory already mapped in.
// Grows eightfold rather than twofold: the part of the capacity not needed yet is
// address space only, never written and not resident, while every move to a new
// buffer writes memory that is new to the process, which costs most on a virtual
// machine. A 100,000-entry listing moves about 30,000 entries instead of 100,000.
void MakeRoom(std::vector<ListEntry>& entries, std::size_t more) {
    constexpr std::size_t kGrowth = 8;
    const std::size_t needed = entries.size() + more;
    if (needed <= entries.capacity()) {
        Prefault(entries.data() + entries.size(), more);
        return;
    }
    std::vector<ListEntry> bigger;
    bigger.reserve(LargeCapacity(std::max(needed, kGrowth * entries.capacity())));
    AdviseLargePages(bigger.data(), bigger.capacity() * sizeof(ListEntry));
    Prefault(bigger.data(), needed);
    std::move(entries.begin(), entries.end(), std::back_inserter(bigger));
    entries.swap(bigger);
}

// What a listing may take before the server is taken for broken or hostile: a
// line is a name and a few fields, so the reply reader's bound on a line is
// plenty; the whole is about two million entries.
constexpr std::size_t kMaxListingLine = ReplyReader::kMaxLine;
constexpr std::uint64_t kMaxListingBytes = std::uint64_t{128} << 20;

void CheckListingLine(std::size_t length) {
    if (length > kMaxListingLine)
        throw FtpError(Kind::Protocol,
                       "listing line longer than " + std::to_string(kMaxListingLine) + " bytes");
}

// The lines of `text`, which ends with a whole line; each is checked against the bound.
std::size_t LineCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t start = 0; start < text.size(); ++count) {
        const std::size_t end = text.find('\n', start);
        CheckListingLine(end - start);
        start = end + 1;
    }
    return count;
}

constexpr HashAlgorithm kHashPreference[] = {HashAlgorithm::Sha256, HashAlgorithm::Sha1,
                                             HashAlgorithm::Md5};

// The older commands that hash a whole file, one per algorithm.
const char* HashCommand(HashAlgorithm algorithm) {
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return "XSHA256";
    case HashAlgorithm::Sha1:
        return "XSHA1";
    case HashAlgorithm::Md5:
        return "XMD5";
    }
    return "";
}

std::size_t HexLength(HashAlgorithm algorithm) {
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return 64;
    case HashAlgorithm::Sha1:
        return 40;
    case HashAlgorithm::Md5:
        return 32;
    }
    return 0;
}

[[noreturn]] void NoHash(const std::string& why, int code = 0) {
    throw FtpError(Kind::NoHash, why, code);
}

} // namespace

struct FtpClient::Impl {
    ClientSettings settings;
    ClientSettings active; // the settings of the current session
    Reactor reactor;
    std::unique_ptr<asio::ssl::context> tlsContext;
    std::unique_ptr<ControlConnection> control;
    bool protectedData = false;
    bool pasvOnly = false;
    bool mlsd = false;
    bool restStream = false;
    NameCodec names;
    // Set when a broken data connection left the control stream in step.
    bool controlInStep = false;
    // The server takes a command sent before the reply to the one before it:
    // settled once per session, at Connect.
    bool commandsAhead = false;
    // Commands sent behind another one in the same write, in order, whose
    // replies have not been read yet: each is read by the step that wants it,
    // or passed over before any other command goes.
    std::deque<std::string> ahead;
    std::vector<ListEntry> listing;
    std::vector<char> block;
    std::int64_t confirmedBytes = -1;
    bool transferAccepted = false;

    // The server's hash of a file: settled once per session, the first time a
    // transfer wants it. By HASH when FEAT lists it, else by an X command.
    std::vector<std::string> features;
    bool hashSettled = false;
    std::optional<HashAlgorithm> hashAlgorithm;
    bool hashByFeat = false;
    // The hash of the bytes the latest Put or Get moved, once confirmed.
    std::optional<HashComparison> movedHash;
    // The bytes that hash covers: the whole file, also after a resume.
    std::int64_t hashedBytes = -1;

    // A call cancelled while it waited for its reply or its data leaves the
    // control connection open and in step but for that one reply: the session
    // refuses every call, and is kept only so that Disconnect can still say
    // goodbye.
    bool lingering = false;

    void Drop() noexcept {
        if (control)
            control->Close();
        control.reset();
        protectedData = false;
        lingering = false;
        ahead.clear();
    }

    // QUIT after a cancel, once the reply still owed to the cancelled command
    // (or the broken-off transfer), if any, has come: a late reply is never
    // taken for QUIT's. A server that does not send it within the goodbye's
    // wait gets no QUIT.
    void SayGoodbyeAfterCancel() noexcept {
        const bool cancelled = reactor.CancelRequested();
        reactor.ClearCancel();
        try {
            Reactor::DeadlineScope limit(reactor, kQuitWait);
            while (control->Owed() > 0)
                control->ReadReply();
            control->Command("QUIT");
        } catch (...) {
            // No reply in time, or a dead connection: it is only closed.
        }
        // Every later call is still refused as cancelled, until Connect.
        if (cancelled)
            reactor.Cancel();
    }

    // Runs one operation of a live session. A failure that leaves the control
    // stream in an unknown state (connection, time limit, cancel, garbled reply)
    // ends the session, so a later call never reads a stale reply.
    template <class Fn> auto Run(Fn&& fn) -> decltype(fn()) {
        if (reactor.CancelRequested())
            throw FtpError(Kind::Cancelled, "operation cancelled");
        if (!control || lingering)
            throw FtpError(Kind::NotConnected, "not connected");
        controlInStep = false;
        try {
            return fn();
        } catch (const FtpError& e) {
            if (!SessionSurvives(e.kind()) && !controlInStep) {
                if (e.kind() == Kind::Cancelled && control && control->Intact() &&
                    control->Owed() <= 1)
                    lingering = true;
                else
                    Drop();
            }
            throw;
        }
    }

    // Reply texts may echo names: the API hands them out in UTF-8 too.
    Reply Command(std::string_view line) {
        SettleAhead();
        return Decoded(control->Command(line));
    }
    // Reads and passes over the replies still owed to commands sent ahead: no
    // step wants them, and another command is about to go. An RNFR the server
    // took, sent last, still waits for its RNTO: some servers (proftpd) refuse
    // every other command until it comes, others keep it for a later RNTO. A
    // rename onto the same name closes it and changes nothing.
    void SettleAhead() {
        while (!ahead.empty()) {
            const std::string line = std::move(ahead.front());
            ahead.pop_front();
            const Reply reply = ReadReply();
            if (ahead.empty() && reply.code == 350 && line.rfind("RNFR ", 0) == 0)
                control->Command("RNTO " + line.substr(5));
        }
    }
    // The reply to `line` when it went ahead and is the next reply owed; else
    // nullopt, the replies owed passed over, for the caller to send `line` itself.
    std::optional<Reply> ClaimAhead(const std::string& line) {
        if (!ahead.empty() && ahead.front() == line) {
            ahead.pop_front();
            return ReadReply();
        }
        SettleAhead();
        return std::nullopt;
    }
    // The step's own command, sent or claimed.
    Reply CommandOrAhead(const std::string& line) {
        if (std::optional<Reply> reply = ClaimAhead(line))
            return *reply;
        return Command(line);
    }
    // `line`, with `behind` in the same write: the reply to `line` is read now,
    // the one to `behind` when a later step claims it.
    Reply CommandWithAhead(const std::string& line, const std::string& behind) {
        SettleAhead();
        control->SendTogether({line, behind});
        ahead.push_back(behind);
        return ReadReply();
    }
    std::string PassiveCommand() const { return pasvOnly ? "PASV" : "EPSV"; }
    Reply ReadReply() { return Decoded(control->ReadReply()); }
    Reply Decoded(Reply reply) const {
        if (!names.Utf8())
            reply.text = names.FromWire(reply.text);
        return reply;
    }

    std::string Named(std::string_view verb, const std::string& name) {
        return std::string(verb) + " " + names.ToWire(name);
    }

    void Login();
    void SetBinaryAndProbe();
    std::optional<HashAlgorithm> SettleHash();
    bool HashComparable();
    std::string HashCommandFor(const std::string& name);
    std::optional<HashComparison> HashFrom(const Reply& reply, const std::string& name);
    std::unique_ptr<Digest> StartDigest();
    void StartTls();
    void Negotiate();
    std::uint16_t PassivePort();
    std::unique_ptr<Channel> ConnectData(std::uint16_t port);
    // With a `restart` above 0, REST goes just before the command; a refusal of
    // it comes back as false, nothing else sent, no data connection made.
    // `early`, when given, writes to a plain data connection as soon as it is
    // open, before the command's 1xx reply is read.
    using EarlyWrite = std::function<void(Channel&)>;
    std::unique_ptr<Channel> StartTransfer(const std::string& command,
                                           const EarlyWrite& early = {});
    std::unique_ptr<Channel> StartTransferAt(const std::string& command, std::int64_t restart,
                                             bool& restRefused, const EarlyWrite& early = {});
    void AbortTransfer(Channel& data);
    void FinishTransfer(Channel& data);
    void FinishUpload(Channel& data);
    void Send(const std::string& localPath, std::string_view verb, const std::string& remoteName,
              std::int64_t offset, const std::function<void(WorkMode, std::int64_t)>& onWork);
    void Recover(Channel& data, const FtpError& failure);
    void Receive(Channel& data, LocalFile& file, const std::function<void(std::size_t)>& count,
                 Digest* digest);
    void HashPrefix(Digest& digest, LocalFile& file, std::int64_t length);
    void ReceiveHashed(Channel& data, LocalFile& file,
                       const std::function<void(std::size_t)>& count, Digest& digest,
                       std::size_t piece);
    void SendHashed(Channel& data, LocalFile& file, Digest& digest,
                    const std::function<void(std::size_t)>& count);
    std::vector<ListEntry> FetchListing(const std::string& command, bool machine,
                                        const ListingPiece& onPiece, bool keep);
    void ListInto(const ListingPiece& onPiece, bool keep);
    void HandOn(ListEntry* first, std::size_t count, const ListingPiece& onPiece);
};

void FtpClient::Impl::Login() {
    Reply user = Command(Named("USER", active.user));
    if (user.code == 331 || user.code == 332) {
        // The password goes as given, never in an error message.
        if (active.password.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            throw FtpError(Kind::InvalidName, "the password has a line break or NUL");
        Reply pass = Decoded(control->Command("PASS " + active.password));
        Expect(pass, {230, 202});
    } else {
        Expect(user, {230});
    }
}

// TYPE I, and a NOOP behind it in the same write: a server that answers both,
// in order, takes commands sent before the reply to the one before. One that
// refuses the NOOP, or passes it over (no reply within a short wait), gets one
// command at a time for the rest of the session; a PWD then shows where the
// replies stand, a late reply to the NOOP coming before its own.
void FtpClient::Impl::SetBinaryAndProbe() {
    control->SendTogether({"TYPE I", "NOOP"});
    Expect(ReadReply(), {200});
    if (std::optional<Reply> noop = control->ReadReplyWithin(kAheadWait)) {
        commandsAhead = noop->code == 200;
        return;
    }
    commandsAhead = false;
    control->Send("PWD");
    if (ReadReply().code == 257 || !control->ReadReplyWithin(kAheadWait))
        control->Forget(); // the NOOP was passed over: no reply comes for it
}

void FtpClient::Impl::StartTls() {
    Reply auth = Command("AUTH TLS");
    if (auth.code != 234)
        throw FtpError(Kind::Tls, auth.text, auth.code);
    tlsContext = MakeTlsContext(active.caFile);
    control->Link().StartTls(*tlsContext, active.host, nullptr);
}

void FtpClient::Impl::Negotiate() {
    Reply feat = Command("FEAT");
    features.clear();
    if (feat.code == 211)
        features = ParseFeatReply(feat.text);
    mlsd = HasFeature(features, "MLST");
    restStream = HasFeature(features, "REST STREAM");
    const bool utf8 = HasFeature(features, "UTF8");
    if (utf8)
        Command("OPTS UTF8 ON"); // some servers answer 501 yet speak UTF-8: not fatal
    names.SetUtf8(utf8);
}

// The best algorithm of ours that FEAT's HASH line lists, chosen with OPTS HASH
// unless the server already marks it as its choice ("SHA-256*"); where HASH
// offers none of ours, the first X command the server knows. Each is tried once
// per session, without a file: a server that does not know the command answers
// 500 or 502, one that knows it complains of the missing name.
std::optional<HashAlgorithm> FtpClient::Impl::SettleHash() {
    if (hashSettled)
        return hashAlgorithm;
    std::optional<HashAlgorithm> offered;
    std::optional<HashAlgorithm> chosen;
    for (HashAlgorithm a : kHashPreference) {
        const std::string feature = std::string("HASH ") + HashAlgorithmName(a);
        if (HasFeature(features, feature + "*") && !chosen)
            chosen = a;
        if ((HasFeature(features, feature) || HasFeature(features, feature + "*")) && !offered)
            offered = a;
    }
    if (offered && offered != chosen) {
        const Reply reply = Command(std::string("OPTS HASH ") + HashAlgorithmName(*offered));
        if (reply.code == 200)
            chosen = offered;
    }
    hashByFeat = chosen.has_value();
    hashAlgorithm = chosen;
    for (std::size_t i = 0; !hashAlgorithm && i < std::size(kHashPreference); ++i) {
        const Reply reply = Command(HashCommand(kHashPreference[i]));
        if (!OneOf(reply.code, {500, 502, 504}))
            hashAlgorithm = kHashPreference[i];
    }
    hashSettled = true;
    return hashAlgorithm;
}

// The hash for the transfer about to start, when the settings ask for one.
std::unique_ptr<Digest> FtpClient::Impl::StartDigest() {
    movedHash.reset();
    std::unique_ptr<Digest> digest;
    if (active.hashCheck == HashPolicy::Off)
        return digest;
    if (const std::optional<HashAlgorithm> algorithm = SettleHash())
        digest = std::make_unique<Digest>(*algorithm);
    else if (active.hashCheck == HashPolicy::Required)
        NoHash("the server offers no hash of a file");
    return digest;
}

void FtpClient::Connect() {
    Impl& d = *impl_;
    // A session a cancel ended goes without a goodbye: waiting on the server
    // the user gave up on would only hold up the new one.
    if (d.lingering || d.reactor.CancelRequested())
        d.Drop();
    Disconnect();
    d.reactor.ClearCancel();
    d.active = d.settings;
    d.pasvOnly = false;
    d.mlsd = false;
    d.restStream = false;
    d.names.SetUtf8(false);
    d.features.clear();
    d.hashSettled = false;
    d.hashAlgorithm.reset();
    d.hashByFeat = false;
    d.commandsAhead = false;
    d.reactor.SetIdleLimit(std::chrono::seconds(d.active.idleTimeoutSeconds));
    try {
        d.control = std::make_unique<ControlConnection>(d.reactor);
        {
            Reactor::DeadlineScope limit(d.reactor,
                                         std::chrono::seconds(d.active.connectTimeoutSeconds));
            d.control->Link().Connect(HostLookup::Resolve(d.reactor, d.active.host, d.active.port));
            d.control->Link().TuneForControl();
            Reply greeting = d.ReadReply();
            while (greeting.code == 120)
                greeting = d.ReadReply();
            Expect(greeting, {220});
        }
        if (d.active.tls != TlsMode::Off) {
            bool offered = true;
            if (d.active.tls == TlsMode::WhenOffered) {
                Reply feat = d.Command("FEAT");
                offered = feat.code == 211 && HasFeature(ParseFeatReply(feat.text), "AUTH TLS");
            }
            if (offered)
                d.StartTls();
        }
        d.Login();
        if (d.control->Link().Secure()) {
            Expect(d.Command("PBSZ 0"), {200});
            Expect(d.Command("PROT P"), {200});
            d.protectedData = true;
        }
        d.Negotiate();
        d.SetBinaryAndProbe();
    } catch (...) {
        d.Drop();
        throw;
    }
}

void FtpClient::Disconnect() noexcept {
    Impl& d = *impl_;
    if (!d.control)
        return;
    if (d.lingering || d.reactor.CancelRequested()) {
        if (d.control->Intact() && d.control->Owed() <= 1)
            d.SayGoodbyeAfterCancel();
    } else {
        try {
            Reactor::DeadlineScope limit(d.reactor, kQuitWait);
            while (d.control->Owed() > 0) // replies to commands sent ahead
                d.control->ReadReply();
            d.control->Command("QUIT");
        } catch (...) {
            // A dead or silent server still lets us go.
        }
    }
    d.Drop();
}

bool FtpClient::Connected() const {
    return impl_->control != nullptr && !impl_->lingering;
}

void FtpClient::ChangeDir(const std::string& name) {
    impl_->Run([&] { Expect(impl_->Command(impl_->Named("CWD", name)), {200, 250, 257}); });
}

void FtpClient::ChangeDirUp() {
    impl_->Run([&] { Expect(impl_->Command("CDUP"), {200, 250}); });
}

std::string FtpClient::RetrieveCurrentDir() {
    return impl_->Run([&] {
        Reply reply = impl_->Command("PWD");
        Expect(reply, {257});
        auto path = ParsePwdReply(reply.text);
        if (!path)
            throw FtpError(Kind::Protocol, "no quoted path in: " + reply.text);
        return *path;
    });
}

void FtpClient::MakeDir(const std::string& name) {
    impl_->Run([&] { Expect(impl_->Command(impl_->Named("MKD", name)), {257}); });
}

void FtpClient::RemoveDir(const std::string& name) {
    impl_->Run([&] { Expect(impl_->Command(impl_->Named("RMD", name)), {250}); });
}

void FtpClient::Delete(const std::string& name) {
    impl_->Run([&] { Expect(impl_->Command(impl_->Named("DELE", name)), {200, 250, 257}); });
}

void FtpClient::Rename(const std::string& from, const std::string& to) {
    if (std::optional<FtpError> refusal = TryRename(from, to))
        throw *refusal;
}

std::optional<FtpError> FtpClient::TryRename(const std::string& from, const std::string& to,
                                             bool transferNext) {
    Impl& d = *impl_;
    return d.Run([&]() -> std::optional<FtpError> {
        // Both names are checked before anything is sent.
        const std::string rnfr = d.Named("RNFR", from);
        const std::string rnto = d.Named("RNTO", to);
        // The RNFR may have gone ahead, behind CheckStored's commands.
        Expect(d.CommandOrAhead(rnfr), {350});
        // The next transfer's passive command may go along: whatever the
        // rename's outcome, it only opens a port.
        const Reply reply = transferNext && d.commandsAhead
                                ? d.CommandWithAhead(rnto, d.PassiveCommand())
                                : d.Command(rnto);
        if (reply.code == 250)
            return std::nullopt;
        return FtpError(Kind::Reply, reply.text, reply.code);
    });
}

std::int64_t FtpClient::Size(const std::string& name) {
    return impl_->Run([&]() -> std::int64_t {
        Reply reply = impl_->Command(impl_->Named("SIZE", name));
        if (reply.code != 213)
            return -1;
        return ParseSizeReply(reply.text).value_or(-1);
    });
}

std::string FtpClient::ModifiedTime(const std::string& name) {
    return impl_->Run([&]() -> std::string {
        Reply reply = impl_->Command(impl_->Named("MDTM", name));
        if (reply.code != 213)
            return {};
        return ParseMdtmReply(reply.text).value_or(std::string());
    });
}

// The data port of the next transfer, by EPSV, else PASV; its reply may be
// one asked for ahead, behind the command before.
std::uint16_t FtpClient::Impl::PassivePort() {
    if (!pasvOnly) {
        Reply epsv = CommandOrAhead("EPSV");
        if (epsv.code == 229) {
            auto parsed = ParseEpsvReply(epsv.text);
            if (!parsed)
                throw FtpError(Kind::Protocol, "unreadable EPSV reply: " + epsv.text);
            return *parsed;
        }
        if (epsv.code < 500)
            Refused(epsv);
        pasvOnly = true;
    }
    Reply pasv = CommandOrAhead("PASV");
    Expect(pasv, {227});
    auto parsed = ParsePasvReply(pasv.text);
    if (!parsed)
        throw FtpError(Kind::Protocol, "unreadable PASV reply: " + pasv.text);
    // The address in the reply is ignored: data goes to the host we are
    // already talking to, so a hostile reply cannot aim us elsewhere.
    return parsed->port;
}

std::unique_ptr<Channel> FtpClient::Impl::ConnectData(std::uint16_t port) {
    auto data = std::make_unique<Channel>(reactor);
    {
        Reactor::DeadlineScope limit(reactor, std::chrono::seconds(active.connectTimeoutSeconds));
        data->Connect(asio::ip::tcp::endpoint(control->Link().PeerAddress(), port));
    }
    data->TuneForData();
    return data;
}

std::unique_ptr<Channel> FtpClient::Impl::StartTransfer(const std::string& command,
                                                        const EarlyWrite& early) {
    bool restRefused = false;
    return StartTransferAt(command, 0, restRefused, early);
}

std::unique_ptr<Channel> FtpClient::Impl::StartTransferAt(const std::string& command,
                                                          std::int64_t restart, bool& restRefused,
                                                          const EarlyWrite& early) {
    const std::uint16_t port = PassivePort();
    restRefused = false;
    if (restart > 0) {
        // Right before the transfer command: some servers forget the mark
        // at any other command.
        const Reply rest = Command("REST " + std::to_string(restart));
        if (rest.code != 350) {
            restRefused = true;
            return nullptr;
        }
    }
    // The command goes while the data connection is being made, one round
    // trip saved: a server in passive mode waits for the connection once it
    // has the command.
    SettleAhead();
    control->Send(command);
    std::unique_ptr<Channel> data;
    try {
        data = ConnectData(port);
    } catch (const FtpError& e) {
        if (e.kind() == Kind::Cancelled)
            throw;
        // A server that refused the command may have closed the port already:
        // its reply says so, and the session goes on.
        std::optional<Reply> start;
        try {
            Reactor::DeadlineScope limit(reactor, kResyncWait);
            start = ReadReply();
        } catch (const FtpError&) {
            throw e;
        }
        if (!start->positivePreliminary())
            Refused(*start);
        throw;
    }
    if (early && !protectedData) {
        try {
            early(*data);
        } catch (const FtpError& e) {
            if (e.kind() == Kind::Cancelled)
                throw;
            // A refusal of the command explains a connection the server never read.
            data->Close();
            std::optional<Reply> start;
            try {
                Reactor::DeadlineScope limit(reactor, kResyncWait);
                start = ReadReply();
            } catch (const FtpError&) {
                throw e;
            }
            if (!start->positivePreliminary())
                Refused(*start);
            transferAccepted = true;
            Recover(*data, e);
            throw;
        }
    }
    Reply start = ReadReply();
    if (!start.positivePreliminary()) {
        data->Close();
        Refused(start);
    }
    transferAccepted = true;
    if (protectedData) {
        // A copy of the control connection's session, not the session itself:
        // OpenSSL marks the session of a connection freed without our close_notify
        // as never to be resumed again, and a data connection ends that way after
        // a download or listing and whenever a transfer breaks off. The next data
        // connection must still resume it, or a server that insists on resumption
        // (vsftpd by default) refuses that connection.
        SSL_SESSION* controlSession = SSL_get0_session(control->Link().TlsHandle());
        SSL_SESSION* session = controlSession ? SSL_SESSION_dup(controlSession) : nullptr;
        try {
            data->StartTls(*tlsContext, active.host, session);
        } catch (...) {
            SSL_SESSION_free(session);
            throw;
        }
        SSL_SESSION_free(session);
    }
    return data;
}

// The transfer counts only when the data stream ended cleanly (we got here) and
// the server confirms it.
void FtpClient::Impl::FinishTransfer(Channel& data) {
    data.Close();
    Expect(ReadReply(), {226, 250});
}

// Our end of the stream is already sent; the server replies once it has read it. Closing
// before that could reset the connection (a TLS peer may have sent bytes we never read) and
// make the server drop the tail it has not read yet.
void FtpClient::Impl::FinishUpload(Channel& data) {
    const Reply reply = ReadReply();
    data.Close();
    Expect(reply, {226, 250});
}

// A transfer given up on purpose once its first bytes were read: the data
// connection closed, then ABOR. The server answers twice, whatever point the
// transfer had reached: once for the transfer (226 when it had ended, else 426
// or the like) and once for ABOR (225 or 226). A server that does not within
// the wait loses the session.
void FtpClient::Impl::AbortTransfer(Channel& data) {
    data.Close();
    try {
        Reactor::DeadlineScope limit(reactor, kResyncWait);
        control->Command("ABOR");
        control->ReadReply();
    } catch (const FtpError&) {
        Drop();
        throw;
    }
}

// After a broken data connection the server still owes its final reply; reading
// it keeps the control stream in step. A server that stays silent loses the session.
void FtpClient::Impl::Recover(Channel& data, const FtpError& failure) {
    data.Close();
    // A download cut off by us for its size leaves the server to report the
    // broken transfer, which keeps the session in step as well.
    if (!SessionSurvives(failure.kind()) && failure.kind() != Kind::Connection &&
        failure.kind() != Kind::Oversized)
        return; // Run() drops the session
    std::optional<Reply> final;
    try {
        Reactor::DeadlineScope limit(reactor, kResyncWait);
        final = ReadReply();
        controlInStep = true;
    } catch (const FtpError&) {
        Drop();
    }
    if (failure.kind() == Kind::Connection) {
        // A server that explains the break (disk full, aborted) is heard out.
        if (final && final->code >= 400)
            Refused(*final);
        std::string message = failure.what();
        if (final)
            message += " (server: " + final->text + ")";
        throw FtpError(Kind::Connection, message);
    }
}

// The `count` entries from `first` get their names in UTF-8 and go to `onPiece`.
void FtpClient::Impl::HandOn(ListEntry* first, std::size_t count, const ListingPiece& onPiece) {
    if (!names.Utf8()) {
        for (ListEntry* e = first; e != first + count; ++e)
            e->FileName = names.FromWire(e->FileName);
    }
    if (onPiece && count > 0)
        onPiece(first, count);
}

// Listings are parsed while they arrive, straight from the receive block: a long
// listing costs the time the server takes to produce it and little more. Only a
// line cut between two reads is copied aside. Kept, the entries are added to the
// listing; not kept, each piece's entries are written over the piece before's,
// names into the room of the names before: no allocation per entry.
std::vector<ListEntry> FtpClient::Impl::FetchListing(const std::string& command, bool machine,
                                                     const ListingPiece& onPiece, bool keep) {
    auto data = StartTransfer(command);
    const DateTime now = CurrentUtc();
    std::vector<ListEntry> entries;
    std::size_t inUse = 0;
    std::size_t handedOn = 0;
    auto parse = [&](std::string_view lines, std::size_t lineCount) {
        if (keep) {
            MakeRoom(entries, lineCount);
            AppendListing(lines, machine, now, entries);
            inUse = entries.size();
        } else {
            inUse = ParseListingInPlace(lines, machine, now, entries, inUse);
        }
    };
    auto handOn = [&] {
        HandOn(entries.data() + handedOn, inUse - handedOn, onPiece);
        handedOn = keep ? inUse : 0;
        if (!keep)
            inUse = 0;
    };
    std::string partial;
    std::uint64_t received = 0;
    try {
        block.resize(kBlockSize);
        for (;;) {
            const std::size_t n = data->ReadSome(block.data(), block.size());
            if (n == 0)
                break;
            received += n;
            if (received > kMaxListingBytes)
                throw FtpError(Kind::Protocol, "listing larger than " +
                                                   std::to_string(kMaxListingBytes) + " bytes");
            std::string_view piece(block.data(), n);
            if (!partial.empty()) {
                const auto lineEnd = piece.find('\n');
                if (lineEnd == std::string_view::npos) {
                    CheckListingLine(partial.size() + piece.size());
                    partial.append(piece);
                    continue;
                }
                CheckListingLine(partial.size() + lineEnd);
                partial.append(piece.substr(0, lineEnd + 1));
                parse(partial, 1);
                partial.clear();
                piece.remove_prefix(lineEnd + 1);
            }
            const auto lastLine = piece.rfind('\n');
            const std::size_t whole = lastLine == std::string_view::npos ? 0 : lastLine + 1;
            parse(piece.substr(0, whole), LineCount(piece.substr(0, whole)));
            CheckListingLine(piece.size() - whole);
            partial.assign(piece.substr(whole));
            handOn();
        }
    } catch (const FtpError& e) {
        Recover(*data, e);
        throw;
    }
    FinishTransfer(*data);
    parse(partial, 1);
    handOn();
    if (!keep)
        entries.clear();
    return entries;
}

void FtpClient::List() {
    List(ListingPiece{});
}

void FtpClient::List(const ListingPiece& onPiece) {
    impl_->ListInto(onPiece, true);
}

void FtpClient::ListWithoutKeeping(const ListingPiece& onPiece) {
    impl_->ListInto(onPiece, false);
}

void FtpClient::Impl::ListInto(const ListingPiece& onPiece, bool keep) {
    Run([&] {
        std::vector<ListEntry> entries;
        bool machine = mlsd;
        std::size_t handedOn = 0;
        auto counted = [&](const ListEntry* first, std::size_t count) {
            handedOn += count;
            if (onPiece)
                onPiece(first, count);
        };
        if (machine) {
            try {
                entries = FetchListing("MLSD", true, counted, keep);
            } catch (const FtpError& e) {
                // Only a server that refused MLSD before sending anything gets a LIST
                // instead: the caller must not see entries twice.
                if (e.kind() != Kind::Reply || !OneOf(e.code(), {500, 502, 504}) || handedOn > 0)
                    throw;
                machine = false;
            }
        }
        if (!machine)
            entries = FetchListing("LIST", false, counted, keep);
        listing = keep ? std::move(entries) : std::vector<ListEntry>{};
    });
}

const std::vector<ListEntry>& FtpClient::DirectoryListing() const {
    return impl_->listing;
}

void FtpClient::Put(const std::string& localPath, const std::string& remoteName, bool append) {
    impl_->Send(localPath, append ? "APPE" : "STOR", remoteName, 0, OnWork);
}

// The local file from byte `offset` on, through the data connection `verb` opens.
void FtpClient::Impl::Send(const std::string& localPath, std::string_view verb,
                           const std::string& remoteName, std::int64_t offset,
                           const std::function<void(WorkMode, std::int64_t)>& onWork) {
    confirmedBytes = -1;
    transferAccepted = false;
    Run([&] {
        const std::string command = Named(verb, remoteName);
        LocalFile file = LocalFile::OpenForReading(localPath);
        std::unique_ptr<Digest> digest = StartDigest();
        block.resize(kBlockSize);
        if (digest) {
            // A send that goes on where another stopped is checked whole: the
            // bytes the server already holds are hashed from the local file.
            HashPrefix(*digest, file, offset);
        } else if (offset > 0) {
            file.Seek(offset);
        }
        // The file's first piece goes as soon as the data connection is open,
        // without waiting for the server's 1xx reply: a small file is on its way
        // a round trip earlier. The piece fits in the connection's send buffer
        // whatever the server does, and one that refuses the command never reads
        // it; what counts is still the server's final reply.
        std::size_t early = 0;
        auto sendFirst = [&](Channel& channel) {
            channel.TuneForSending();
            char* piece = digest ? digest->Buffer() : block.data();
            early = file.Read(piece, kFirstPiece);
            if (early > 0)
                channel.WriteAll(piece, early);
            if (digest)
                digest->Add(early);
        };
        auto data = StartTransfer(command, sendFirst);
        data->TuneForSending();
        WorkMeter meter(onWork, WorkMode::Write);
        meter.SetPending([&] { return data->Unacknowledged(); });
        auto count = [&](std::size_t k) { meter.Add(k); };
        if (early > 0)
            count(early);
        try {
            // Read and write through our block rather than sendfile: on loopback
            // the server then copies data that is still in the processor's cache
            // instead of the file's pages from memory, and spends about a third
            // less time per gigabyte. With a hash, the blocks are read into the
            // digest's buffer, which is hashed once full while the next one fills.
            if (digest) {
                SendHashed(*data, file, *digest, count);
            } else {
                for (;;) {
                    const std::size_t n = file.Read(block.data(), block.size());
                    if (n > 0)
                        data->WriteAll(block.data(), n, count);
                    if (n < block.size())
                        break;
                }
            }
            data->FinishSending();
        } catch (const FtpError& e) {
            Recover(*data, e);
            throw;
        }
        FinishUpload(*data);
        confirmedBytes = meter.Count();
        if (digest) {
            movedHash = HashComparison{digest->Algorithm(), digest->Finish(), {}};
            hashedBytes = offset + confirmedBytes;
        }
        meter.Finish();
    });
}

void FtpClient::Get(const std::string& remoteName, const std::string& localPath,
                    std::int64_t knownSize) {
    Impl& d = *impl_;
    d.confirmedBytes = -1;
    d.transferAccepted = false;
    d.Run([&] {
        const std::string command = d.Named("RETR", remoteName);
        std::unique_ptr<Digest> digest = d.StartDigest();
        LocalFile file = LocalFile::Create(localPath);
        d.block.resize(kBlockSize);
        auto data = d.StartTransfer(command);
        WorkMeter meter(OnWork, WorkMode::Read);
        // Every piece is counted here before it is written to the file.
        auto count = [&](std::size_t k) {
            meter.Add(k);
            if (knownSize >= 0 && meter.Count() > knownSize)
                throw FtpError(Kind::Oversized, "more than the " + std::to_string(knownSize) +
                                                    " bytes announced for " + remoteName);
        };
        try {
            d.Receive(*data, file, count, digest.get());
            file.Close();
        } catch (const FtpError& e) {
            d.Recover(*data, e);
            throw;
        }
        d.FinishTransfer(*data);
        d.confirmedBytes = meter.Count();
        if (digest) {
            d.movedHash = HashComparison{digest->Algorithm(), digest->Finish(), {}};
            d.hashedBytes = d.confirmedBytes;
        }
        meter.Finish();
    });
}

// Whether the latest transfer's bytes can be held against the server's hash;
// where the settings require a hash, throws NoHash when they cannot.
bool FtpClient::Impl::HashComparable() {
    if (movedHash && confirmedBytes >= 0)
        return true;
    if (active.hashCheck == HashPolicy::Required)
        NoHash("no hash of the bytes moved");
    return false;
}

std::string FtpClient::Impl::HashCommandFor(const std::string& name) {
    return hashByFeat ? Named("HASH", name) : Named(HashCommand(movedHash->algorithm), name);
}

// The comparison of the server's hash in `reply` with the latest transfer's.
std::optional<HashComparison> FtpClient::Impl::HashFrom(const Reply& reply,
                                                        const std::string& name) {
    HashComparison comparison = *movedHash;
    const HashAlgorithm algorithm = comparison.algorithm;
    std::optional<std::string> remote;
    if (hashByFeat) {
        if (reply.code == 213)
            remote = ParseHashReply(reply.text, HashAlgorithmName(algorithm), hashedBytes,
                                    HexLength(algorithm));
    } else if (reply.code == 213 || reply.code == 250) {
        remote = ParseXHashReply(reply.text, HexLength(algorithm));
    }
    // A reply that does not parse is no hash, never a match.
    if (!remote) {
        if (active.hashCheck == HashPolicy::Required)
            NoHash("no hash of " + name + " in: " + reply.text, reply.code);
        return std::nullopt;
    }
    comparison.remote = *remote;
    return comparison;
}

std::optional<HashComparison> FtpClient::CompareHash(const std::string& name) {
    Impl& d = *impl_;
    return d.Run([&]() -> std::optional<HashComparison> {
        if (!d.HashComparable())
            return std::nullopt;
        return d.HashFrom(d.Command(d.HashCommandFor(name)), name);
    });
}

FtpClient::StoredFile FtpClient::CheckStored(const std::string& name) {
    Impl& d = *impl_;
    return d.Run([&] {
        StoredFile stored;
        const std::string size = d.Named("SIZE", name);
        const std::string rnfr = d.Named("RNFR", name);
        std::string hash;
        try {
            if (d.HashComparable())
                hash = d.HashCommandFor(name);
        } catch (const FtpError& e) {
            stored.hashFailure = e;
        }
        Reply sizeReply;
        std::optional<Reply> hashReply;
        if (d.commandsAhead) {
            // RNFR last: RNTO must follow it at once, and only once both
            // answers are known does the caller decide whether it goes.
            d.SettleAhead();
            if (hash.empty())
                d.control->SendTogether({size, rnfr});
            else
                d.control->SendTogether({size, hash, rnfr});
            d.ahead.push_back(rnfr);
            sizeReply = d.ReadReply();
            if (!hash.empty())
                hashReply = d.ReadReply();
        } else {
            sizeReply = d.Command(size);
            if (!hash.empty())
                hashReply = d.Command(hash);
        }
        if (sizeReply.code == 213)
            stored.size = ParseSizeReply(sizeReply.text).value_or(-1);
        if (hashReply) {
            try {
                stored.hash = d.HashFrom(*hashReply, name);
            } catch (const FtpError& e) {
                stored.hashFailure = e;
            }
        }
        return stored;
    });
}

// The rest of a download's stream into the file.
void FtpClient::Impl::Receive(Channel& data, LocalFile& file,
                              const std::function<void(std::size_t)>& count, Digest* digest) {
    const std::size_t piece = data.Secure() ? kDecryptedPiece : block.size();
    if (digest) {
        ReceiveHashed(data, file, count, *digest, piece);
        return;
    }
    if (SpliceReceiver::Usable(data, file)) {
        SpliceReceiver::Receive(data, file, block, count);
        return;
    }
    for (;;) {
        const std::size_t n = data.ReadFull(block.data(), piece, count);
        if (n > 0)
            file.Write(block.data(), n);
        if (n < piece)
            break;
    }
}

// Bytes to hash pass through our memory, so no splice: each piece goes to the
// file as it arrives, still in the processor's cache, and the digest's buffer is
// handed on once full, to be hashed while the next one fills. Splicing into the
// file with a tee of the pipe read for the hash copies as often, and measured no
// faster on a 1 GiB download.
void FtpClient::Impl::ReceiveHashed(Channel& data, LocalFile& file,
                                    const std::function<void(std::size_t)>& count, Digest& digest,
                                    std::size_t piece) {
    for (bool more = true; more;) {
        char* buffer = digest.Buffer();
        std::size_t filled = 0;
        while (more && filled < Digest::kPieceSize) {
            const std::size_t want = std::min(piece, Digest::kPieceSize - filled);
            const std::size_t n = data.ReadFull(buffer + filled, want, count);
            if (n > 0)
                file.Write(buffer + filled, n);
            filled += n;
            more = n == want;
        }
        digest.Add(filled);
    }
}

// The rest of a local file through the data connection, each block sent as it
// is read; the digest's buffer is handed on once full.
void FtpClient::Impl::SendHashed(Channel& data, LocalFile& file, Digest& digest,
                                 const std::function<void(std::size_t)>& count) {
    for (bool more = true; more;) {
        char* buffer = digest.Buffer();
        std::size_t filled = 0;
        while (more && filled < Digest::kPieceSize) {
            const std::size_t want = std::min(kBlockSize, Digest::kPieceSize - filled);
            const std::size_t n = file.Read(buffer + filled, want);
            if (n > 0)
                data.WriteAll(buffer + filled, n, count);
            filled += n;
            more = n == want;
        }
        digest.Add(filled);
    }
}

// The first `length` bytes of a local file into the hash, read from `file`,
// which is left just past them.
void FtpClient::Impl::HashPrefix(Digest& digest, LocalFile& file, std::int64_t length) {
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(length, static_cast<std::int64_t>(Digest::kPieceSize)));
        const std::size_t n = file.Read(digest.Buffer(), want);
        digest.Add(n);
        if (n == 0)
            throw FtpError(Kind::LocalFile, "the local file ends before the point of resuming");
        length -= static_cast<std::int64_t>(n);
    }
}

FtpClient::Continued FtpClient::GetFrom(const std::string& remoteName, const std::string& localPath,
                                        std::int64_t offset, const std::string& overlap,
                                        std::int64_t knownSize) {
    Impl& d = *impl_;
    d.confirmedBytes = -1;
    d.transferAccepted = false;
    const std::int64_t start = offset - static_cast<std::int64_t>(overlap.size());
    if (start < 0)
        throw std::invalid_argument("the overlap reaches before the file's first byte");
    return d.Run([&]() -> Continued {
        const std::string command = d.Named("RETR", remoteName);
        std::unique_ptr<Digest> digest = d.StartDigest();
        d.block.resize(kBlockSize);
        if (digest) {
            // A download that goes on where another stopped is checked whole:
            // the bytes already here are hashed from the partial first.
            LocalFile partial = LocalFile::OpenForReading(localPath);
            d.HashPrefix(*digest, partial, offset);
        }
        bool restRefused = false;
        auto data = d.StartTransferAt(command, start, restRefused);
        if (restRefused)
            return Continued::RestRefused;
        WorkMeter meter(OnWork, WorkMode::Read);
        auto count = [&](std::size_t k) {
            meter.Add(k);
            if (knownSize >= 0 && start + meter.Count() > knownSize)
                throw FtpError(Kind::Oversized, "more than the " + std::to_string(knownSize) +
                                                    " bytes announced for " + remoteName);
        };
        bool differs = false;
        try {
            // The local file is touched only once the bytes the server sends
            // first are the ones it already holds before `offset`.
            if (!overlap.empty()) {
                std::string head(overlap.size(), '\0');
                const std::size_t n = data->ReadFull(head.data(), head.size(), count);
                differs = n < head.size() || head != overlap;
            }
            if (!differs) {
                LocalFile file = LocalFile::OpenForContinuing(localPath, offset);
                d.Receive(*data, file, count, digest.get());
                file.Close();
            }
        } catch (const FtpError& e) {
            d.Recover(*data, e);
            throw;
        }
        if (differs) {
            d.AbortTransfer(*data);
            return Continued::Differs;
        }
        d.FinishTransfer(*data);
        d.confirmedBytes = meter.Count();
        if (digest) {
            d.movedHash = HashComparison{digest->Algorithm(), digest->Finish(), {}};
            d.hashedBytes = start + d.confirmedBytes;
        }
        meter.Finish();
        return Continued::Done;
    });
}

std::optional<std::string> FtpClient::ReadRange(const std::string& remoteName, std::int64_t offset,
                                                std::size_t length) {
    Impl& d = *impl_;
    d.transferAccepted = false;
    return d.Run([&]() -> std::optional<std::string> {
        const std::string command = d.Named("RETR", remoteName);
        bool restRefused = false;
        auto data = d.StartTransferAt(command, offset, restRefused);
        if (restRefused)
            return std::nullopt;
        std::string bytes(length, '\0');
        std::size_t n = 0;
        try {
            n = data->ReadFull(bytes.data(), bytes.size(), {});
        } catch (const FtpError& e) {
            d.Recover(*data, e);
            throw;
        }
        bytes.resize(n);
        if (n < length)
            d.FinishTransfer(*data); // the file ended first: the transfer is whole
        else
            d.AbortTransfer(*data);
        return bytes;
    });
}

void FtpClient::PutFrom(const std::string& localPath, const std::string& remoteName,
                        std::int64_t offset) {
    impl_->Send(localPath, "APPE", remoteName, offset, OnWork);
}

bool FtpClient::CommandsAhead() const {
    return impl_->commandsAhead;
}

bool FtpClient::ResumeOffered() const {
    return impl_->restStream;
}

std::int64_t FtpClient::ConfirmedBytes() const {
    return impl_->confirmedBytes;
}

bool FtpClient::TransferAccepted() const {
    return impl_->transferAccepted;
}

void FtpClient::Cancel() {
    impl_->reactor.Cancel();
}

bool FtpClient::Utf8Names() const {
    return impl_->names.Utf8();
}

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {}

FtpClient::~FtpClient() {
    // As in Connect: a session a cancel ended is only closed.
    if (impl_->lingering || impl_->reactor.CancelRequested())
        impl_->Drop();
    Disconnect();
}

ClientSettings& FtpClient::Settings() {
    return impl_->settings;
}

const ClientSettings& FtpClient::Settings() const {
    return impl_->settings;
}

} // namespace zev::ftp
