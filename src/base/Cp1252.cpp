/*
 * Converts text between code page 1252 and UTF-8. Bytes and code points share the same value
 * except in 0x80..0x9F, where one table serves both directions: indexed by byte on the way to
 * UTF-8, searched by code point on the way back. The way back gives up on the whole text at the
 * first character it cannot map, so the filter feeds it one character at a time and keeps those it
 * accepts.
 */
#include "Cp1252.h"

#include "Utf8.h"

#include <array>
#include <cstdint>

namespace zev {
namespace {

// 0x80..0x9F; 0 marks the five bytes that the code page leaves undefined, which
// are carried through as the C1 control of the same value.
constexpr std::array<char32_t, 32> kAltos = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::string Cp1252ParaUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (unsigned char b : cp1252) {
        char32_t c = b;
        // Byte 0x80 becomes U+20AC, while 0x81 has a 0 entry and stays U+0081.
        if (b >= 0x80 && b <= 0x9F && kAltos[b - 0x80] != 0) {
            c = kAltos[b - 0x80];
        }
        AnexaUtf8(out, c);
    }
    return out;
}

std::optional<std::string> Utf8ParaCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        std::size_t n;
        if (b0 < 0x80) {
            c = b0;
            n = 1;
        } else if ((b0 & 0xE0) == 0xC0) {
            c = b0 & 0x1F;
            n = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            c = b0 & 0x0F;
            n = 3;
        } else if ((b0 & 0xF8) == 0xF0) {
            c = b0 & 0x07;
            n = 4;
        } else {
            return std::nullopt;
        }
        // Must come before the loop below, which reads n - 1 bytes past the lead without checking
        // the end.
        if (i + n > utf8.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = (c << 6) | (b & 0x3F);
        }
        i += n;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        bool achou = false;
        for (std::size_t k = 0; k < kAltos.size(); ++k) {
            // The second test reverses the undefined bytes: U+0081 matches at k = 1 and gives 0x81
            // again. U+0080 finds no match, because its slot holds U+20AC.
            if (kAltos[k] == c || (kAltos[k] == 0 && c == 0x80 + k)) {
                out += static_cast<char>(0x80 + k);
                achou = true;
                break;
            }
        }
        if (!achou) {
            return std::nullopt;
        }
    }
    return out;
}

std::string SoCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // One character: its lead byte and the continuation bytes after it.
        std::size_t n = 1;
        // Since n starts at 1, a stray continuation byte still moves the outer loop forward.
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        const std::string_view caractere = utf8.substr(i, n);
        // The conversion serves only as a test; what gets appended is the original UTF-8.
        if (Utf8ParaCp1252(caractere)) {
            out.append(caractere);
        }
        i += n;
    }
    return out;
}

} // namespace zev
