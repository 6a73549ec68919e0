#include "CaixaNomes.h"

#include "Utf8.h"

namespace zev {
namespace {

char32_t Maiuscula(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    if (c < 0xB5)
        return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    // Latin Extended-A: pairs of capital and small letters, the capital first,
    // on even code points up to U+0137 and from U+014A to U+0177, on odd ones
    // from U+0139 to U+0148 and from U+0179 to U+017E. U+0130, U+0131, U+0138
    // and U+017F have no partner here.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    // Greek: the small letters (final sigma as sigma) and their capitals.
    if (c == 0x3C2)
        return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9)
        return c - 0x20;
    // Cyrillic: а..я and ѐ..џ.
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

bool Continuacao(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

std::string DobraCaixa(std::string_view nome) {
    std::string out;
    out.reserve(nome.size());
    std::size_t i = 0;
    while (i < nome.size()) {
        const auto b = static_cast<unsigned char>(nome[i]);
        if (b < 0x80) {
            out += static_cast<char>(Maiuscula(b));
            ++i;
            continue;
        }
        // Only two-byte sequences hold letters that fold here; everything
        // else is copied as it is.
        if ((b & 0xE0) == 0xC0 && b >= 0xC2 && i + 1 < nome.size() &&
            Continuacao(static_cast<unsigned char>(nome[i + 1]))) {
            const char32_t c =
                (char32_t{b} & 0x1F) << 6 | (static_cast<unsigned char>(nome[i + 1]) & 0x3F);
            AnexaUtf8(out, Maiuscula(c));
            i += 2;
            continue;
        }
        out += nome[i];
        ++i;
    }
    return out;
}

bool MesmoNomeSemCaixa(std::string_view a, std::string_view b) {
    return DobraCaixa(a) == DobraCaixa(b);
}

} // namespace zev
