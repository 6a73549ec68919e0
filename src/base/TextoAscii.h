#pragma once
// Letter case and decimal numbers as the protocol and the rules read them:
// ASCII only. Every byte outside a..z and A..Z is left alone, so the bytes of a
// UTF-8 or code-page character never change; "é" stays "é" in both directions.
// Inline: the listing parser calls these for every word of every line.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zev {

constexpr char MaiusculaAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char MinusculaAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline void MaiusculasAsciiNoLugar(std::string& texto) {
    for (char& c : texto) {
        c = MaiusculaAscii(c);
    }
}

// a..z become A..Z; every other character, accented letters included, stays.
inline std::string MaiusculasAscii(std::string_view texto) {
    std::string out(texto);
    MaiusculasAsciiNoLugar(out);
    return out;
}

constexpr bool IguaisSemCaixaAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Decimal digits only (no sign, no blank), at least one, as a signed 64-bit
// number; nullopt for anything else and for a value past 2^63 - 1.
constexpr std::optional<std::int64_t> NumeroDecimal(std::string_view s) {
    if (s.empty() || s.size() > 19) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    if (s.size() < 19) { // eighteen digits cannot overflow: no check per digit
        for (char c : s) {
            const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
            if (d > 9) {
                return std::nullopt;
            }
            v = v * 10 + static_cast<std::int64_t>(d);
        }
        return v;
    }
    for (char c : s) {
        const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
        if (d > 9) {
            return std::nullopt;
        }
        if (v > (std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(d)) / 10) {
            return std::nullopt;
        }
        v = v * 10 + static_cast<std::int64_t>(d);
    }
    return v;
}

} // namespace zev
