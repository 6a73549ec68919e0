#include "NomesTransferencia.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zev
