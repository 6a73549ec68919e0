// What the client reads from the server: replies, reply texts and listings.

#include "FtpError.h"
#include "Parsers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace zev::ftp;

namespace {

// Checks how raw text from a server becomes replies, single values and directory entries. The
// reader tests push bytes in with Feed and take finished replies out with Next; the others hand a
// table of texts to a parse function and compare the result with the expected one. An empty
// optional means the text was refused, which differs from an entry that is kept with an unknown
// field, shown as size -1 or a default date. The current time is passed in as `now`, so guesses
// about a missing year do not depend on the day of the run.
struct ExpectedReply {
    int code;
    std::string text;
};

// Feeds the stream in pieces of `piece` bytes and collects every reply.
std::vector<ExpectedReply> ReadAll(const std::string& stream, std::size_t piece) {
    ReplyReader reader;
    std::vector<ExpectedReply> got;
    // The last piece may be shorter than the rest, since substr stops at the end of the stream.
    for (std::size_t pos = 0; pos < stream.size(); pos += piece) {
        reader.Feed(std::string_view(stream).substr(pos, piece));
        // Drained after each piece, because one piece can complete several replies: "150 Opening"
        // and "226 Done" arrive together when the piece is the whole stream.
        while (auto r = reader.Next()) {
            got.push_back({r->code, r->text});
        }
    }
    return got;
}

// Parts left out are zero, so a date without a time means midnight.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTime{y, mo, d, h, mi, s};
}

} // namespace

TEST(ReplyReader, SplitsStreamsCutAnywhere) {
    struct Case {
        std::string stream;
        std::vector<ExpectedReply> replies;
    };
    // The expected text has the code and its separator taken off the first and last lines, and the
    // lines joined by a single line feed whether they came with CR LF or LF. A closing line that
    // is just the code adds an empty line: "421-Bye" and "421" give "Bye" followed by a line feed.
    const std::vector<Case> cases = {
        {"220 Ready\r\n", {{220, "Ready"}}},
        {"230 Bare LF\n", {{230, "Bare LF"}}},
        {"200\r\n", {{200, ""}}},
        {"150 Opening\r\n226 Done\r\n", {{150, "Opening"}, {226, "Done"}}},
        {"211-Features:\r\n MLST type*;size*;\r\n UTF8\r\n211 End\r\n",
         {{211, "Features:\n MLST type*;size*;\n UTF8\nEnd"}}},
        // Inner lines may start with anything, other codes included; a repeated
        // "250-" prefix is dropped.
        {"250-first\r\n200 not the end\r\n\r\n250-again\r\n 250 indented\r\n250 last\n",
         {{250, "first\n200 not the end\n\nagain\n 250 indented\nlast"}}},
        {"421-Bye\n421\n331 Next\r\n", {{421, "Bye\n"}, {331, "Next"}}},
        {"257 \"/a b\" is current\r\n", {{257, "\"/a b\" is current"}}},
    };
    for (const auto& c : cases) {
        // From single bytes up to the whole stream at once, so that cuts fall inside codes,
        // between CR and LF, and between replies. The result must be the same for all of them.
        for (std::size_t piece = 1; piece <= c.stream.size(); ++piece) {
            SCOPED_TRACE(c.stream + " in pieces of " + std::to_string(piece));
            const auto got = ReadAll(c.stream, piece);
            // Stops before the loop below would index past the shorter list.
            ASSERT_EQ(got.size(), c.replies.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].code, c.replies[i].code);
                EXPECT_EQ(got[i].text, c.replies[i].text);
            }
        }
    }
}

TEST(ReplyReader, WaitsForTheWholeReply) {
    ReplyReader reader;
    // The trailing "211" is still open: a blank after it would end the reply and a dash would not.
    // The reader must not decide before the line is complete, and the next piece turns it into an
    // inner line.
    reader.Feed("211-Features:\r\n UTF8\r\n211");
    EXPECT_FALSE(reader.Next());
    reader.Feed("-not yet\r\n");
    EXPECT_FALSE(reader.Next());
    reader.Feed("211 End\r\n");
    const auto reply = reader.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, "Features:\n UTF8\nnot yet\nEnd");
    // A reply is handed out once; after that the reader is empty again.
    EXPECT_FALSE(reader.Next());
}

TEST(ReplyReader, LineThatCannotStartAReplyIsAProtocolError) {
    // Taken as std::string rather than as literals so that the `+` below can join them. The rows
    // cover too few and too many digits, a first digit of 0 or 6, a leading blank, an empty line
    // and letters.
    for (const std::string line :
         {"hello\r\n", "22 short\r\n", "2200 four digits\r\n", "abc\r\n", "\r\n", "620 six\r\n",
          "022 leading zero\r\n", " 220 indented\r\n", "22a x\r\n"}) {
        SCOPED_TRACE(line);
        ReplyReader reader;
        // Both lines go in together, so the error is known to use up the bad line and nothing
        // beyond it.
        reader.Feed(line + "220 after\r\n");
        try {
            reader.Next();
            // Reached only if Next returned. ADD_FAILURE records that without throwing, so the
            // checks after the handler still run.
            ADD_FAILURE() << "no error";
        } catch (const FtpError& e) {
            EXPECT_EQ(e.kind(), FtpError::Kind::Protocol);
        }
        // The bad line is gone: the reply after it is read normally.
        const auto next = reader.Next();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->code, 220);
    }
}

