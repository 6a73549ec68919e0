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

// The listed entry a download of a row means.
TEST(EntradaParaBaixar, Tabela) {
    struct Caso {
        const char* descricao;
        std::vector<std::string> listados;
        std::string grafia;
        std::string mostrado;
        std::optional<std::size_t> esperado;
    };
    const std::vector<Caso> casos = {
        {"a grafia da linha, mesmo depois de outra", {"A.TXT", "a.txt"}, "a.txt", "A.TXT", 1},
        {"sem grafia: a primeira do nome mostrado", {"A.TXT", "a.txt"}, "", "A.TXT", 0},
        {"grafia que sumiu: pelo nome mostrado", {"a.Txt"}, "a.txt", "A.TXT", 0},
        {"espaço no fim, achado sem a grafia", {"TRAIL.TXT "}, "", "TRAIL.TXT", 0},
        {"espaço no fim: a exata vem antes", {"trail.txt ", "trail.txt"}, "", "TRAIL.TXT", 1},
        {"nada", {"B.TXT"}, "A.TXT", "A.TXT", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EntradaParaBaixar(c.listados, c.grafia, c.mostrado), c.esperado) << c.descricao;
}

// The names a case-sensitive server would keep beside an upload's final name.
TEST(OutrasGrafias, Tabela) {
    const std::vector<std::string> listados = {"A.TXT", "a.txt", "ação.txt", "B.TXT", " a.txt"};
    EXPECT_EQ(OutrasGrafias("A.TXT", listados), (std::vector<std::string>{"a.txt", " a.txt"}));
    EXPECT_EQ(OutrasGrafias("AçãO.TXT", listados), (std::vector<std::string>{"ação.txt"}));
    EXPECT_TRUE(OutrasGrafias("B.TXT", listados).empty());
    EXPECT_EQ(TextoOutrasGrafias({"a.txt"}), "Já existe no servidor: a.txt");
    EXPECT_EQ(TextoOutrasGrafias({"a.txt", "A.txt"}), "Já existe no servidor: a.txt, A.txt");
    EXPECT_EQ(TextoOutrasGrafias({}), "");
}

} // namespace
} // namespace zev
