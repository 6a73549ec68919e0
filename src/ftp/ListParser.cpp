// Directory listings: MLSD facts, Unix "ls -l" lines and the Windows/IIS form.
// Names are kept byte for byte; only the client decodes them.

#include "Parsers.h"
#include "TextoAscii.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <ctime>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zev::ftp {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && IguaisSemCaixaAscii(s.substr(0, prefix.size()), prefix);
}

// A column of at most `maxDigits` decimal digits.
std::optional<std::int64_t> Number(std::string_view s, std::size_t maxDigits = 19) {
    return s.size() > maxDigits ? std::nullopt : NumeroDecimal(s);
}

std::string_view WithoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A real calendar day ("Feb 30" is not), and a time of day.
bool TimeInRange(const DateTime& d) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!d.Valid() || d.day > kDays[d.month - 1] ||
        (d.month == 2 && d.day == 29 && !IsLeap(d.year))) {
        return false;
    }
    return d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 && d.second >= 0 &&
           d.second < 61;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t Minutes(const DateTime& d) {
    return DaysFromCivil(d.year, d.month, d.day) * 1440 + d.hour * 60 + d.minute;
}

// Bit i set where byte i of the 64 from `p` is a blank (space or tab): a line's
// words are found from these bits, 64 bytes at a time, instead of byte by byte.
std::uint64_t BlankBits(const char* p) {
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i blank =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab));
        bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(blank))} << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        bits |= std::uint64_t{p[i] == ' ' || p[i] == '\t'} << i;
    }
#endif
    return bits;
}

// The first few blank-separated words of a line, with their places, split off
// 64 bytes at a time as far as they are asked for. Kept on the stack: a long
// listing parses without an allocation per line.
class Words {
public:
    static constexpr std::size_t kMax = 24;

    explicit Words(std::string_view line) : line_(line) {}

    // Whether the line has a word `i` among its first kMax.
    bool Has(std::size_t i) { return i < count_ || SplitUntil(i); }
    // Only for a word that Has() found.
    std::string_view Text(std::size_t i) const {
        return {line_.data() + begins_[i], ends_[i] - begins_[i]};
    }
    std::size_t Begin(std::size_t i) const { return begins_[i]; }
    std::size_t End(std::size_t i) const { return ends_[i]; }

private:
    static constexpr std::size_t kChunk = 64;

    bool SplitUntil(std::size_t i) {
        while (count_ <= i) {
            if (count_ == kMax || chunk_ >= line_.size()) {
                return false;
            }
            SplitChunk();
        }
        return true;
    }

    // Every word that starts or ends in the next 64 bytes, up to kMax words. A
    // word may go on into the following bytes; past the end of the line all is
    // blank, which ends the last word.
    void SplitChunk() {
        const std::size_t at = chunk_;
        const std::size_t left = line_.size() - at;
        std::uint64_t blanks = 0;
        if (left >= kChunk) {
            blanks = BlankBits(line_.data() + at);
        } else {
            char padded[kChunk];
            std::memcpy(padded, line_.data() + at, left);
            std::memset(padded + left, ' ', kChunk - left);
            blanks = BlankBits(padded);
        }
        chunk_ = at + kChunk;
        const std::uint64_t inWord = ~blanks;
        // A word starts where the byte before is blank (or the word before ended
        // with the previous chunk), and ends where the byte after is blank; the
        // last byte's word may go on.
        std::uint64_t starts = inWord & ~((inWord << 1) | (open_ ? 1 : 0));
        std::uint64_t ends = inWord & ~(inWord >> 1) & ~(std::uint64_t{1} << 63);
        std::size_t count = count_;
        bool open = open_;
        if (open && (blanks & 1) != 0) { // the word ended with the previous chunk
            ends_[count++] = at;
            open = false;
        }
        while (count < kMax) {
            if (!open) {
                if (starts == 0) {
                    break;
                }
                begins_[count] = at + static_cast<std::size_t>(std::countr_zero(starts));
                starts &= starts - 1;
                open = true;
            }
            if (ends == 0) {
                break; // the word goes on past these 64 bytes
            }
            ends_[count++] = at + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
            ends &= ends - 1;
            open = false;
        }
        count_ = count;
        open_ = open;
    }

