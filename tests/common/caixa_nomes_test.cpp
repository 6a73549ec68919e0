#include "CaixaNomes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

// Names that a server which does not tell case apart takes for one file, and
// names it keeps apart.
TEST(DobraCaixa, Tabela) {
    struct Caso {
        std::string a, b;
        bool mesmo;
    };
    const std::vector<Caso> casos = {
        {"ação.txt", "AÇÃO.TXT", true},
        {"AçãO.SUB", "AÇÃO.SUB", true},
        {"éêèëíóôõúüñ", "ÉÊÈËÍÓÔÕÚÜÑ", true},
        {"ÿ", "Ÿ", true},     // U+00FF and its capital outside Latin-1
        {"šžœ", "ŠŽŒ", true}, // the other letters of code page 1252
        {"łő", "ŁŐ", true},   // Latin Extended-A, both parities
        {"relatório", "RELATORIO", false},
        {"straße", "STRASSE", false}, // no letter becomes two
        {"×", "÷", false},            // signs, not letters
        {"µ", "Μ", false},            // the micro sign stays
        {"документ", "ДОКУМЕНТ", true},
        {"αβγς", "ΑΒΓΣ", true},
        {"a b", "A B", true},
        {"a", "a ", false}, // spaces are the caller's
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(MesmoNomeSemCaixa(c.a, c.b), c.mesmo) << c.a << " / " << c.b;
    }
}

// The folded form is upper case, and what is not a letter, or not UTF-8 at
// all, passes byte for byte.
TEST(DobraCaixa, FormaEBytesSoltos) {
    EXPECT_EQ(DobraCaixa("ação.txt"), "AÇÃO.TXT");
    EXPECT_EQ(DobraCaixa(std::string("a\xE7\xE3o", 4)), std::string("A\xE7\xE3O", 4)); // CP1252
    EXPECT_EQ(DobraCaixa(std::string("\xC3", 1)), std::string("\xC3", 1));             // cut short
    EXPECT_EQ(DobraCaixa("日本.txt"), "日本.TXT");
    EXPECT_EQ(DobraCaixa(""), "");
}

} // namespace
} // namespace zev
