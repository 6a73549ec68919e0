#pragma once
// Letter case as a server that does not tell it apart compares names (a server
// on Windows): "ação.txt" and "AÇÃO.TXT" name one file there. Every check of
// "is this the same file on the server?" compares the folded names. The names
// the program shows and sends keep the ASCII-only upper-casing of TextoAscii.h.

#include <string>
#include <string_view>

namespace zev {

// `nome` (UTF-8) with every letter that has an upper-case form in Latin-1,
// Latin Extended-A (the letters of the Windows code page 1252 among them), basic
// Greek and basic Cyrillic turned to it; "ß", "ı", "ſ" and every other
// character, a broken UTF-8 sequence included, stay as they are.
std::string DobraCaixa(std::string_view nome);

// Whether `a` and `b` name one file where letter case is not told apart.
bool MesmoNomeSemCaixa(std::string_view a, std::string_view b);

} // namespace zev