    std::string_view line_;
    std::size_t chunk_ = 0; // where the bytes not yet looked at start
    std::size_t count_ = 0; // words whose end is known
    bool open_ = false;     // word count_ has started but not ended
    // Filled as words are split off; nothing is read beyond count_.
    std::array<std::size_t, kMax> begins_;
    std::array<std::size_t, kMax> ends_;
};

// Three letters as one number, so that a word is told from the month names by
// one switch rather than a comparison each: every line of a long listing goes
// through here.
constexpr unsigned Letters(char a, char b, char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(a)) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(b)) << 8 |
           static_cast<unsigned char>(c);
}

// East-Asian listings write a unit after each number of the date: "6月 3日
// 2003年", Korean "6월 3일 2003년". Their UTF-8 bytes.
constexpr std::string_view kMonthUnit = "\xe6\x9c\x88";
constexpr std::string_view kMonthUnitKorean = "\xec\x9b\x94";
constexpr std::string_view kDayUnit = "\xe6\x97\xa5";
constexpr std::string_view kDayUnitKorean = "\xec\x9d\xbc";
constexpr std::string_view kYearUnit = "\xe5\xb9\xb4";
constexpr std::string_view kYearUnitKorean = "\xeb\x85\x84";

// The number of a word that may end in one of two units, without the unit.
std::string_view WithoutUnit(std::string_view s, std::string_view unit, std::string_view korean) {
    if (s.size() > unit.size() && static_cast<unsigned char>(s.back()) >= 0x80) {
        const std::string_view tail = s.substr(s.size() - unit.size());
        if (tail == unit || tail == korean) {
            s.remove_suffix(unit.size());
        }
    }
    return s;
}

// The month a word names: the short names of "ls -l" in English, Portuguese,
// German and Spanish, in any case and with or without a final dot ("fev."),
// or an East-Asian "6月"; 0 for any other word.
int ShortMonthNumber(std::string_view word) {
    switch (Letters(MinusculaAscii(word[0]), MinusculaAscii(word[1]), MinusculaAscii(word[2]))) {
    case Letters('j', 'a', 'n'):
    case Letters('e', 'n', 'e'):
        return 1;
    case Letters('f', 'e', 'b'):
    case Letters('f', 'e', 'v'):
        return 2;
    case Letters('m', 'a', 'r'):
    case Letters('m', 'r', 'z'):
    case Letters('m', '\xe4', 'r'): // "Mär" in Latin-1
        return 3;
    case Letters('a', 'p', 'r'):
    case Letters('a', 'b', 'r'):
        return 4;
    case Letters('m', 'a', 'y'):
    case Letters('m', 'a', 'i'):
        return 5;
    case Letters('j', 'u', 'n'):
        return 6;
    case Letters('j', 'u', 'l'):
        return 7;
    case Letters('a', 'u', 'g'):
    case Letters('a', 'g', 'o'):
        return 8;
    case Letters('s', 'e', 'p'):
    case Letters('s', 'e', 't'):
        return 9;
    case Letters('o', 'c', 't'):
    case Letters('o', 'u', 't'):
    case Letters('o', 'k', 't'):
        return 10;
    case Letters('n', 'o', 'v'):
        return 11;
    case Letters('d', 'e', 'c'):
    case Letters('d', 'e', 'z'):
    case Letters('d', 'i', 'c'):
        return 12;
    default:
        return 0;
    }
}

int MonthNumber(std::string_view word) {
    if (word.size() == 3 || (word.size() == 4 && word[3] == '.')) {
        return ShortMonthNumber(word);
    }
    if (word.size() < 4 || static_cast<unsigned char>(word[word.size() - 2]) < 0x80) {
        return 0; // most words of a line end here
    }
    if (word.size() == 4 && MinusculaAscii(word[0]) == 'm' && word[1] == '\xc3' &&
        (word[2] == '\xa4' || word[2] == '\x84') && MinusculaAscii(word[3]) == 'r') {
        return 3; // "Mär" in UTF-8
    }
    if (static_cast<unsigned char>(word.back()) < 0x80) {
        return 0;
    }
    const std::string_view digits = WithoutUnit(word, kMonthUnit, kMonthUnitKorean);
    const auto month = digits.size() < word.size() ? Number(digits, 2) : std::nullopt;
    return month && *month >= 1 && *month <= 12 ? static_cast<int>(*month) : 0;
}