TEST(ReplyReader, EndlessLineOrReplyIsAProtocolError) {
    ReplyReader line;
    // There is no line end in it: without a limit the reader would go on waiting and storing.
    line.Feed(std::string(ReplyReader::kMaxLine + 1, 'x'));
    EXPECT_THROW(line.Next(), FtpError);

    ReplyReader reply;
    reply.Feed("211-start\r\n");
    const std::string inner(100, 'y');
    // The lines are short, so the line limit plays no part and only the sum can be too large. The
    // loop runs until the count times 100 exceeds kMaxReply, which makes the inner text alone
    // larger than the limit. The closing "211 " line never comes.
    for (std::size_t n = 0; n * inner.size() <= ReplyReader::kMaxReply; ++n) {
        reply.Feed(inner + "\r\n");
    }
    EXPECT_THROW(reply.Next(), FtpError);
}

TEST(ReplyReader, ResetDropsAPartialReply) {
    ReplyReader reader;
    reader.Feed("211-half\r\n");
    EXPECT_FALSE(reader.Next());
    // Without the reset, "220 fresh" would be read as one more inner line of the open 211 reply,
    // and Next would still have nothing to give. This is the state a new connection needs after
    // one that broke off.
    reader.Reset();
    reader.Feed("220 fresh\r\n");
    const auto reply = reader.Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 220);
}

TEST(ReplyTexts, Pwd) {
    // The path is the first quoted part, and a doubled quote inside it stands for one. In the row
    // that ends in three quotes, the first two give a quote and the third closes the path. Empty
    // quotes give an empty path, which is not the same as no path.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"\"/\" is the current directory", "/"},
        {"\"/zevdados/Notas\"", "/zevdados/Notas"},
        {"257 \"/new\" created", "/new"},
        {"\"/a \"\"quoted\"\" b\" is current", "/a \"quoted\" b"},
        {"\"/ends with quote\"\"\"", "/ends with quote\""},
        {"\"\" empty", ""},
        {"\"/first\" and \"/second\"", "/first"},
        {"no quotes at all", std::nullopt},
        {"\"/unterminated", std::nullopt},
    };
    for (const auto& [text, path] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParsePwdReply(text), path);
    }
}

TEST(ReplyTexts, Pasv) {
    // An empty `host` marks a text that must be refused; `port` is then not looked at.
    struct Case {
        std::string text;
        std::optional<std::string> host;
        int port;
    };
    // The port is the fifth number times 256 plus the sixth: 4,1 gives 1025 and 255,255 gives
    // 65535. Brackets and the words around the numbers are optional, and blanks after commas are
    // allowed. A number above 255, one of four digits, five numbers instead of six, or a port of 0
    // is refused.
    const std::vector<Case> cases = {
        {"Entering Passive Mode (127,0,0,1,200,10)", "127.0.0.1", 200 * 256 + 10},
        {"227 Entering Passive Mode (10,1,2,3,0,21).", "10.1.2.3", 21},
        {"Entering Passive Mode 127,0,0,1,4,1", "127.0.0.1", 1025},
        {"=192,168,0,1,255,255", "192.168.0.1", 65535},
        {"(127, 0, 0, 1, 4, 1)", "127.0.0.1", 1025},
        {"(256,0,0,1,4,1)", std::nullopt, 0},
        {"(127,0,0,1,4,1000)", std::nullopt, 0},
        {"(127,0,0,1,4)", std::nullopt, 0},
        {"(127,0,0,1,0,0)", std::nullopt, 0},
        {"(0127,0,0,1,4,1)", std::nullopt, 0},
        {"Passive mode refused", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = ParsePasvReply(c.text);
        // Comparing presence first makes both sides usable below: if `got` holds a value, so does
        // `c.host`.
        ASSERT_EQ(got.has_value(), c.host.has_value());
        if (got) {
            EXPECT_EQ(got->host, *c.host);
            EXPECT_EQ(got->port, c.port);
        }
    }
}

TEST(ReplyTexts, Epsv) {
    // The separator may be another character than "|", as in "!!!21!", but not a digit: in
    // "(111211)" it could not be told from the port. A bracket that does not hold the pattern is
    // skipped and the search goes on, as with "(bad)". The port must lie between 1 and 65535.
    const std::vector<std::pair<std::string, std::optional<std::uint16_t>>> cases = {
        {"Entering Extended Passive Mode (|||6446|)", 6446},
        {"229 Entering Extended Passive Mode (!!!21!)", 21},
        {"x (bad) then (|||99|)", 99},
        {"(|||65535|)", 65535},
        {"(|||0|)", std::nullopt},
        {"(|||65536|)", std::nullopt},
        {"(|||abc|)", std::nullopt},
        {"(||6446|)", std::nullopt},
        {"(|||6446)", std::nullopt},
        {"(111211)", std::nullopt},
        {"(|||", std::nullopt},
    };
    for (const auto& [text, port] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseEpsvReply(text), port);
    }
}

