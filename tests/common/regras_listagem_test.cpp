#include "RegrasListagem.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zev {
namespace {

TEST(NomeMostrado, Tabela) {
    struct Caso {
        std::string listado;
        bool mostraPai;
        std::optional<std::string> esperado;
    };
    const std::vector<Caso> casos = {
        {"nfe-123.xml", false, "NFE-123.XML"},
        {"  Notas Fiscais  ", false, "NOTAS FISCAIS"},
        // Only a to z change case; the bytes of other characters stay.
        {"ação ü.txt", false, "AçãO ü.TXT"},
        {".", true, std::nullopt},
        {" . ", true, std::nullopt},
        {"..", true, ".."},
        {"..", false, std::nullopt},
        {" .. ", false, std::nullopt},
        {"...", false, "..."},
        {"", false, ""},
        // The name is cut at 255 characters before the trim, as every trim is.
        {std::string(300, 'a'), false, std::string(255, 'A')},
        {std::string(254, ' ') + "é  x", false, "é"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(NomeMostrado(c.listado, c.mostraPai), c.esperado)
            << "'" << c.listado << "' mostraPai " << c.mostraPai;
    }
}

// What the remote commands use to find the server's spelling of a listed name.
TEST(MostradoComo, Tabela) {
    struct Caso {
        std::string listado;
        std::string mostrado;
        bool esperado;
    };
    const std::vector<Caso> casos = {
        {"docs", "DOCS", true},   {"Relatorio.pdf", "RELATORIO.PDF", true},
        {" docs ", "DOCS", true}, {"docs", "docs", false}, // a list never shows lower case
        {"docs2", "DOCS", false}, {"ação", "AçãO", true},
        {"ação", "AÇÃO", false}, // only a to z change case
        {".", ".", false},        {"..", "..", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MostradoComo(c.listado, c.mostrado), c.esperado)
            << c.listado << " " << c.mostrado;
}

} // namespace
} // namespace zev