// The day column: one or two digits, maybe with the East-Asian unit. -1 when
// the word is no day column; 0 when it is one but names no day ("32").
int DayNumber(std::string_view word) {
    if (word.size() > 2) {
        word = WithoutUnit(word, kDayUnit, kDayUnitKorean);
    }
    const auto n = Number(word, 2);
    if (!n) {
        return -1;
    }
    return *n >= 1 && *n <= 31 ? static_cast<int>(*n) : 0;
}

// A year column: four digits, maybe with the East-Asian unit; -1 otherwise.
int YearNumber(std::string_view word) {
    if (word.size() > 4) {
        word = WithoutUnit(word, kYearUnit, kYearUnitKorean);
    }
    if (word.size() != 4) {
        return -1;
    }
    const auto n = Number(word, 4);
    return n ? static_cast<int>(*n) : -1;
}

// Two digits as a number, or -1.
int TwoDigits(const char* p) {
    const unsigned tens = static_cast<unsigned char>(p[0]) - unsigned{'0'};
    const unsigned ones = static_cast<unsigned char>(p[1]) - unsigned{'0'};
    return tens > 9 || ones > 9 ? -1 : static_cast<int>(tens * 10 + ones);
}

enum class Clock { None, HourMinute, WithSeconds };

// "9:07", "09:07" or "09:07:33" (the seconds only when allowed): which of them
// the word is, None when it is no clock. The time goes into `d` when it is a
// time of day; `valid` says whether it was ("25:07" is a clock, but no time).
Clock ParseClock(std::string_view s, DateTime& d, bool allowSeconds, bool& valid) {
    std::size_t colon = 0;
    int hour = -1;
    if (s.size() >= 2 && s[1] == ':') {
        colon = 1;
        hour = IsDigit(s[0]) ? s[0] - '0' : -1;
    } else if (s.size() >= 3 && s[2] == ':') {
        colon = 2;
        hour = TwoDigits(s.data());
    }
    if (hour < 0) {
        return Clock::None;
    }
    const std::string_view rest = s.substr(colon + 1);
    int minute = -1;
    int second = 0;
    Clock form = Clock::HourMinute;
    if (rest.size() == 2) {
        minute = TwoDigits(rest.data());
    } else if (allowSeconds && rest.size() == 5 && rest[2] == ':') {
        minute = TwoDigits(rest.data());
        second = TwoDigits(rest.data() + 3);
        form = Clock::WithSeconds;
    }
    if (minute < 0 || second < 0) {
        return Clock::None;
    }
    valid = hour <= 23 && minute <= 59 && second <= 60;
    if (valid) {
        d.hour = hour;
        d.minute = minute;
        d.second = second;
    }
    return form;
}

// The permission column of "ls -l": a type letter and nine mode letters (eight
// on some servers), maybe followed by an ACL or context marker, maybe with the
// link count run into it ("drwxr-x---+1464"). 0 when the word is no mode; 1
// for a mode alone; 2 for a mode with the link count.
int ModeWord(std::string_view w) {
    if (w.size() < 9) {
        return 0;
    }
    switch (w[0]) {
    case '-':
    case 'd':
    case 'l':
    case 'b':
    case 'c':
    case 'p':
    case 's':
    case 'D':
    case 'n':
        break;
    default:
        return 0;
    }
    const std::size_t letters = std::min<std::size_t>(w.size(), 10);
    std::size_t i = 1;
    for (; i < letters; ++i) {
        switch (w[i]) {
        case 'r':
        case 'w':
        case 'x':
        case 's':
        case 'S':
        case 't':
        case 'T':
        case 'l':
        case 'L':
        case '-':
            continue;
        default:
            break;
        }
        break;
    }
    if (i < 9) {
        return 0;
    }
    if (i == w.size()) {
        return 1;
    }
    if (w[i] == '+' || w[i] == '.' || w[i] == '@') {
        ++i;
    }
    if (i == w.size()) {
        return 1;
    }
    for (std::size_t k = i; k < w.size(); ++k) {
        if (!IsDigit(w[k])) {
            return 0;
        }
    }
    return 2;
}