TEST(ReplyTexts, Size) {
    // The largest value is 2^63 - 1. One more must be refused, because wrapping round would give a
    // negative size. A leading reply code and surrounding blanks or a CR are dropped, but other
    // text after the number spoils it.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"12345", 12345},
        {"0", 0},
        {"5368709120", 5368709120LL},
        {"213 77", 77},
        {" 42 \r", 42},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt},
        {"-1", std::nullopt},
        {"12 bytes", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseSizeReply(text), size);
    }
}

TEST(ReplyTexts, Mdtm) {
    // The time stays text, fraction included, and is not turned into a DateTime. Fourteen digits
    // are required, and the only thing that may follow them is a point with digits, apart from
    // blanks at the ends.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"20261218054512", "20261218054512"},
        {"213 20261218054512", "20261218054512"},
        {" 20261218054512.123 ", "20261218054512.123"},
        {"2026121805451", std::nullopt},   // a digit short
        {"20261218054512.", std::nullopt}, // a point without a fraction
        {"20261218054512 UTC", std::nullopt},
        {"File not found", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, time] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseMdtmReply(text), time);
    }
}

TEST(ReplyTexts, Feat) {
    // Names come out in capitals, so callers can look for one spelling. A feature with parameters
    // is listed both alone and with each of them: "AUTH TLS;SSL" gives AUTH, AUTH TLS and AUTH
    // SSL.
    const auto f = ParseFeatReply(
        "Features:\n MLST type*;size*;modify*;\n utf8\n SIZE\n AUTH TLS;SSL\n REST STREAM\nEnd");
    for (const std::string name :
         {"MLST", "UTF8", "SIZE", "AUTH", "AUTH TLS", "AUTH SSL", "REST", "REST STREAM"}) {
        EXPECT_NE(std::find(f.begin(), f.end(), name), f.end()) << name;
    }
    // The opening and closing lines of the reply are not features, and MDTM is not in this reply.
    for (const std::string name : {"FEATURES:", "END", "MDTM"}) {
        EXPECT_EQ(std::find(f.begin(), f.end(), name), f.end()) << name;
    }
    // A reply of one line has no feature lines, whatever its words say.
    EXPECT_TRUE(ParseFeatReply("No features").empty());
}

