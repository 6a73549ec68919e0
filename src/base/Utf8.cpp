/*
 * Writes single code points as UTF-8 and checks whether a byte string is well-formed UTF-8. The
 * two functions are independent and keep no state.
 */
#include "Utf8.h"

namespace zev {

void AnexaUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC3 (0xC0 | 3) and then 0xA9 (0x80 | 0x29).
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool Utf8Valido(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        std::size_t n;
        char32_t c;
        // Smallest code point that needs a sequence of this length; anything lower is an overlong
        // form.
        char32_t minimo;
        if (b0 < 0x80) {
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            n = 2;
            c = b0 & 0x1F;
            minimo = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            n = 3;
            c = b0 & 0x0F;
            minimo = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            n = 4;
            c = b0 & 0x07;
            minimo = 0x10000;
        } else {
            return false;
        }
        // Subtracting cannot wrap, as i is below the size here.
        if (bytes.size() - i < n)
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (b & 0x3F);
        }
        // 0xC0 0x80 decodes to 0, below 0x80, and is refused; so are surrogates and values past
        // U+10FFFF.
        if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += n;
    }
    // Empty input also ends here and counts as valid.
    return true;
}

} // namespace zev