// A name into an entry: into the room the entry's name already has when it is
// enough (an entry written over, in a listing handed on a piece at a time), else
// built to its exact size - assign() to an empty string would take twice the
// room, and a long listing would touch half as much memory again.
void SetName(std::string& to, std::string_view name) {
    if (to.capacity() >= name.size()) {
        to.assign(name);
    } else {
        to = std::string(name);
    }
}

// The date a listing is read on, and the latest minute a year-less date may
// name before it is taken for last year's: worked out once for a whole listing.
struct ListingDay {
    explicit ListingDay(const DateTime& today)
        : now(today), latest(today.Valid() ? Minutes(today) + 1440 : 0),
          newYear(today.Valid() ? DaysFromCivil(today.year, 1, 1) : 0),
          leap(today.Valid() && IsLeap(today.year)) {}

    // Minutes(d) for a date of now's year, from a table rather than the calendar
    // arithmetic: most lines of a long listing are recent and ask for it.
    std::int64_t MinutesThisYear(const DateTime& d) const {
        static constexpr int kDaysBefore[] = {0,   31,  59,  90,  120, 151,
                                              181, 212, 243, 273, 304, 334};
        const int days = kDaysBefore[d.month - 1] + (leap && d.month > 2 ? 1 : 0) + d.day - 1;
        return (newYear + days) * 1440 + d.hour * 60 + d.minute;
    }

    DateTime now;
    std::int64_t latest;
    std::int64_t newYear; // days since 1970 of now's January 1
    bool leap;
};

// How much of an "ls -l" line a reading may leave unread. A line is read with
// the strictest that finds its columns; the looser ones are tried only on the
// few lines the stricter could not read, and each leaves one column unknown.
enum class Leniency {
    None,       // every column read
    DateValues, // the date columns are there, but name no date ("Feb 30", "25:07")
    SizeWord,   // the word before the date is no number
    MonthWord,  // a month name not known here: the date is unknown
};

// What a reading found: the size (-1 unknown), the date (all zero when
// unknown) and where the date columns end; the name follows one blank later.
struct UnixColumns {
    std::int64_t size = -1;
    DateTime date;
    std::size_t end = 0;
};

// The size column: digits. A number past 2^63 - 1 is a size too big to hold:
// unknown, but the column is there.
bool SizeColumn(std::string_view word, std::int64_t& size) {
    if (const auto n = NumeroDecimal(word)) {
        size = *n;
        return true;
    }
    size = -1;
    return !word.empty() && std::all_of(word.begin(), word.end(), IsDigit);
}

// The column after the day, at word k: a year, or a time of day whose year is
// guessed ("09:07:33" only before a year). After a day written before the month
// ("29 Jul 02:27 2014") a year may follow the time. Fills the year and time of
// `d` and `end`; false when the column is not there. `valid` turns false when
// the columns name no date.
bool ReadYearOrTime(Words& w, std::size_t k, bool yearMayFollow, const ListingDay& day, DateTime& d,
                    std::size_t& end, bool& valid) {
    const std::string_view text = w.Text(k);
    end = w.End(k);
    if (const int year = YearNumber(text); year >= 0) {
        d.year = year;
        valid = valid && TimeInRange(d);
        return true;
    }
    bool clockValid = false;
    const Clock clock = ParseClock(text, d, true, clockValid);
    if (clock == Clock::None) {
        return false;
    }
    valid = valid && clockValid;
    // "Mar  5 09:07:33 2024"; a year after "09:07" only when another word
    // follows it, or it would be the name.
    if (clock == Clock::WithSeconds || (yearMayFollow && w.Has(k + 2))) {
        const int year = w.Has(k + 1) ? YearNumber(w.Text(k + 1)) : -1;
        if (year >= 0) {
            d.year = year;
            end = w.End(k + 1);
            valid = valid && TimeInRange(d);
            return true;
        }
        if (clock == Clock::WithSeconds) {
            return false;
        }
    }
    // Recent files show the time instead of the year: the year is the one that
    // puts the date no later than about now (a day of slack for clocks and time
    // zones).
    if (valid) {
        d.year = day.now.year;
        if (day.now.Valid() && day.MinutesThisYear(d) > day.latest) {
            d.year = day.now.year - 1;
        }
        valid = TimeInRange(d);
    }
    return true;
}