TEST(ListParser, Mlsd) {
    // An empty `entry` means that the line yields nothing and a listing would skip it.
    struct Case {
        std::string line;
        std::optional<ListEntry> entry;
    };
    // The moment written as 20240305090700 in the rows below.
    const auto t = At(2024, 3, 5, 9, 7, 0);
    // The first blank ends the facts and all after it is the name, so "a;b c.txt" keeps its
    // semicolon and a second blank stays as the first character of the name; just a CR at the end
    // is cut. Fact names and values are read in any case. For cdir and pdir the name sent is
    // replaced by "." and "..". A fraction of a second is dropped.
    const std::vector<Case> cases = {
        {"type=file;size=1234;modify=20240305090700; report.txt",
         ListEntry{"report.txt", ItemType::File, t, 1234}},
        {"type=dir;modify=20240305090700.123;perm=el; My Folder",
         ListEntry{"My Folder", ItemType::Directory, t, -1}},
        {"Type=FILE;Size=5368709120;Modify=20240305090700; a;b c.txt",
         ListEntry{"a;b c.txt", ItemType::File, t, 5368709120LL}},
        {"type=file;size=1;  leading space", ListEntry{" leading space", ItemType::File, {}, 1}},
        {"type=file;size=2; trailing CR\r", ListEntry{"trailing CR", ItemType::File, {}, 2}},
        {"type=cdir;perm=el; /home/zev", ListEntry{".", ItemType::Directory, {}, -1}},
        {"type=pdir; whatever", ListEntry{"..", ItemType::Directory, {}, -1}},
        {"type=OS.unix=slink:/etc/target;size=5; link", ListEntry{"link", ItemType::Other, {}, 5}},
        {"type=OS.unix=symlink; link2", ListEntry{"link2", ItemType::Other, {}, -1}},
        {"type=OS.unix=chr-1/3; null", ListEntry{"null", ItemType::Other, {}, -1}},
        // A broken date or size leaves the field unknown; the entry stays.
        {"type=file;size=x;modify=2024030509; short", ListEntry{"short", ItemType::File, {}, -1}},
        {"type=file;modify=20241305090700; month13", ListEntry{"month13", ItemType::File, {}, -1}},
        {"type=file;modify=20230229090700; feb29", ListEntry{"feb29", ItemType::File, {}, -1}},
        {"type=file;modify=20240229090700; leap",
         ListEntry{"leap", ItemType::File, At(2024, 2, 29, 9, 7), -1}},
        {"type=file;size=3; caf\xe9 \xc3\xa9",
         ListEntry{"caf\xe9 \xc3\xa9", ItemType::File, {}, 3}},
        {"type=file;size=1; ", std::nullopt},
        {"type=file;size=1;", std::nullopt},
        {"garbage line here", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Compares the whole entry, so a field filled in by mistake fails the row as much as a
        // missing one.
        EXPECT_EQ(ParseMlsdLine(c.line), c.entry);
    }
}

TEST(ListParser, Unix) {
    struct Case {
        std::string line;
        std::optional<ListEntry> entry;
    };
    // Decides the year of lines that give a time in its place. Dec 16 09:07 is about 17 hours
    // ahead and stays in 2026; Dec 17 09:07 is about 41 hours ahead and is taken as 2025.
    const DateTime now = At(2026, 12, 15, 16, 0);
    // One blank after the date ends the columns and the rest is the name: three blanks before
    // "leading.txt" leave two in it. For a link the arrow and target are cut off and the type is
    // Other. A device shows two numbers where the size would be, and the second one is taken, so
    // "1,   3" gives 3.
    const std::vector<Case> cases = {
        {"-rw-r--r--    1 ftp      ftp          1234 Mar  5 09:07 report.txt",
         ListEntry{"report.txt", ItemType::File, At(2026, 3, 5, 9, 7), 1234}},
        // A year-less date up to a day ahead is this year; further ahead, last year.
        {"-rw-r--r--    1 ftp      ftp             1 Dec 16 09:07 tomorrow.txt",
         ListEntry{"tomorrow.txt", ItemType::File, At(2026, 12, 16, 9, 7), 1}},
        {"-rw-r--r--    1 ftp      ftp             1 Dec 17 09:07 later.txt",
         ListEntry{"later.txt", ItemType::File, At(2025, 12, 17, 9, 7), 1}},
        {"drwxr-xr-x    2 1000     1000         4096 Mar  5  2024 Docs",
         ListEntry{"Docs", ItemType::Directory, At(2024, 3, 5), 4096}},
        {"-rw-r--r--    1 1001     1001   5368709120 Jan  1  2024 big.iso",
         ListEntry{"big.iso", ItemType::File, At(2024, 1, 1), 5368709120LL}},
        {"-rw-r--r--    1 user     group          10 Mar  5 09:07   leading.txt",
         ListEntry{"  leading.txt", ItemType::File, At(2026, 3, 5, 9, 7), 10}},
        {"-rw-r--r--    1 user     group          10 Mar  5 09:07 two  spaces ",
         ListEntry{"two  spaces ", ItemType::File, At(2026, 3, 5, 9, 7), 10}},
        {"-rw-r--r--    1 user     group          10 Mar  5 09:07 2024 report.txt",
         ListEntry{"2024 report.txt", ItemType::File, At(2026, 3, 5, 9, 7), 10}},
        {"lrwxrwxrwx    1 root     root            7 Mar  5 09:07 bin -> usr/bin",
         ListEntry{"bin", ItemType::Other, At(2026, 3, 5, 9, 7), 7}},
        {"crw-rw-rw-    1 root     root       1,   3 Mar  5 09:07 null",
         ListEntry{"null", ItemType::Other, At(2026, 3, 5, 9, 7), 3}},
        {"prw-r--r--    1 root     root            0 Mar  5 09:07 fifo",
         ListEntry{"fifo", ItemType::Other, At(2026, 3, 5, 9, 7), 0}},
        {"-rw-r--r-- 1 owner 77 Mar 5 09:07 nogroup.txt",
         ListEntry{"nogroup.txt", ItemType::File, At(2026, 3, 5, 9, 7), 77}},
        {"-rw-r--r--    1 jan      1000           12 Mar  5 09:07 owner-named-jan",
         ListEntry{"owner-named-jan", ItemType::File, At(2026, 3, 5, 9, 7), 12}},
        {"drwxr-xr-x+   3 user     group        4096 MAR  5 09:07 acl",
         ListEntry{"acl", ItemType::Directory, At(2026, 3, 5, 9, 7), 4096}},
        {"-rw-r--r-- 1 u g 10 Mar  5 09:07:33 2024 seconds",
         ListEntry{"seconds", ItemType::File, At(2024, 3, 5, 9, 7, 33), 10}},
        {"drwxr-xr-x    2 u        g            4096 Mar  5 09:07 .",
         ListEntry{".", ItemType::Directory, At(2026, 3, 5, 9, 7), 4096}},
        {"-rw-r--r--    1 u        g              10 Mar  5 09:07 caf\xe9\r",
         ListEntry{"caf\xe9", ItemType::File, At(2026, 3, 5, 9, 7), 10}},
        {"-rw-r--r-- 1 u g 1 Feb 29  2024 leap",
         ListEntry{"leap", ItemType::File, At(2024, 2, 29), 1}},
        // Owner and group of several words.
        {"drwxr-xr-x   2 Joao da Silva  Usuarios do Dominio  4096 Mar  2 15:13 Pasta 2",
         ListEntry{"Pasta 2", ItemType::Directory, At(2026, 3, 2, 15, 13), 4096}},
        {"-rw-r--r-- 1 ftp grupo com muitas palavras no nome como o cygwin permite 83853 Jan 22 "
         " 2001 longo.tar.gz",
         ListEntry{"longo.tar.gz", ItemType::File, At(2001, 1, 22), 83853}},
        // The link count run into the mode, with and without a marker.
        {"drwxr-x---+1464 ana      ana          8192 Feb 25 13:17 fotos",
         ListEntry{"fotos", ItemType::Directory, At(2026, 2, 25, 13, 17), 8192}},
        {"-rw-r--r--12 u g 5 Mar  5  2024 junto",
         ListEntry{"junto", ItemType::File, At(2024, 3, 5), 5}},
        // A mode of nine letters.
        {"drwxr-xr- 2 u g 4096 Mar  5  2024 nove",
         ListEntry{"nove", ItemType::Directory, At(2024, 3, 5), 4096}},
        // Sizes up to 2^63 - 1 are held; past it the size is unknown.
        {"-rw-r--r-- 1 u g 9223372036854775807 Mar  5  2024 maximo",
         ListEntry{"maximo", ItemType::File, At(2024, 3, 5), 9223372036854775807LL}},
        {"-rw-r--r-- 1 u g 9223372036854775808 Mar  5  2024 enorme",
         ListEntry{"enorme", ItemType::File, At(2024, 3, 5), -1}},
        {"-rw-r--r-- 1 u g 123456789012345678901234 Mar  5 09:07 gigante",
         ListEntry{"gigante", ItemType::File, At(2026, 3, 5, 9, 7), -1}},
        // ISO dates.
        {"-rw-r--r-- 1 u g 346 2005-06-07 21:22 servicos.txt",
         ListEntry{"servicos.txt", ItemType::File, At(2005, 6, 7, 21, 22), 346}},
        {"lrwxrwxrwx 1 u g 23 2005-03-02 18:06 macros -> ../macros",
         ListEntry{"macros", ItemType::Other, At(2005, 3, 2, 18, 6), 23}},
        // The day before the month; a year may follow the time.
        {"-rw-r--r-- 1 u g 123 01 oct 2004 dia-antes",
         ListEntry{"dia-antes", ItemType::File, At(2004, 10, 1), 123}},
        {"drwxr-xr-x 2 u g 4096 29 Jul 02:27 2014 pasta",
         ListEntry{"pasta", ItemType::Directory, At(2014, 7, 29, 2, 27), 4096}},
        {"-rw-r--r-- 1 u g 5 05 mar 09:07 recente",
         ListEntry{"recente", ItemType::File, At(2026, 3, 5, 9, 7), 5}},
        {"-rw-r--r-- 1 u g 5 05 mar 09:07 2014",
         ListEntry{"2014", ItemType::File, At(2026, 3, 5, 9, 7), 5}},
        // East-Asian months, days and years.
        {"-rw-rw---- 1 u g 0 6\u6708 3\u65e5 2003\u5e74 \u8a66\u9a13.csv",
         ListEntry{"\u8a66\u9a13.csv", ItemType::File, At(2003, 6, 3), 0}},
        {"-rw-rw---- 1 u g 9 8\u6708 17\u65e5 20:10 caerrinf",
         ListEntry{"caerrinf", ItemType::File, At(2026, 8, 17, 20, 10), 9}},
        {"drwxr-xr-x 2 u g 4096 3\u6708 2 15:13 zxbox",
         ListEntry{"zxbox", ItemType::Directory, At(2026, 3, 2, 15, 13), 4096}},
        {"-rw-r--r-- 1 u g 7 12\uc6d4 25\uc77c 2020\ub144 natal",
         ListEntry{"natal", ItemType::File, At(2020, 12, 25), 7}},
        // A column that cannot be read leaves its field unknown; the entry stays.
        {"-rw-r--r-- 1 u g 1 Feb 30  2024 fev30", ListEntry{"fev30", ItemType::File, {}, 1}},
        {"-rw-r--r-- 1 u g 10 Mar 32 09:07 dia32", ListEntry{"dia32", ItemType::File, {}, 10}},
        {"-rw-r--r-- 1 u g 10 Mar  5 25:07 hora25", ListEntry{"hora25", ItemType::File, {}, 10}},
        {"-rw-r--r-- 1 u g 10 Feb 29 09:07 fev29", // not in a leap year: no date
         ListEntry{"fev29", ItemType::File, {}, 10}},
        {"-rw-r--r-- 1 u g 10 2012-30-07 00:31 mes30", ListEntry{"mes30", ItemType::File, {}, 10}},
        {"-rw-r--r-- 1 u g 10 Foo  5 09:07 mesFoo", ListEntry{"mesFoo", ItemType::File, {}, 10}},
        {"-rw-r--r-- 1 u g 10 17 \u043c\u0430\u0439 2011 russo",
         ListEntry{"russo", ItemType::File, {}, 10}},
        {"-rw-r--r-- 1 u g ten Mar  5 09:07 dez",
         ListEntry{"dez", ItemType::File, At(2026, 3, 5, 9, 7), -1}},
        {"-rw-r--r-- 1 u g 119:26 Aug 22  2000 tamanho",
         ListEntry{"tamanho", ItemType::File, At(2000, 8, 22), -1}},
        // Two columns unreadable, no kind, or no name: no entry.
        {"-rw-r--r-- 1 u g ten Foo  5 09:07 x", std::nullopt},
        {"rwxr-xr-x 1 u g 10 Mar  5 09:07 x", std::nullopt},
        {"total 12", std::nullopt},
        {"-rw-r--r-- 1 u g 10 Mar  5 09:07", std::nullopt},
        {"-rw-r--r-- 1 u g 10 Mar  5 09:07 ", std::nullopt},
        {"xrw-r--r-- 1 u g 10 Mar  5 09:07 x", std::nullopt},
        {"-rw-r--r-- 1 u g", std::nullopt},
        {"random garbage", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The line alone is passed, with no hint of its form; the parser has to recognise it. The
        // IIS lines further down go through the same function.
        EXPECT_EQ(ParseListLine(c.line, now), c.entry);
    }
}

// Every month name, in any case, gives its month: English, then Portuguese
// (with or without a final dot), German and Spanish. A near miss gives no date
// and keeps the entry.
TEST(ListParser, UnixMonthNames) {
    // Row 0 is January. The March row holds the same German name in UTF-8, in Latin-1 and in UTF-8
    // with a capital umlaut, because the server's encoding is not known when the line is read and
    // plain ASCII case folding would miss the last one.
    const std::vector<std::vector<std::string>> names = {
        {"Jan", "jan.", "ENE"},
        {"FEB", "fev", "Fev."},
        {"mar", "Mar.", "Mrz", "M\xc3\xa4r", "M\xe4r", "M\xc3\x84R"},
        {"Apr", "abr", "abr."},
        {"may", "mai", "Mai."},
        {"JUN", "jun."},
        {"Jul", "jul."},
        {"aUg", "ago", "ago."},
        {"Sep", "set", "set."},
        {"OCT", "out", "out.", "Okt"},
        {"Nov", "nov."},
        {"dec", "dez", "dez.", "dic"},
    };
    for (int month = 1; month <= 12; ++month) {
        for (const std::string& name : names[month - 1]) {
            // The year is written out, so the guess from `now` has no part in the result and a
            // wrong month cannot hide behind it.
            const std::string line = "-rw-r--r-- 1 u g 1 " + name + "  3  2020 x";
            SCOPED_TRACE(line);
            const auto entry = ParseListLine(line, At(2026, 12, 15));
            // Stops the test before the entry is dereferenced; the trace above names the spelling
            // that was not accepted.
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->ModifiedDate, At(2020, month, 3));
        }
    }
    // One wrong letter, one letter too few or too many, an accent that does not belong, a second
    // dot, and a month number past 12. Matching by the first three letters would let "Janu"
    // through.
    for (const char* miss : {"Jam", "Dex", "Ja", "Janu", "J\xe1n", "fev..", "13\u6708"}) {
        const std::string line = std::string("-rw-r--r-- 1 u g 1 ") + miss + "  3  2020 x";
        SCOPED_TRACE(line);
        // With only the date unreadable, the size and the name still have to come out right.
        EXPECT_EQ(ParseListLine(line, At(2026, 12, 15)), (ListEntry{"x", ItemType::File, {}, 1}));
    }
}

TEST(ListParser, YearGuessAcrossNewYear) {
    // Half an hour into the year. December 31 of 2024 would be almost a year ahead, so the file is
    // from 2023, while 23:00 on the same day is 22 and a half hours ahead and keeps the current
    // year.
    const DateTime now = At(2024, 1, 1, 0, 30);
    const auto eve = ParseListLine("-rw-r--r-- 1 u g 1 Dec 31 23:59 eve", now);
    ASSERT_TRUE(eve);
    EXPECT_EQ(eve->ModifiedDate, At(2023, 12, 31, 23, 59));
    const auto today = ParseListLine("-rw-r--r-- 1 u g 1 Jan  1 23:00 today", now);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->ModifiedDate, At(2024, 1, 1, 23, 0));
}

