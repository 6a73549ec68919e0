#pragma once
// Writing characters as UTF-8, for the rules that build texts one character at
// a time.

#include <string>

namespace zev {

// Appends `c` to `out` in UTF-8. Only characters below U+10000 are written:
// every text built here (CP1252 and the Latin letters of the dialog fields)
// stays within them.
void AnexaUtf8(std::string& out, char32_t c);

} // namespace zev