// The size, day, month and year-or-time columns at the given words.
template <Leniency lenient>
bool ReadDateColumns(Words& w, std::size_t sizeAt, std::size_t dayAt, int month, std::size_t timeAt,
                     bool dayFirst, const ListingDay& day, UnixColumns& out) {
    if (!w.Has(timeAt)) {
        return false;
    }
    std::int64_t size = -1;
    if (!SizeColumn(w.Text(sizeAt), size) && lenient != Leniency::SizeWord) {
        return false;
    }
    const int dayOfMonth = DayNumber(w.Text(dayAt));
    if (dayOfMonth < 0) {
        return false;
    }
    DateTime d;
    d.month = month;
    d.day = dayOfMonth;
    bool valid = month != 0 && dayOfMonth != 0;
    std::size_t end = 0;
    if (!ReadYearOrTime(w, timeAt, dayFirst, day, d, end, valid)) {
        return false;
    }
    if (!valid && (lenient == Leniency::None || lenient == Leniency::SizeWord)) {
        return false;
    }
    out.size = size;
    out.date = valid ? d : DateTime{};
    out.end = end;
    return true;
}

// "2005-06-07 21:22" (or "21:22:33") after the size, at word i.
template <Leniency lenient> bool ReadIsoColumns(Words& w, std::size_t i, UnixColumns& out) {
    const std::string_view s = w.Text(i);
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !w.Has(i + 1)) {
        return false;
    }
    const auto year = Number(s.substr(0, 4), 4);
    const auto month = Number(s.substr(5, 2), 2);
    const auto dayOfMonth = Number(s.substr(8, 2), 2);
    std::int64_t size = -1;
    if (!year || !month || !dayOfMonth || !SizeColumn(w.Text(i - 1), size)) {
        return false;
    }
    DateTime d{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*dayOfMonth)};
    bool clockValid = false;
    if (ParseClock(w.Text(i + 1), d, true, clockValid) == Clock::None) {
        return false;
    }
    const bool valid = clockValid && TimeInRange(d);
    if (!valid && lenient != Leniency::DateValues) {
        return false;
    }
    out.size = size;
    out.date = valid ? d : DateTime{};
    out.end = w.End(i + 1);
    return true;
}

// The ordinary form, "size Mon dd hh:mm" or "size Mon dd yyyy" with a month of
// three letters, read the quick way: nearly every line of a long listing has
// it. False sends the line to the general reading below.
bool ReadOrdinaryColumns(Words& w, std::size_t first, const ListingDay& day, UnixColumns& out) {
    for (std::size_t i = first; w.Has(i + 2); ++i) {
        const std::string_view word = w.Text(i);
        if (word.size() != 3) {
            continue;
        }
        const int month = ShortMonthNumber(word);
        if (month == 0) {
            continue;
        }
        const auto size = NumeroDecimal(w.Text(i - 1));
        const auto dayOfMonth = Number(w.Text(i + 1), 2);
        if (!size || !dayOfMonth || *dayOfMonth < 1 || *dayOfMonth > 31) {
            return false;
        }
        DateTime d;
        d.month = month;
        d.day = static_cast<int>(*dayOfMonth);
        const std::string_view yearOrTime = w.Text(i + 2);
        if (yearOrTime.size() == 4) {
            const auto year = Number(yearOrTime, 4);
            if (!year) {
                return false;
            }
            d.year = static_cast<int>(*year);
            if (!TimeInRange(d)) {
                return false;
            }
        } else {
            bool valid = false;
            if (ParseClock(yearOrTime, d, false, valid) != Clock::HourMinute || !valid) {
                return false;
            }
            d.year = day.now.year;
            if (day.now.Valid() && day.MinutesThisYear(d) > day.latest) {
                d.year = day.now.year - 1;
            }
            if (d.day > 28 && !TimeInRange(d)) {
                return false;
            }
        }
        out.size = *size;
        out.date = d;
        out.end = w.End(i + 2);
        return true;
    }
    return false;
}

