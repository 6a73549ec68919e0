#pragma once
// Everything the client reads from the server goes through these functions:
// control-connection replies, PWD/PASV/EPSV/SIZE texts and directory listings.

#include "FtpTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev::ftp {

struct Reply {
    int code = 0;
    std::string text; // every line of the reply, joined with '\n', without CR LF
    bool positivePreliminary() const { return code >= 100 && code < 200; }
    bool positiveCompletion() const { return code >= 200 && code < 300; }
    bool positiveIntermediate() const { return code >= 300 && code < 400; }
};

// Splits the control stream into replies (RFC 959 single and multi-line forms).
// Feed bytes as they arrive; Next() gives each complete reply once.
// A line that cannot start a reply makes Next() throw FtpError(Kind::Protocol).
class ReplyReader {
public:
    void Feed(std::string_view bytes);
    std::optional<Reply> Next();
    void Reset();

private:
    std::string buffer_;
    std::size_t scanned_ = 0;
};

// PWD: the text between the first two double quotes, doubled quotes undone.
std::optional<std::string> ParsePwdReply(std::string_view replyText);

struct PassiveEndpoint {
    std::string host; // as the server wrote it (the client does not trust it)
    std::uint16_t port = 0;
};
std::optional<PassiveEndpoint> ParsePasvReply(std::string_view replyText); // 227 (h1,h2,h3,h4,p1,p2)
std::optional<std::uint16_t> ParseEpsvReply(std::string_view replyText);   // 229 (|||port|)
std::optional<std::int64_t> ParseSizeReply(std::string_view replyText);    // 213 N

// FEAT lines, upper-cased first words ("MLST", "UTF8", "AUTH TLS", "SIZE"...).
std::vector<std::string> ParseFeatReply(std::string_view replyText);

// One line of a listing; nullopt for lines that are not entries ("total 12",
// garbage, "." and ".." are kept). MLSD facts ("type=dir;size=1;modify=...; name").
std::optional<ListEntry> ParseMlsdLine(std::string_view line);
// LIST in Unix "ls -l" form (links are ItemType::Other) or in the Windows/IIS form.
std::optional<ListEntry> ParseListLine(std::string_view line);
// A whole listing (lines split on LF or CR LF); unparseable lines are skipped.
std::vector<ListEntry> ParseListing(std::string_view data, bool mlsd);

} // namespace zev::ftp
