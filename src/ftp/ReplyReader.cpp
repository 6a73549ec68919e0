// The control connection: splitting replies and reading the texts of PWD, PASV,
// EPSV, SIZE and FEAT.

#include "FtpError.h"
#include "Parsers.h"
#include "TextoAscii.h"

#include <algorithm>

namespace zev::ftp {

namespace {

// Compares with ASCII directly: unlike std::isdigit it depends on no locale and accepts negative
// char values.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes off one CR at most, so lines ended by a bare LF pass through unchanged.
std::string_view WithoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// RFC 959: three digits, the first 1 to 5, then a space (last line), a hyphen
// (first line of several) or nothing.
bool IsReplyStart(std::string_view line) {
    return line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && IsDigit(line[1]) &&
           IsDigit(line[2]) && (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

// For code 230, "230 Done" and a bare "230" end the reply; "230-More" and "2301" do not.
bool IsLastLine(std::string_view line, std::string_view code) {
    return line.size() >= 3 && line.substr(0, 3) == code && (line.size() == 3 || line[3] == ' ');
}

// What an error message may quote of a line the server sent: short, printable.
std::string Quote(std::string_view line) {
    std::string out;
    for (char c : line.substr(0, 80)) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and turn
        // into '?', spoiling UTF-8 text.
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u != 0x7f ? c : '?');
    }
    return "\"" + out + (line.size() > 80 ? "...\"" : "\"");
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// One number of a PASV reply (0..255, at most three digits) at text[pos].
std::optional<int> Octet(std::string_view text, std::size_t& pos) {
    std::size_t end = pos;
    // Looks at up to four digits, so that "1234" is refused as too long instead of being read as
    // 123 with a 4 left over. pos moves only on success.
    while (end < text.size() && IsDigit(text[end]) && end - pos < 4) {
        ++end;
    }
    if (end == pos || end - pos > 3) {
        return std::nullopt;
    }
    const int v = static_cast<int>(*NumeroDecimal(text.substr(pos, end - pos)));
    if (v > 255) {
        return std::nullopt;
    }
    pos = end;
    return v;
}

void SkipSpaces(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
}

} // namespace

// Only stores the bytes; the parsing is done in Next(), which is to be called until it returns
// nullopt, as one piece may hold several replies.
void ReplyReader::Feed(std::string_view bytes) {
    buffer_.append(bytes);
}

void ReplyReader::Reset() {
    buffer_.clear();
    lineStart_ = 0;
    searched_ = 0;
    pending_.reset();
}

// Takes one line per turn of the loop. A single-line reply is returned at once; the first line of
// a longer one opens pending_, which gathers the following lines, over several calls if need be,
// until the closing line arrives.
std::optional<Reply> ReplyReader::Next() {
    for (;;) {
        const std::size_t end = buffer_.find('\n', std::max(lineStart_, searched_));
        if (end == std::string::npos) {
            searched_ = buffer_.size();
            // Bounds the memory taken by a line whose LF never comes. Reset also drops a
            // multi-line reply still open.
            if (buffer_.size() - lineStart_ > kMaxLine) {
                Reset();
                throw FtpError(FtpError::Kind::Protocol, "reply line from the server too long");
            }
            return std::nullopt;
        }
        // A copy, not a view: the line is still used after it has been erased from buffer_.
        const std::string line(
            WithoutCr(std::string_view(buffer_).substr(lineStart_, end - lineStart_)));
        lineStart_ = end + 1;
        searched_ = lineStart_;

        if (!pending_) {
            if (!IsReplyStart(line)) {
                // Erased before the throw, so that the next call starts at the following line and
                // does not fail on this one again.
                buffer_.erase(0, lineStart_);
                lineStart_ = searched_ = 0;
                throw FtpError(FtpError::Kind::Protocol,
                               "unexpected line from the server: " + Quote(line));
            }
            Reply reply;
            reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            // A bare "220" has only 3 characters; substr(4) would throw on it, while substr(3)
            // gives an empty text.
            reply.text = line.substr(std::min<std::size_t>(4, line.size()));
            if (line.size() == 3 || line[3] == ' ') {
                // Only the bytes up to this line's LF go; replies that came in the same piece stay
                // for the next call.
                buffer_.erase(0, lineStart_);
                lineStart_ = searched_ = 0;
                return reply;
            }
            pending_ = std::move(reply);
            continue;
        }

        // Inside a multi-line reply lines may start with anything; it ends at the
        // first line that starts with the same code and a space.
        const std::string code = std::to_string(pending_->code);
        std::string_view text = line;
        const bool last = IsLastLine(text, code);
        if (last) {
            text.remove_prefix(std::min<std::size_t>(4, text.size()));
        } else if (text.size() >= 4 && text.substr(0, 3) == code && text[3] == '-') {
            text.remove_prefix(4);
        }
        // Joined by hand, since the LF was cut off with the line. "211-Features:", " UTF8" and
        // "211 End" give "Features:\n UTF8\nEnd".
        pending_->text.push_back('\n');
        pending_->text.append(text);
        if (last) {
            buffer_.erase(0, lineStart_);
            lineStart_ = searched_ = 0;
            Reply reply = std::move(*pending_);
            // Moving the value out leaves the optional engaged; without the reset the next reply
            // would be taken as more lines of this one.
            pending_.reset();
            return reply;
        }
        if (pending_->text.size() > kMaxReply) {
            // Drops all buffered bytes, not just this line: the remaining lines of the reply would
            // otherwise be read as new replies.
            Reset();
            throw FtpError(FtpError::Kind::Protocol, "reply from the server too long");
        }
    }
}

std::optional<std::string> ParsePwdReply(std::string_view replyText) {
    const std::size_t open = replyText.find('"');
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    std::string path;
    // The text "/a""b" gives /a"b. Running out of text before a closing quote gives nullopt, not a
    // partial path.
    for (std::size_t i = open + 1; i < replyText.size(); ++i) {
        if (replyText[i] != '"') {
            path.push_back(replyText[i]);
        } else if (i + 1 < replyText.size() && replyText[i + 1] == '"') {
            path.push_back('"'); // RFC 959: a quote inside the name is doubled
            ++i;
        } else {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<PassiveEndpoint> ParsePasvReply(std::string_view replyText) {
    // Tries every number as the start of the six, so the wording around them does not matter. In
    // "227 Entering Passive Mode (10,0,0,5,195,80)" the 227 has no comma after it and the search
    // moves on to 10. A start in the middle of a number is skipped, or "1192,..." would be read
    // from its 192.
    for (std::size_t start = 0; start < replyText.size(); ++start) {
        if (!IsDigit(replyText[start]) || (start > 0 && IsDigit(replyText[start - 1]))) {
            continue;
        }
        std::size_t pos = start;
        int n[6] = {};
        int got = 0;
        for (; got < 6; ++got) {
            if (got > 0) {
                SkipSpaces(replyText, pos);
                if (pos >= replyText.size() || replyText[pos] != ',') {
                    break;
                }
                ++pos;
                SkipSpaces(replyText, pos);
            }
            const auto v = Octet(replyText, pos);
            if (!v) {
                break;
            }
            n[got] = *v;
        }
        if (got < 6 || (pos < replyText.size() && IsDigit(replyText[pos]))) {
            continue;
        }
        // The high byte comes first: 195,80 is 195 * 256 + 80 = 50000.
        const int port = n[4] * 256 + n[5];
        if (port == 0) {
            return std::nullopt;
        }
        PassiveEndpoint endpoint;
        endpoint.host = std::to_string(n[0]) + "." + std::to_string(n[1]) + "." +
                        std::to_string(n[2]) + "." + std::to_string(n[3]);
        endpoint.port = static_cast<std::uint16_t>(port);
        return endpoint;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> ParseEpsvReply(std::string_view replyText) {
    // RFC 2428: "(<d><d><d><port><d>)", the delimiter any printable non-digit.
    for (std::size_t open = replyText.find('('); open != std::string_view::npos;
         open = replyText.find('(', open + 1)) {
        const std::string_view rest = replyText.substr(open + 1);
        // The shortest valid rest is "|||1|)", six characters. A later parenthesis leaves even
        // less, so the search ends here.
        if (rest.size() < 6) {
            break;
        }
        const char d = rest[0];
        if (d < 33 || d > 126 || IsDigit(d) || rest[1] != d || rest[2] != d) {
            continue;
        }
        // The port starts after the three delimiters. For "(|||6446|)" end stops at 7, with the
        // fourth delimiter at 7 and the closing parenthesis at 8.
        std::size_t end = 3;
        while (end < rest.size() && IsDigit(rest[end])) {
            ++end;
        }
        if (end + 1 >= rest.size() || rest[end] != d || rest[end + 1] != ')' || end - 3 > 5) {
            continue;
        }
        const auto port = NumeroDecimal(rest.substr(3, end - 3));
        // A port out of range does not end the search; the next parenthesis is tried.
        if (port && *port >= 1 && *port <= 65535) {
            return static_cast<std::uint16_t>(*port);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> ParseSizeReply(std::string_view replyText) {
    std::string_view t = Trim(replyText);
    // The text normally holds the number alone; accept the whole line too.
    if (t.size() > 4 && IsDigit(t[0]) && IsDigit(t[1]) && IsDigit(t[2]) && t[3] == ' ') {
        // The code is cut off only when the text as a whole is no number: "213 1024" then leaves
        // "1024".
        if (!NumeroDecimal(t)) {
            t = Trim(t.substr(4));
        }
    }
    return NumeroDecimal(t);
}

std::optional<std::string> ParseMdtmReply(std::string_view replyText) {
    std::string_view t = Trim(replyText);
    if (t.size() > 4 && t.substr(0, 4) == "213 ")
        t = Trim(t.substr(4));
    std::size_t digits = 0;
    while (digits < t.size() && IsDigit(t[digits]))
        ++digits;
    // Exactly the 14 digits of YYYYMMDDHHMMSS; the values themselves, such as the month, are not
    // checked.
    if (digits != 14)
        return std::nullopt;
    std::size_t end = digits;
    if (end < t.size() && t[end] == '.') {
        ++end;
        while (end < t.size() && IsDigit(t[end]))
            ++end;
    }
    // Nothing may follow, and a dot needs a digit after it: "20240305090700.5" passes,
    // "20240305090700." does not.
    if (end != t.size() || t[end - 1] == '.')
        return std::nullopt;
    return std::string(t);
}

std::vector<std::string> ParseFeatReply(std::string_view replyText) {
    std::vector<std::string_view> lines;
    // With <= a text ending in LF yields a last empty line too, which then counts as the closing
    // line below.
    for (std::size_t pos = 0; pos <= replyText.size();) {
        std::size_t end = replyText.find('\n', pos);
        if (end == std::string_view::npos) {
            end = replyText.size();
        }
        lines.push_back(replyText.substr(pos, end - pos));
        pos = end + 1;
    }
    std::vector<std::string> features;
    // Keeps the order of first appearance and drops repeats, such as a line and a choice that come
    // out the same.
    auto add = [&](std::string f) {
        if (std::find(features.begin(), features.end(), f) == features.end()) {
            features.push_back(std::move(f));
        }
    };
    // The first and last lines frame the list ("Features:" ... "End").
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string line = MaiusculasAscii(Trim(lines[i]));
        if (line.empty()) {
            continue;
        }
        const std::size_t space = line.find(' ');
        // Without a space, find gives npos and the word is the whole line.
        const std::string word = line.substr(0, space);
        add(word);
        if (space == std::string::npos) {
            continue;
        }
        const std::string rest(Trim(std::string_view(line).substr(space + 1)));
        if (rest.empty()) {
            continue;
        }
        // The line " AUTH TLS;SSL" adds "AUTH" and "AUTH TLS;SSL" up to here, then "AUTH TLS" and
        // "AUTH SSL" from the loop below.
        add(word + " " + rest);
        if (rest.find(';') == std::string::npos) {
            continue;
        }
        std::size_t pos = 0;
        while (pos <= rest.size()) {
            std::size_t end = rest.find(';', pos);
            if (end == std::string::npos) {
                end = rest.size();
            }
            const std::string_view choice = Trim(std::string_view(rest).substr(pos, end - pos));
            // A list ending in ';', as in "MLST type*;size*;", leaves an empty last choice.
            if (!choice.empty()) {
                add(word + " " + std::string(choice));
            }
            pos = end + 1;
        }
    }
    return features;
}

} // namespace zev::ftp