// The date columns of an "ls -l" line and the size before them, looked for from
// word `first` on: "Mar  5 09:07", "Mar  5  2024", "Mar  5 09:07:33 2024", the
// day first ("05 mar 2024", "29 Jul 02:27 2014"), "6月 3日 2003年" and
// "2005-06-07 21:22".
template <Leniency lenient>
bool FindDateColumns(Words& w, std::size_t first, const ListingDay& day, UnixColumns& out) {
    for (std::size_t i = first; w.Has(i + 1); ++i) {
        const std::string_view word = w.Text(i);
        if constexpr (lenient == Leniency::MonthWord) {
            // A word that is no number, where the month goes.
            if (std::all_of(word.begin(), word.end(), IsDigit)) {
                continue;
            }
            if (ReadDateColumns<lenient>(w, i - 1, i + 1, 0, i + 2, false, day, out) ||
                (i > first &&
                 ReadDateColumns<lenient>(w, i - 2, i - 1, 0, i + 1, true, day, out))) {
                return true;
            }
            continue;
        }
        if (const int month = MonthNumber(word); month != 0) {
            if (ReadDateColumns<lenient>(w, i - 1, i + 1, month, i + 2, false, day, out) ||
                (i > first &&
                 ReadDateColumns<lenient>(w, i - 2, i - 1, month, i + 1, true, day, out))) {
                return true;
            }
        } else if (word.size() == 10 && lenient != Leniency::SizeWord &&
                   ReadIsoColumns<lenient>(w, i, out)) {
            return true;
        }
    }
    return false;
}

bool ParseUnixLine(std::string_view line, const ListingDay& day, ListEntry& entry) {
    // mode, links, owner, [group,] size, date: the name follows. Owner and group
    // may be several words each, and the link count may be run into the mode.
    Words w(line);
    if (!w.Has(0)) {
        return false;
    }
    const int mode = ModeWord(w.Text(0));
    if (mode == 0) {
        return false;
    }
    // The first word the date may start at, with the size before it.
    const std::size_t first = mode == 2 ? 2 : 3;
    UnixColumns columns;
    if (!ReadOrdinaryColumns(w, first, day, columns) &&
        !FindDateColumns<Leniency::None>(w, first, day, columns) &&
        !FindDateColumns<Leniency::DateValues>(w, first, day, columns) &&
        !FindDateColumns<Leniency::SizeWord>(w, first, day, columns) &&
        !FindDateColumns<Leniency::MonthWord>(w, first, day, columns)) {
        return false;
    }
    // One space separates the date from the name; more belong to the name.
    if (columns.end + 1 >= line.size()) {
        return false;
    }
    std::string_view name = line.substr(columns.end + 1);
    ItemType type = ItemType::Other;
    switch (line[w.Begin(0)]) {
    case 'd':
        type = ItemType::Directory;
        break;
    case '-':
        type = ItemType::File;
        break;
    case 'l':
        if (const std::size_t arrow = name.find(" -> "); arrow != std::string_view::npos) {
            name = name.substr(0, arrow);
        }
        break;
    default:
        break;
    }
    if (name.empty()) {
        return false;
    }
    SetName(entry.FileName, name);
    entry.Type = type;
    entry.ModifiedDate = columns.date;
    entry.Size = columns.size;
    return true;
}

// "03-05-24" or "03-05-2024" (month first), "-" or "/" between, or "2024-03-05".
// False when the word is none of these; `valid` says whether it names a day.
bool ParseWindowsDate(std::string_view s, DateTime& d, bool& valid) {
    std::optional<std::int64_t> year;
    std::optional<std::int64_t> month;
    std::optional<std::int64_t> dayOfMonth;
    if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
        year = Number(s.substr(0, 4), 4);
        month = Number(s.substr(5, 2), 2);
        dayOfMonth = Number(s.substr(8, 2), 2);
    } else if (s.size() == 8 || s.size() == 10) {
        const char sep = s[2];
        if ((sep != '-' && sep != '/') || s[5] != sep) {
            return false;
        }
        month = Number(s.substr(0, 2), 2);
        dayOfMonth = Number(s.substr(3, 2), 2);
        year = Number(s.substr(6), 4);
        if (year && s.size() == 8) {
            *year += *year >= 70 ? 1900 : 2000;
        }
    } else {
        return false;
    }
    if (!month || !dayOfMonth || !year) {
        return false;
    }
    d.month = static_cast<int>(*month);
    d.day = static_cast<int>(*dayOfMonth);
    d.year = static_cast<int>(*year);
    valid = TimeInRange(d);
    return true;
}

