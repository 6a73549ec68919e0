#include "NomesTransferencia.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <optional>
#include <string>
#include <vector>

namespace zev {
namespace {

TEST(NomeTemporarioRemoto, Tabela) {
    struct Caso {
        std::string final;
        std::string temporario;
    };
    const std::vector<Caso> casos = {
        {"RELATORIO.PDF", "RELATORIO.SUB"},
        {"BACKUP.2024.ZIP", "BACKUP.SUB"},
        {"NOTAS.", "NOTAS.SUB"},
        {".CONFIG", ".SUB"},
        // The final file must outlive a failed send: never its own name.
        {"LEIAME", "LEIAME.SUB"},
        {"NOTAS.SUB", "NOTAS.SUB.SUB"},
        {"notas.sub", "notas.sub.SUB"},
        {".SUB", ".SUB.SUB"},
        {"", ".SUB"},
        {"AÇÃO.TXT", "AÇÃO.SUB"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(NomeTemporarioRemoto(c.final), c.temporario) << c.final;
    }
}

// An upload never writes into, nor removes, a remote file it did not make: a
// taken temporary name gives way to the first free variant.
TEST(TemporarioRemotoLivre, Tabela) {
    struct Caso {
        std::string final;
        std::vector<std::string> listados;
        std::optional<std::string> temporario;
    };
    std::vector<std::string> todos;
    for (int i = 1; i < 1000; ++i)
        todos.push_back("X." + std::to_string(i) + ".SUB");
    todos.push_back("X.SUB");
    const std::vector<Caso> casos = {
        {"PEDIDO.TXT", {}, "PEDIDO.SUB"},
        {"PEDIDO.TXT", {"PEDIDO.TXT", "OUTRO.SUB"}, "PEDIDO.SUB"},
        {"PEDIDO.TXT", {"PEDIDO.SUB"}, "PEDIDO.1.SUB"},
        // Either spelling is the same file to a server on Windows.
        {"PEDIDO.TXT", {"pedido.sub", "Pedido.1.Sub"}, "PEDIDO.2.SUB"},
        {"PEDIDO.TXT", {" PEDIDO.SUB "}, "PEDIDO.1.SUB"},
        // The final name is never the temporary one, even when free.
        {"PEDIDO.1.SUB", {"PEDIDO.SUB"}, "PEDIDO.2.SUB"},
        {"LEIAME", {"LEIAME", "LEIAME.SUB"}, "LEIAME.1.SUB"},
        {".CONFIG", {".SUB"}, ".1.SUB"},
        {"X.TXT", todos, std::nullopt},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TemporarioRemotoLivre(c.final, c.listados), c.temporario) << c.final;
    }
}

TEST(NomesLocaisDownload, Windows) {
    struct Caso {
        std::string escolhido;
        std::string temporario;
        std::string final;
        std::string backup;
    };
    const std::vector<Caso> casos = {
        {"D:\\Dados\\nota.pdf", "D:\\DADOS\\NOTA.PDF.ZEV", "D:\\DADOS\\NOTA.PDF",
         "D:\\Dados\\nota.pdf.Old"},
        {" C:\\a\\b.txt ", "C:\\A\\B.TXT .ZEV", "C:\\A\\B.TXT", " C:\\a\\b.txt .Old"},
        {"\\\\srv\\share\\x", "\\\\SRV\\SHARE\\X.ZEV", "\\\\SRV\\SHARE\\X",
         "\\\\srv\\share\\x.Old"},
    };
    for (const auto& c : casos) {
        const auto n = NomesLocaisDownload(c.escolhido, EstiloCaminho::Windows);
        EXPECT_EQ(n.temporario, c.temporario) << c.escolhido;
        EXPECT_EQ(n.final, c.final) << c.escolhido;
        EXPECT_EQ(n.backup, c.backup) << c.escolhido;
    }
}

TEST(NomesLocaisDownload, PosixMantemAsPastas) {
    const auto n = NomesLocaisDownload("/home/ana/Dados/nota.pdf", EstiloCaminho::Posix);
    EXPECT_EQ(n.temporario, "/home/ana/Dados/NOTA.PDF.ZEV");
    EXPECT_EQ(n.final, "/home/ana/Dados/NOTA.PDF");
    EXPECT_EQ(n.backup, "/home/ana/Dados/nota.pdf.Old");
    EXPECT_EQ(NomesLocaisDownload("nota", EstiloCaminho::Posix).final, "NOTA");
}

TEST(NomesLocaisDownload, CaminhoLongoNaoECortado) {
    const std::string longo = "/tmp/" + std::string(300, 'a');
    const auto n = NomesLocaisDownload(longo, EstiloCaminho::Posix);
    EXPECT_EQ(n.final, "/tmp/" + std::string(300, 'A'));
    EXPECT_EQ(n.temporario, n.final + ".ZEV");
}

// A final name near the limit: its temporary name, FINAL.ZEV as such, could
// not exist on the disk, and the download failed before it began.
TEST(TemporarioLocal, CabeNoLimite) {
    const std::string longo(253, 'A');
    EXPECT_FALSE(NomeLocalCabe("/d/" + longo + ".ZEV", EstiloCaminho::Posix));
    struct Caso {
        std::string final;
        int tentativa;
        EstiloCaminho estilo;
        std::string temporario;
    };
    std::string cedilhas;
    for (int i = 0; i < 127; ++i)
        cedilhas += "Ç"; // two bytes, one UTF-16 unit each
    const std::vector<Caso> casos = {
        {"/d/NOTA.PDF", 0, EstiloCaminho::Posix, "/d/NOTA.PDF.ZEV"},
        {"/d/NOTA.PDF", 2, EstiloCaminho::Posix, "/d/NOTA.PDF.2.ZEV"},
        {"/d/" + longo, 0, EstiloCaminho::Posix, "/d/" + std::string(251, 'A') + ".ZEV"},
        {"/d/" + longo, 12, EstiloCaminho::Posix, "/d/" + std::string(248, 'A') + ".12.ZEV"},
        // Whole characters only: 254 bytes of "Ç" lose two of them.
        {"/d/" + cedilhas, 0, EstiloCaminho::Posix, "/d/" + cedilhas.substr(0, 250) + ".ZEV"},
        // Windows counts UTF-16 units: the same name fits as it is.
        {"C:\\D\\" + cedilhas, 0, EstiloCaminho::Windows, "C:\\D\\" + cedilhas + ".ZEV"},
        {"C:\\D\\" + longo, 0, EstiloCaminho::Windows, "C:\\D\\" + std::string(251, 'A') + ".ZEV"},
        // Only the last name is shortened, never a folder.
        {"/" + longo + "/" + longo, 0, EstiloCaminho::Posix,
         "/" + longo + "/" + std::string(251, 'A') + ".ZEV"},
    };
    for (const auto& c : casos) {
        const std::string t = TemporarioLocal(c.final, c.tentativa, c.estilo);
        EXPECT_EQ(t, c.temporario) << c.final.size() << " " << c.tentativa;
        EXPECT_TRUE(NomeLocalCabe(t, c.estilo)) << t;
    }
}

TEST(TemporarioLocal, TamanhoEmUnidadesUtf16) {
    EXPECT_EQ(TamanhoNomeLocal("AÇÃO", EstiloCaminho::Posix), 6u);
    EXPECT_EQ(TamanhoNomeLocal("AÇÃO", EstiloCaminho::Windows), 4u);
    // A character outside the basic plane takes two units.
    EXPECT_EQ(TamanhoNomeLocal("A\xF0\x9F\x98\x80", EstiloCaminho::Windows), 3u);
    EXPECT_FALSE(NomeLocalCabe("/d/" + std::string(256, 'a'), EstiloCaminho::Posix));
    EXPECT_TRUE(NomeLocalCabe("/d/" + std::string(255, 'a'), EstiloCaminho::Posix));
}

#ifndef _WIN32
// On this machine's own disk: the plain temporary name is refused for its
// length, the shortened one is made, exclusively.
TEST(TemporarioLocal, NoDiscoDeVerdade) {
    test::TempDir pasta("zev-nome-longo");
    const std::string final = (pasta.path() / std::string(253, 'N')).string();
    errno = 0;
    EXPECT_EQ(std::fopen((final + ".ZEV").c_str(), "wx"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    const std::string temporario = TemporarioLocal(final, 0);
    std::FILE* f = std::fopen(temporario.c_str(), "wx");
    ASSERT_NE(f, nullptr) << temporario;
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(temporario));
    // Taken now: the next try has a name of its own.
    EXPECT_EQ(std::fopen(temporario.c_str(), "wx"), nullptr);
    f = std::fopen(TemporarioLocal(final, 1).c_str(), "wx");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}
#endif

} // namespace
} // namespace zev