// A day of slack counts February 29 in a leap year.
TEST(ListParser, YearGuessCountsTheLeapDay) {
    // The slack is inclusive: March 2 at 00:30 is exactly 24 hours ahead and stays in 2024, and
    // one minute later falls back to 2023.
    const DateTime now = At(2024, 3, 1, 0, 30);
    const auto withinADay = ParseListLine("-rw-r--r-- 1 u g 1 Mar  2 00:30 a", now);
    ASSERT_TRUE(withinADay);
    EXPECT_EQ(withinADay->ModifiedDate, At(2024, 3, 2, 0, 30));
    const auto later = ParseListLine("-rw-r--r-- 1 u g 1 Mar  2 00:31 b", now);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->ModifiedDate, At(2023, 3, 2, 0, 31));
}

TEST(ListParser, WindowsIis) {
    struct Case {
        std::string line;
        std::optional<ListEntry> entry;
    };
    // The month comes first, so 03-05-24 is March 5. Two-digit years from 70 up belong to 1900 and
    // lower ones to 2000, as the rows for 70 and 69 show. 12:00AM is hour 0 and 12:30PM stays
    // 12:30, while 09:07PM becomes 21:07. A directory has no size and gets -1. An hour of 13
    // together with PM contradicts itself and leaves the date unknown.
    const std::vector<Case> cases = {
        {"03-05-24  09:07AM       <DIR>          NOME",
         ListEntry{"NOME", ItemType::Directory, At(2024, 3, 5, 9, 7), -1}},
        {"03-05-24  09:07PM             12345 NOME",
         ListEntry{"NOME", ItemType::File, At(2024, 3, 5, 21, 7), 12345}},
        {"12-31-99  12:00AM                 1 old.txt",
         ListEntry{"old.txt", ItemType::File, At(1999, 12, 31, 0, 0), 1}},
        {"01-02-70  12:30PM                 1 seventy",
         ListEntry{"seventy", ItemType::File, At(1970, 1, 2, 12, 30), 1}},
        {"01-02-69  01:30AM                 1 sixtynine",
         ListEntry{"sixtynine", ItemType::File, At(2069, 1, 2, 1, 30), 1}},
        {"03-05-2024  09:07AM       <DIR>          Four Digit Year",
         ListEntry{"Four Digit Year", ItemType::Directory, At(2024, 3, 5, 9, 7), -1}},
        {"03/05/2024  09:07 AM     5368709120 big.iso",
         ListEntry{"big.iso", ItemType::File, At(2024, 3, 5, 9, 7), 5368709120LL}},
        {"03-05-24  21:07                    7 h24",
         ListEntry{"h24", ItemType::File, At(2024, 3, 5, 21, 7), 7}},
        {"03-05-24  09:07AM                 7 caf\xe9\r",
         ListEntry{"caf\xe9", ItemType::File, At(2024, 3, 5, 9, 7), 7}},
        // The name starts one blank after the size and ten after "<DIR>": any
        // further blank belongs to the name.
        {"12-01-26  10:00AM                  123  espaco.txt",
         ListEntry{" espaco.txt", ItemType::File, At(2026, 12, 1, 10, 0), 123}},
        {"12-01-26  10:00AM                  123    tres.txt ",
         ListEntry{"   tres.txt ", ItemType::File, At(2026, 12, 1, 10, 0), 123}},
        {"12-01-26  10:00AM       <DIR>           Pasta",
         ListEntry{" Pasta", ItemType::Directory, At(2026, 12, 1, 10, 0), -1}},
        {"12-01-26  10:00AM <DIR> curto", // not padded as IIS pads it
         ListEntry{"curto", ItemType::Directory, At(2026, 12, 1, 10, 0), -1}},
        // Four-digit ISO dates.
        {"2002-09-02  18:48  <DIR>  nome",
         ListEntry{"nome", ItemType::Directory, At(2002, 9, 2, 18, 48), -1}},
        {"2002-09-02  06:48PM            1234 iso.txt",
         ListEntry{"iso.txt", ItemType::File, At(2002, 9, 2, 18, 48), 1234}},
        // A date or size that cannot be read is unknown; the entry stays.
        {"03-05-24  13:07PM                 1 hora13", ListEntry{"hora13", ItemType::File, {}, 1}},
        {"03-05-24  09:61AM                 1 minuto61",
         ListEntry{"minuto61", ItemType::File, {}, 1}},
        {"13-05-24  09:07AM                 1 mes13", ListEntry{"mes13", ItemType::File, {}, 1}},
        {"04-31-24  09:07AM       <DIR>          abril31",
         ListEntry{"abril31", ItemType::Directory, {}, -1}},
        {"2002-13-02  18:48  <DIR>  iso13", ListEntry{"iso13", ItemType::Directory, {}, -1}},
        {"03-05-24  09:07AM  99999999999999999999 enorme",
         ListEntry{"enorme", ItemType::File, At(2024, 3, 5, 9, 7), -1}},
        {"03-05-24  09:07AM       <DIR>", std::nullopt},
        {"2002-09-02", std::nullopt},
        {"03-05-24  09:07AM       abc name", std::nullopt},
        {"03-05-24  nine AM 1 x", std::nullopt},
        {"2024", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The rows all carry a year, so the date passed here does not affect them.
        EXPECT_EQ(ParseListLine(c.line, At(2026, 1, 1)), c.entry);
    }
}

TEST(ListParser, ListingSkipsWhatIsNotAnEntry) {
    const DateTime now = At(2026, 12, 15);
    // Mixes both LIST forms and both line ends, and closes without a line end, so the last entry
    // must not be lost. The form is therefore judged line by line and not once for the listing.
    const std::string list = "total 3\r\n"
                             "-rw-r--r-- 1 u g 5 Mar  5 09:07 a\xe9\r\n"
                             "rubbish\r\n"
                             "\r\n"
                             "drwxr-xr-x 2 u g 4096 Mar  5  2024 b c\n"
                             "03-05-24  09:07AM       <DIR>          NOME";
    // The flag says whether the text is MLSD; it is not guessed from the lines.
    const auto entries = ParseListing(list, false, now);
    // The entries are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].FileName, "a\xe9");
    EXPECT_EQ(entries[1].FileName, "b c");
    EXPECT_EQ(entries[1].Type, ItemType::Directory);
    EXPECT_EQ(entries[2].FileName, "NOME");

    const std::string mlsd = "type=cdir; /x\r\n"
                             "type=pdir; /\r\n"
                             "not an mlsd line\r\n"
                             "type=file;size=9; f\xc3\xa9\r\n";
    const auto m = ParseListing(mlsd, true, now);
    // The entries for the directory itself and its parent are kept in the result; leaving them out
    // is up to the caller.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].FileName, ".");
    EXPECT_EQ(m[1].FileName, "..");
    EXPECT_EQ(m[2].FileName, "f\xc3\xa9");
    EXPECT_EQ(m[2].Size, 9);
}

TEST(ListParser, ListingKeepsEveryByteOfANameIncludingNul) {
    // The length is given because the constructor would otherwise stop at the NUL and leave the
    // name as "x". Joining std::string values below keeps all five bytes.
    const std::string name("x\0y\x01\xff", 5);
    const auto entries =
        ParseListing("-rw-r--r-- 1 u g 5 Mar  5  2024 " + name + "\n", false, At(2026, 1, 1));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FileName, name);
}