// "09:07AM", "09:07PM", or "21:07" on servers set to 24 hours. False when the
// words are no time; `valid` turns false when they name no time of day.
bool ParseWindowsTime(std::string_view s, std::string_view next, DateTime& d, bool& usedNext,
                      bool& valid) {
    usedNext = false;
    std::string_view suffix;
    if (s.size() > 2 && (StartsWithNoCase(s.substr(s.size() - 2), "AM") ||
                         StartsWithNoCase(s.substr(s.size() - 2), "PM"))) {
        suffix = s.substr(s.size() - 2);
        s.remove_suffix(2);
    } else if (IguaisSemCaixaAscii(next, "AM") || IguaisSemCaixaAscii(next, "PM")) {
        suffix = next;
        usedNext = true;
    }
    bool clockValid = false;
    if (ParseClock(s, d, false, clockValid) == Clock::None) {
        return false;
    }
    valid = valid && clockValid;
    if (valid && !suffix.empty()) {
        if (d.hour < 1 || d.hour > 12) {
            valid = false;
            return true;
        }
        d.hour %= 12; // 12AM is midnight, 12PM noon
        if (MinusculaAscii(suffix[0]) == 'p') {
            d.hour += 12;
        }
    }
    return true;
}

bool ParseWindowsLine(std::string_view line, ListEntry& entry) {
    Words w(line);
    if (!w.Has(3)) {
        return false;
    }
    DateTime date;
    bool valid = false;
    if (!ParseWindowsDate(w.Text(0), date, valid)) {
        return false;
    }
    bool usedNext = false;
    if (!ParseWindowsTime(w.Text(1), w.Text(2), date, usedNext, valid)) {
        return false;
    }
    const std::size_t k = usedNext ? 3 : 2;
    if (!w.Has(k + 1)) {
        return false;
    }
    // The size is right-aligned and followed by one blank; "<DIR>" is padded to
    // the width of the size column, so IIS puts ten blanks after it. What follows
    // is the name, leading spaces included.
    std::size_t nameStart = w.End(k) + 1;
    ItemType type = ItemType::File;
    std::int64_t size = -1;
    if (IguaisSemCaixaAscii(w.Text(k), "<DIR>")) {
        type = ItemType::Directory;
        constexpr std::size_t kDirPadding = 10;
        const std::size_t padEnd = w.End(k) + kDirPadding;
        const bool iisPadding =
            padEnd < line.size() && line.find_first_not_of(" \t", w.End(k)) >= padEnd;
        // Other servers: the name starts after whatever blanks follow "<DIR>".
        nameStart = iisPadding ? padEnd : w.Begin(k + 1);
    } else if (!SizeColumn(w.Text(k), size)) {
        return false;
    }
    SetName(entry.FileName, line.substr(nameStart));
    entry.Type = type;
    entry.ModifiedDate = valid ? date : DateTime{};
    entry.Size = size;
    return true;
}

bool ParseMlsdTime(std::string_view v, DateTime& d) {
    // YYYYMMDDHHMMSS, maybe with ".sss" (RFC 3659 time-val), in UTC.
    if (v.size() < 14 || (v.size() > 14 && v[14] != '.')) {
        return false;
    }
    for (std::size_t i = 15; i < v.size(); ++i) {
        if (!IsDigit(v[i])) {
            return false;
        }
    }
    const auto y = Number(v.substr(0, 4), 4);
    const auto mo = Number(v.substr(4, 2), 2);
    const auto da = Number(v.substr(6, 2), 2);
    const auto h = Number(v.substr(8, 2), 2);
    const auto mi = Number(v.substr(10, 2), 2);
    const auto s = Number(v.substr(12, 2), 2);
    if (!y || !mo || !da || !h || !mi || !s) {
        return false;
    }
    DateTime t{static_cast<int>(*y), static_cast<int>(*mo), static_cast<int>(*da),
               static_cast<int>(*h), static_cast<int>(*mi), static_cast<int>(*s)};
    if (!TimeInRange(t)) {
        return false;
    }
    d = t;
    return true;
}

} // namespace

