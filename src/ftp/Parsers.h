#pragma once
// Everything the client reads from the server goes through these functions:
// control-connection replies, PWD/PASV/EPSV/SIZE texts and directory listings.
// Names stay the bytes the server sent; the client decodes them.

#include "FtpTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev::ftp {

struct Reply {
    int code = 0;
    // Every line of the reply joined with '\n', without CR LF and without the
    // "123 " / "123-" code prefix of the first and last lines (inner lines that
    // repeat "123-" lose it too). FEAT keeps the leading space of its feature lines.
    std::string text;
    bool positivePreliminary() const { return code >= 100 && code < 200; }
    bool positiveCompletion() const { return code >= 200 && code < 300; }
    bool positiveIntermediate() const { return code >= 300 && code < 400; }
};

// Splits the control stream into replies (RFC 959 single and multi-line forms).
// Feed bytes as they arrive; Next() gives each complete reply once.
// A line that cannot start a reply makes Next() throw FtpError(Kind::Protocol);
// the line is dropped, so the following call goes on after it. So does a reply
// line longer than kMaxLine or a reply longer than kMaxReply.
class ReplyReader {
public:
    static constexpr std::size_t kMaxLine = 64 * 1024;
    static constexpr std::size_t kMaxReply = 1024 * 1024;

    void Feed(std::string_view bytes);
    std::optional<Reply> Next();
    void Reset();

private:
    // Bytes of buffer_ before lineStart_ belong to pending_ (a multi-line reply
    // still open); no LF lies between lineStart_ and searched_. Each byte is looked
    // at once, however the stream is cut.
    std::string buffer_;
    std::size_t lineStart_ = 0;
    std::size_t searched_ = 0;
    std::optional<Reply> pending_;
};

// PWD: the text between the first two double quotes, doubled quotes undone.
std::optional<std::string> ParsePwdReply(std::string_view replyText);

struct PassiveEndpoint {
    std::string host; // as the server wrote it (the client does not trust it)
    std::uint16_t port = 0;
};
std::optional<PassiveEndpoint>
ParsePasvReply(std::string_view replyText);                              // 227 (h1,h2,h3,h4,p1,p2)
std::optional<std::uint16_t> ParseEpsvReply(std::string_view replyText); // 229 (|||port|)
std::optional<std::int64_t> ParseSizeReply(std::string_view replyText);  // 213 N
// 213 YYYYMMDDHHMMSS[.F...]: the digits (and fraction) as the server wrote them.
std::optional<std::string> ParseMdtmReply(std::string_view replyText);

// FEAT lines, upper-cased: the first word of each ("MLST", "UTF8", "SIZE"...), the
// whole line ("REST STREAM", "AUTH TLS"), and for lists such as "AUTH TLS;SSL" each
// choice with the first word ("AUTH TLS", "AUTH SSL").
std::vector<std::string> ParseFeatReply(std::string_view replyText);

// The current UTC date and time: the year that a recent "ls -l" date leaves out is
// guessed from it.
DateTime CurrentUtc();

// One line of a listing; nullopt for lines that are not entries ("total 12",
// garbage, "." and ".." are kept). MLSD facts ("type=dir;size=1;modify=...; name").
std::optional<ListEntry> ParseMlsdLine(std::string_view line);
// LIST in Unix "ls -l" form (links are ItemType::Other) or in the Windows/IIS form.
// A date without a year ("Mar  5 09:07") gets now's year, or the year before when
// that would put it more than a day after now.
std::optional<ListEntry> ParseListLine(std::string_view line, const DateTime& now);
std::optional<ListEntry> ParseListLine(std::string_view line); // now = CurrentUtc()
// A whole listing (lines split on LF or CR LF); unparseable lines are skipped.
// Never throws.
std::vector<ListEntry> ParseListing(std::string_view data, bool mlsd, const DateTime& now);
std::vector<ListEntry> ParseListing(std::string_view data, bool mlsd);
// The same, adding the entries at the end of `entries` (a listing that arrives in
// pieces). Never throws.
void AppendListing(std::string_view data, bool mlsd, const DateTime& now,
                   std::vector<ListEntry>& entries);
// The same from entries[used] on, writing over the entries already there (their
// names keep their room): a listing handed on a piece at a time parses each piece
// over the one before without an allocation per entry. Returns the number of
// entries now in use; those after it are left over. Never throws.
std::size_t ParseListingInPlace(std::string_view data, bool mlsd, const DateTime& now,
                                std::vector<ListEntry>& entries, std::size_t used);

} // namespace zev::ftp
