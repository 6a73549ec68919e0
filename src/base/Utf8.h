#pragma once
// Writing characters as UTF-8, for the rules that build texts one character at
// a time.

#include <string>
#include <string_view>

namespace zev {

// Appends `c` to `out` in UTF-8. Only characters below U+10000 are written:
// every text built here (CP1252 and the Latin letters of the dialog fields)
// stays within them.
void AnexaUtf8(std::string& out, char32_t c);

// Whether the bytes are well-formed UTF-8: no broken or overlong sequence, no
// surrogate, nothing above U+10FFFF. Plain ASCII is.
bool Utf8Valido(std::string_view bytes);

} // namespace zev