DateTime CurrentUtc() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<ListEntry> ParseMlsdLine(std::string_view line) {
    line = WithoutCr(line);
    // RFC 3659: "fact=value;fact=value; name" — the facts hold no space, the name
    // is everything after the first one (spaces and ';' included).
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 1 >= line.size()) {
        return std::nullopt;
    }
    const std::string_view facts = line.substr(0, space);
    ListEntry entry;
    entry.FileName = std::string(line.substr(space + 1));
    bool sawFact = false;
    std::size_t pos = 0;
    while (pos < facts.size()) {
        std::size_t end = facts.find(';', pos);
        if (end == std::string_view::npos) {
            end = facts.size();
        }
        const std::string_view fact = facts.substr(pos, end - pos);
        pos = end + 1;
        if (fact.empty()) {
            continue;
        }
        const std::size_t eq = fact.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            return std::nullopt; // not a fact list: not an MLSD line
        }
        sawFact = true;
        const std::string_view name = fact.substr(0, eq);
        const std::string_view value = fact.substr(eq + 1);
        if (IguaisSemCaixaAscii(name, "type")) {
            if (IguaisSemCaixaAscii(value, "file")) {
                entry.Type = ItemType::File;
            } else if (IguaisSemCaixaAscii(value, "dir")) {
                entry.Type = ItemType::Directory;
            } else if (IguaisSemCaixaAscii(value, "cdir")) {
                entry.Type = ItemType::Directory;
                entry.FileName = ".";
            } else if (IguaisSemCaixaAscii(value, "pdir")) {
                entry.Type = ItemType::Directory;
                entry.FileName = "..";
            } else {
                entry.Type = ItemType::Other; // OS.unix=slink:..., devices and the like
            }
        } else if (IguaisSemCaixaAscii(name, "size")) {
            if (const auto size = Number(value)) {
                entry.Size = *size;
            }
        } else if (IguaisSemCaixaAscii(name, "modify")) {
            ParseMlsdTime(value, entry.ModifiedDate);
        }
    }
    if (!sawFact && !facts.empty()) {
        return std::nullopt;
    }
    return entry;
}

namespace {

bool ParseListLineInto(std::string_view line, const ListingDay& day, ListEntry& entry) {
    line = WithoutCr(line);
    if (line.empty()) {
        return false;
    }
    if (IsDigit(line[0])) {
        return ParseWindowsLine(line, entry);
    }
    return ParseUnixLine(line, day, entry);
}

} // namespace

std::optional<ListEntry> ParseListLine(std::string_view line, const DateTime& now) {
    ListEntry entry;
    if (!ParseListLineInto(line, ListingDay(now), entry)) {
        return std::nullopt;
    }
    return entry;
}

std::optional<ListEntry> ParseListLine(std::string_view line) {
    return ParseListLine(line, CurrentUtc());
}

std::size_t ParseListingInPlace(std::string_view data, bool mlsd, const DateTime& now,
                                std::vector<ListEntry>& entries, std::size_t used) {
    try {
        const ListingDay day(now);
        std::size_t pos = 0;
        while (pos < data.size()) {
            std::size_t end = data.find('\n', pos);
            if (end == std::string_view::npos) {
                end = data.size();
            }
            const std::string_view line = data.substr(pos, end - pos);
            pos = end + 1;
            // Parsed straight into its place: no entry is built aside and moved in.
            if (used == entries.size()) {
                entries.emplace_back();
            }
            ListEntry& entry = entries[used];
            if (mlsd) {
                if (auto parsed = ParseMlsdLine(line)) {
                    entry = std::move(*parsed);
                    ++used;
                }
            } else if (ParseListLineInto(line, day, entry)) {
                ++used;
            }
        }
    } catch (const std::exception&) {
        // Only allocation can fail here; keep what was read.
    }
    return used;
}

void AppendListing(std::string_view data, bool mlsd, const DateTime& now,
                   std::vector<ListEntry>& entries) {
    // A last line that was no entry leaves an entry over at the end.
    entries.resize(ParseListingInPlace(data, mlsd, now, entries, entries.size()));
}

std::vector<ListEntry> ParseListing(std::string_view data, bool mlsd, const DateTime& now) {
    std::vector<ListEntry> entries;
    AppendListing(data, mlsd, now, entries);
    return entries;
}

std::vector<ListEntry> ParseListing(std::string_view data, bool mlsd) {
    return ParseListing(data, mlsd, CurrentUtc());
}

} // namespace zev::ftp
