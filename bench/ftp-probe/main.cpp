// ftp-probe [--tls=off|auto|required] [--ca=FILE] [--hash=off|auto|required]
//           [--wait=PERCENT] ftp://USER@HOST:PORT/DIR COMMAND [ARGS]
// The password comes from the environment variable FTP_PASSWORD. Exit status 0 on
// success; otherwise the server's reply (or the failure) goes to stderr.

#include "FtpClient.h"
#include "ProbeUrl.h"
#include "Reconexao.h"
#include "ResumeTransfer.h"
#include "SafeUpload.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace zev::ftp;

namespace {

constexpr const char* kUsage =
    "usage: ftp-probe [--tls=off|auto|required] [--ca=FILE] [--hash=off|auto|required]\n"
    "                 [--wait=PERCENT] ftp://USER@HOST:PORT/DIR COMMAND [ARGS]\n"
    "commands: pwd | ls | get REMOTE LOCAL | put LOCAL REMOTE | size NAME | mkdir NAME |\n"
    "          rmdir NAME | rm NAME | mv OLD NEW | batch LOCAL... | fetch LOCALDIR REMOTE... |\n"
    "          get-reconnecting REMOTE LOCAL\n"
    "batch sends each LOCAL by the safe upload under its own file name, through a\n"
    "temporary name free in a listing taken first; one line per file on stdout.\n"
    "fetch downloads each REMOTE into LOCALDIR under its own name, one after another.\n"
    "get-reconnecting downloads as the download window does: a lost connection is\n"
    "followed by a wait, a new session in the same folder and the partial going on\n"
    "once its last 64 KiB match the server's (5 tries in a row, waits of 2, 4, 8, 15\n"
    "and 30 s scaled by --wait, 100 by default); it prints \"reconnected N moved BYTES\",\n"
    "BYTES being what its data connections brought, as far as the work events told\n"
    "(a broken try's last moments may be missing: the link counts exactly).\n"
    "With --hash, get and put compare the file with the server's hash of it and\n"
    "print \"hash ALGORITHM match|differs|none SECONDS\", the seconds the server\n"
    "took to answer; a hash that differs fails.\n"
    "The password is read from the environment variable FTP_PASSWORD.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

char TypeLetter(ItemType type) {
    switch (type) {
    case ItemType::Directory:
        return 'd';
    case ItemType::File:
        return 'f';
    default:
        return 'o';
    }
}

// Writes `value` in decimal at `out`, at least `width` characters wide with zeros
// in front, as printf's %0*lld; returns the end. The common case (a small
// non-negative number) takes no library call.
char* PutNumber(char* out, long long value, int width) {
    if (value >= 0 && value < 10000 && width <= 4) {
        const int digits = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4;
        const int length = std::max(width, digits);
        for (int i = length - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        return out + length;
    }
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const char* first = digits;
    if (value < 0)
        *out++ = *first++;
    for (long pad = width - (end - digits); pad > 0; --pad)
        *out++ = '0';
    return std::copy(first, static_cast<const char*>(end), out);
}

// "00" to "99", two characters a number: a date is written by copying pairs.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

char* PutPair(char* out, int value) {
    std::memcpy(out, kDigitPairs.text + 2 * value, 2);
    return out + 2;
}

// "YYYY-MM-DD hh:mm:ss" as printf's "%04d-%02d-%02d %02d:%02d:%02d" writes it.
char* PutDateTime(char* out, const DateTime& t) {
    const auto pair = [](int v) { return v >= 0 && v < 100; };
    if (!(t.year >= 0 && t.year < 10000 && pair(t.month) && pair(t.day) && pair(t.hour) &&
          pair(t.minute) && pair(t.second))) {
        out = PutNumber(out, t.year, 4);
        *out++ = '-';
        out = PutNumber(out, t.month, 2);
        *out++ = '-';
        out = PutNumber(out, t.day, 2);
        *out++ = ' ';
        out = PutNumber(out, t.hour, 2);
        *out++ = ':';
        out = PutNumber(out, t.minute, 2);
        *out++ = ':';
        return PutNumber(out, t.second, 2);
    }
    out = PutPair(out, t.year / 100);
    out = PutPair(out, t.year % 100);
    *out++ = '-';
    out = PutPair(out, t.month);
    *out++ = '-';
    out = PutPair(out, t.day);
    *out++ = ' ';
    out = PutPair(out, t.hour);
    *out++ = ':';
    out = PutPair(out, t.minute);
    *out++ = ':';
    return PutPair(out, t.second);
}

// One line an entry: type letter, size, "YYYY-MM-DD hh:mm:ss" and name, separated
// by tabs (as "%c\t%lld\t%04d-%02d-%02d %02d:%02d:%02d\t%s\n" would print them).
// Formatted by hand into large pieces, without parsing a format string for every
// line; each piece goes out as soon as it is full, while the rest of the listing
// is still arriving.
class ListingPrinter {
public:
    ListingPrinter() : buffer_(kPiece + kFixed), out_(buffer_.data()) {}
    ListingPrinter(const ListingPrinter&) = delete;
    ListingPrinter& operator=(const ListingPrinter&) = delete;

    void Print(const ListEntry* first, std::size_t count) {
        char* const start = buffer_.data();
        char* out = out_;
        for (const ListEntry* e = first; e != first + count; ++e) {
            *out++ = TypeLetter(e->Type);
            *out++ = '\t';
            out = PutNumber(out, e->Size, 1);
            *out++ = '\t';
            out = PutDateTime(out, e->ModifiedDate);
            *out++ = '\t';
            // The name up to a NUL, as %s; a long one may go out in several pieces.
            std::string_view name(e->FileName.c_str());
            while (!name.empty()) {
                const std::size_t room =
                    out < start + kPiece ? static_cast<std::size_t>(start + kPiece - out) : 0;
                if (room == 0) {
                    out_ = out;
                    Flush();
                    out = out_;
                    continue;
                }
                const std::size_t n = std::min(room, name.size());
                out = std::copy_n(name.data(), n, out);
                name.remove_prefix(n);
            }
            *out++ = '\n';
            if (out >= start + kPiece) {
                out_ = out;
                Flush();
                out = out_;
            }
        }
        out_ = out;
    }

    void Flush() {
        std::fwrite(buffer_.data(), 1, static_cast<std::size_t>(out_ - buffer_.data()), stdout);
        std::fflush(stdout);
        out_ = buffer_.data();
    }

private:
    // A pipe holds 64 KiB: larger pieces only wait for the reader and take more
    // fresh memory, whose first touch costs most on a virtual machine.
    static constexpr std::size_t kPiece = 64 << 10;
    // The fixed part of a line, each number at its longest: letter, size, six
    // date and time fields, and nine separators and line end.
    static constexpr std::size_t kFixed = 1 + 20 + 6 * 11 + 9;
    std::vector<char> buffer_;
    char* out_;
};

const char* OutcomeName(UploadOutcome outcome) {
    switch (outcome) {
    case UploadOutcome::Sent:
        return "sent";
    case UploadOutcome::Failed:
        return "failed";
    case UploadOutcome::NotRenamed:
        return "not-renamed";
    case UploadOutcome::FinalDeleted:
        return "final-deleted";
    case UploadOutcome::Unconfirmed:
        return "unconfirmed";
    case UploadOutcome::NotSent:
        break;
    }
    return "not-sent";
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each local file goes under its own name; its temporary name is that name plus
// ".SUB" (then ".SUB2", ".SUB3" ...) until it names nothing in the folder nor
// any other file of the batch.
int Batch(FtpClient& ftp, const std::vector<std::string>& locals) {
    std::set<std::string> taken;
    ftp.ListWithoutKeeping([&taken](const ListEntry* first, std::size_t count) {
        for (const ListEntry* e = first; e != first + count; ++e)
            taken.insert(e->FileName);
    });
    std::vector<UploadItem> items;
    for (const std::string& local : locals)
        taken.insert(BaseName(local));
    for (const std::string& local : locals) {
        UploadItem item{local, {}, BaseName(local)};
        for (int n = 1; item.tempName.empty() || taken.count(item.tempName); ++n)
            item.tempName = item.finalName + ".SUB" + (n > 1 ? std::to_string(n) : "");
        taken.insert(item.tempName);
        items.push_back(std::move(item));
    }
    int status = 0;
    UploadBatchEvents events;
    events.finished = [&](std::size_t i, const UploadResult& r) {
        std::string detail;
        if (r.error)
            detail = r.error->code() != 0 ? std::to_string(r.error->code()) + " " + r.error->what()
                                          : r.error->what();
        else if (r.outcome == UploadOutcome::Failed)
            detail = "size " + std::to_string(r.remoteSize) + " on the server, " +
                     std::to_string(r.localSize) + " here";
        std::printf("%s\t%s\t%s\n", OutcomeName(r.outcome), items[i].finalName.c_str(),
                    detail.c_str());
        if (r.outcome != UploadOutcome::Sent)
            status = 1;
    };
    SafeUploadBatch(ftp, items, events);
    return status;
}

// Each file by the engine's download (EPSV, RETR), one after another on one session.
int Fetch(FtpClient& ftp, const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i)
        ftp.Get(args[i], args[0] + "/" + BaseName(args[i]));
    return 0;
}

// The server's hash of the file just moved against ours, and how long the
// server took to give it (it reads the file again).
int CompareHash(FtpClient& ftp, const std::string& remote) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<HashComparison> c = ftp.CompareHash(remote);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("hash %s %s %.3f\n", c ? HashAlgorithmName(c->algorithm) : "-",
                !c             ? "none"
                : c->Matches() ? "match"
                               : "differs",
                took.count());
    return c && !c->Matches() ? 1 : 0;
}

// A lost connection, as the transfer windows tell it: not a refusal of the
// server, not a fault of the local file.
bool ConnectionLost(const FtpError& e) {
    return e.kind() == FtpError::Kind::Connection || e.kind() == FtpError::Kind::Timeout ||
           e.kind() == FtpError::Kind::NotConnected;
}

const char* FromStartName(FromStartReason reason) {
    switch (reason) {
    case FromStartReason::None:
        return "none";
    case FromStartReason::NoPartial:
        return "no-partial";
    case FromStartReason::NoResume:
        return "no-resume";
    case FromStartReason::RestRefused:
        return "rest-refused";
    case FromStartReason::FileChanged:
        return "file-changed";
    case FromStartReason::TailDiffers:
        break;
    }
    return "tail-differs";
}

// The download window's way through a line that drops: the file from its first
// byte; after a lost connection the wait of the next try, a new session, the
// same folder, and the partial going on where the checks allow. The tries in a
// row start again once a try got past the furthest byte reached before.
int GetReconnecting(FtpClient& ftp, const std::string& remote, const std::string& local,
                    int waitPercent) {
    const std::string folder = ftp.RetrieveCurrentDir();
    const FileStamp noted = RemoteStamp(ftp, remote);
    std::int64_t size = noted.size;
    if (size < 0)
        size = ListedSize(ftp, remote).value_or(-1);
    zev::TentativasReconexao tries(waitPercent);
    std::int64_t countFrom = 0; // the byte of the file at which this try's count begins
    std::int64_t count = 0;     // what this try's data connections brought so far
    std::int64_t moved = 0;     // what the tries before brought
    std::int64_t furthest = 0;  // the furthest byte of the file reached before this try
    ftp.OnWork = [&count](WorkMode, std::int64_t n) { count = n; };
    int reconnected = 0;
    for (bool again = false;; again = true) {
        count = 0;
        countFrom = 0;
        try {
            if (again) {
                ++reconnected;
                ftp.Connect();
                ftp.ChangeDir(folder);
                const ResumePlan plan = ContinueDownload(
                    ftp, remote, local, noted, RemoteStamp(ftp, remote), [&](std::int64_t at) {
                        // A second transfer of the same try (the compared bytes
                        // differed) counts from zero again.
                        moved += count;
                        count = 0;
                        countFrom = at;
                    });
                if (plan.reason != FromStartReason::None)
                    std::fprintf(stderr, "ftp-probe: from the first byte (%s)\n",
                                 FromStartName(plan.reason));
            } else {
                ftp.Get(remote, local, size);
            }
            break;
        } catch (const FtpError& e) {
            if (!ConnectionLost(e))
                throw;
            moved += count;
            if (countFrom + count > furthest) {
                tries.MoveuDados();
                furthest = countFrom + count;
            }
            const std::optional<int> wait = tries.ProximaEspera();
            if (!wait)
                throw;
            std::fprintf(stderr, "ftp-probe: %s; try %d of %d in %d ms\n", e.what(),
                         tries.Tentativa(), zev::TentativasReconexao::kMaximo, *wait);
            std::this_thread::sleep_for(std::chrono::milliseconds(*wait));
        }
    }
    std::printf("reconnected %d moved %lld\n", reconnected, static_cast<long long>(moved + count));
    if (ftp.Settings().hashCheck != HashPolicy::Off)
        return CompareHash(ftp, remote);
    return 0;
}

int Run(FtpClient& ftp, const std::string& command, const std::vector<std::string>& args,
        int waitPercent) {
    if (command == "get-reconnecting")
        return args.size() != 2 ? Usage() : GetReconnecting(ftp, args[0], args[1], waitPercent);
    if (command == "batch")
        return args.empty() ? Usage() : Batch(ftp, args);
    if (command == "fetch")
        return args.size() < 2 ? Usage() : Fetch(ftp, args);
    const std::map<std::string, std::size_t> arity = {{"pwd", 0},   {"ls", 0},   {"get", 2},
                                                      {"put", 2},   {"size", 1}, {"mkdir", 1},
                                                      {"rmdir", 1}, {"rm", 1},   {"mv", 2}};
    const auto it = arity.find(command);
    if (it == arity.end() || it->second != args.size())
        return Usage();
    if (command == "pwd") {
        std::printf("%s\n", ftp.RetrieveCurrentDir().c_str());
    } else if (command == "ls") {
        // Printed and dropped a piece at a time: nothing here reads the listing again.
        ListingPrinter printer;
        ftp.ListWithoutKeeping(
            [&printer](const ListEntry* first, std::size_t count) { printer.Print(first, count); });
        printer.Flush();
    } else if (command == "get" || command == "put") {
        if (command == "get") {
            // As the download window does: the size the server gives, from SIZE or
            // else from its listing, and not a byte past it.
            std::int64_t size = ftp.Size(args[0]);
            if (size < 0)
                size = ListedSize(ftp, args[0]).value_or(-1);
            ftp.Get(args[0], args[1], size);
        } else {
            ftp.Put(args[0], args[1], true);
        }
        if (ftp.Settings().hashCheck != HashPolicy::Off)
            return CompareHash(ftp, command == "get" ? args[0] : args[1]);
    } else if (command == "size") {
        const std::int64_t size = ftp.Size(args[0]);
        std::printf("%lld\n", static_cast<long long>(size));
        if (size < 0) {
            std::fprintf(stderr, "ftp-probe: the server gave no size for %s\n", args[0].c_str());
            return 1;
        }
    } else if (command == "mkdir") {
        ftp.MakeDir(args[0]);
    } else if (command == "rmdir") {
        ftp.RemoveDir(args[0]);
    } else if (command == "rm") {
        ftp.Delete(args[0]);
    } else if (command == "mv") {
        ftp.Rename(args[0], args[1]);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    FtpClient ftp;
    ClientSettings& settings = ftp.Settings();
    int waitPercent = 100;
    std::size_t i = 0;
    for (; i < words.size() && words[i].rfind("--", 0) == 0; ++i) {
        const std::string& option = words[i];
        if (option == "--tls=off")
            settings.tls = TlsMode::Off;
        else if (option == "--tls=auto")
            settings.tls = TlsMode::WhenOffered;
        else if (option == "--tls=required")
            settings.tls = TlsMode::Required;
        else if (option == "--hash=off")
            settings.hashCheck = HashPolicy::Off;
        else if (option == "--hash=auto")
            settings.hashCheck = HashPolicy::WhenOffered;
        else if (option == "--hash=required")
            settings.hashCheck = HashPolicy::Required;
        else if (option.rfind("--ca=", 0) == 0)
            settings.caFile = option.substr(5);
        else if (option.rfind("--wait=", 0) == 0)
            waitPercent = std::atoi(option.c_str() + 7);
        else
            return Usage();
    }
    if (words.size() < i + 2)
        return Usage();
    const auto url = ParseProbeUrl(words[i]);
    if (!url)
        return Usage();
    settings.host = url->host;
    settings.port = url->port;
    settings.user = url->user;
    if (const char* password = std::getenv("FTP_PASSWORD"))
        settings.password = password;
    const std::string command = words[i + 1];
    const std::vector<std::string> args(words.begin() + static_cast<long>(i) + 2, words.end());

    try {
        ftp.Connect();
        if (!url->dir.empty())
            ftp.ChangeDir(url->dir);
        const int status = Run(ftp, command, args, waitPercent);
        std::fflush(stdout);
        ftp.Disconnect();
        return status;
    } catch (const FtpError& e) {
        if (e.code() != 0)
            std::fprintf(stderr, "ftp-probe: %d %s\n", e.code(), e.what());
        else
            std::fprintf(stderr, "ftp-probe: %s\n", e.what());
        ftp.Disconnect();
        return 1;
    }
}