// A listing handed on a piece at a time is parsed over the piece before: no field
// of an entry written over may survive, whatever form the new line has.
TEST(ListParser, ListingParsedOverEarlierEntriesKeepsNothingOfThem) {
    // Supplies the year for the one earlier line that has none.
    const DateTime now = At(2026, 12, 15);
    // Both entries have a size and a date, and the first has a long name, so there is something in
    // each field that could be left behind.
    const std::string before = "-rw-r--r-- 1 u g 1234 Mar  5  2024 a-long-name-from-before.txt\n"
                               "-rw-r--r-- 1 u g 99 Mar  5 09:07 second\n";
    for (const bool mlsd : {false, true}) {
        SCOPED_TRACE(mlsd ? "MLSD" : "LIST");
        // The first new line gives a short name and no size, so an old 1234 or the tail of the old
        // name would show; in the MLSD form the date is missing too. The second name is longer
        // than those before it, so it cannot fit in the old length. The line between them is no
        // entry and must not use up a place.
        const std::string after =
            mlsd
                ? "type=dir; d\nnot an entry\ntype=file;size=7; a-name-longer-than-any-before.txt\n"
                : "03-05-24  09:07AM       <DIR>          d\nnot an entry\n"
                  "lrwxrwxrwx 1 u g 7 Jan  2  2025 a-name-longer-than-any-before.txt -> x\n";
        std::vector<ListEntry> entries = ParseListing(before, false, now);
        ASSERT_EQ(entries.size(), 2u);
        // The last argument is the number of entries already in use. With 0 the parser starts at
        // the first element and overwrites what is there.
        const std::size_t used = ParseListingInPlace(after, mlsd, now, entries, 0);
        EXPECT_EQ(used, 2u);
        // The vector may be longer than the count returned, with earlier entries still behind it;
        // only the first `used` elements belong to this listing, which is why the test cuts it
        // before comparing.
        ASSERT_GE(entries.size(), used);
        entries.resize(used);
        // A listing parsed into a new vector is the reference: any leftover field makes the two
        // differ.
        EXPECT_EQ(entries, ParseListing(after, mlsd, now));
        // From a count in use on, the rest is added after it.
        EXPECT_EQ(ParseListingInPlace(before, false, now, entries, 1), 3u);
        // The count returned includes the entry that was there, 1 + 2 = 3, and the new entries
        // start at index 1.
        EXPECT_EQ(entries[1].FileName, "a-long-name-from-before.txt");
        EXPECT_EQ(entries[2].FileName, "second");
    }
}
