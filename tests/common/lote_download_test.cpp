/*
 * Checks the steps around downloading several files: deriving the local names for each remote
 * name, finding which of them would replace an existing file, and wording the confirmation and the
 * final summary. The list of replaced names has the form the confirmation takes as its last
 * argument. Nothing here touches a disk or a server, because file existence comes in as a
 * predicate and failures as plain data.
 */
#include "LoteDownload.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zev {
namespace {

TEST(DestinosDownload, NomesNaPastaEscolhida) {
    struct Caso {
        const char* nome;
        std::string pasta;
        std::string remoto;
        EstiloCaminho estilo;
        std::string temporario, final, nomeLocal;
    };
    // Windows style puts the folder in upper case, while POSIX style keeps it, since there a
    // different case is a different folder. The temporary name is the final one plus .ZEV, and a
    // folder that already ends in a separator gets no second one. Both slashes split a remote name
    // in either style, so only PASSWD is left of the last one.
    const std::vector<Caso> casos = {
        {"Windows", "C:\\Dados\\notas", "NOTA.XML", EstiloCaminho::Windows,
         "C:\\DADOS\\NOTAS\\NOTA.XML.ZEV", "C:\\DADOS\\NOTAS\\NOTA.XML", "NOTA.XML"},
        {"Windows, pasta com barra no fim", "C:\\", "A B.TXT", EstiloCaminho::Windows,
         "C:\\A B.TXT.ZEV", "C:\\A B.TXT", "A B.TXT"},
        {"POSIX: as pastas como estão", "/home/ana/Notas", "AÇÃO.PDF", EstiloCaminho::Posix,
         "/home/ana/Notas/AÇÃO.PDF.ZEV", "/home/ana/Notas/AÇÃO.PDF", "AÇÃO.PDF"},
        // A separator in a remote name does not lead into another folder.
        {"separador no nome remoto", "/tmp/x", "../../ETC\\PASSWD", EstiloCaminho::Posix,
         "/tmp/x/PASSWD.ZEV", "/tmp/x/PASSWD", "PASSWD"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto d = DestinosDownload(c.pasta, {c.remoto}, c.estilo);
        ASSERT_EQ(d.size(), 1u);
        // The remote name stays exactly as given, separators included; only the local names are
        // reduced.
        EXPECT_EQ(d[0].remoto, c.remoto);
        EXPECT_EQ(d[0].nomes.temporario, c.temporario);
        EXPECT_EQ(d[0].nomes.final, c.final);
        EXPECT_EQ(d[0].nomeLocal, c.nomeLocal);
        // The backup name is built on the chosen name, not on the temporary one.
        EXPECT_EQ(d[0].nomes.backup, d[0].escolhido + ".Old");
    }
}

TEST(NomesSubstituidos, SoOsArquivosQueJaEstaoLa) {
    const auto destinos =
        DestinosDownload("/l", {"A.TXT", "B.TXT", "PASTA", "C.TXT"}, EstiloCaminho::Posix);
    // The predicate gets full local paths and the result holds bare names in batch order. The
    // entry /l/a.txt matches no destination and must add nothing.
    const std::set<std::string> arquivos = {"/l/A.TXT", "/l/C.TXT", "/l/a.txt"};
    EXPECT_EQ(
        NomesSubstituidos(destinos, [&](const std::string& p) { return arquivos.count(p) > 0; }),
        (std::vector<std::string>{"A.TXT", "C.TXT"}));
    EXPECT_TRUE(NomesSubstituidos(destinos, [](const std::string&) { return false; }).empty());
}

TEST(TextoConfirmaDownloadLote, NomesPastaESubstituidos) {
    struct Caso {
        const char* nome;
        std::vector<std::string> nomes;
        std::vector<std::string> substituidos;
        std::string texto;
    };
    const std::string inicio = "Confirma o download dos 3 arquivos?\r\n\r\nA.XML\r\nB.XML\r\nC.XML"
                               "\r\n\r\nPara o diretorio: \r\n\r\nC:\\Dados";
    // Twelve names pass the display limit: ten are listed and the other two become "e mais 2".
    std::vector<std::string> doze;
    for (int i = 1; i <= 12; ++i)
        doze.push_back("N" + std::to_string(i) + ".XML");
    // The limit applies to each list separately, so the last case shortens both. The replacement
    // paragraph is left out when nothing is replaced, and its wording changes between one file and
    // several.
    const std::vector<Caso> casos = {
        {"nenhum substituído", {"A.XML", "B.XML", "C.XML"}, {}, inicio},
        {"um substituído",
         {"A.XML", "B.XML", "C.XML"},
         {"B.XML"},
         inicio + "\r\n\r\nO arquivo abaixo já existe no diretório selecionado e será "
                  "substituído:\r\n\r\nB.XML"},
        {"dois substituídos",
         {"A.XML", "B.XML", "C.XML"},
         {"A.XML", "C.XML"},
         inicio + "\r\n\r\nOs arquivos abaixo já existem no diretório selecionado e serão "
                  "substituídos:\r\n\r\nA.XML\r\nC.XML"},
        {"doze, todos substituídos", doze, doze,
         "Confirma o download dos 12 arquivos?\r\n\r\nN1.XML\r\nN2.XML\r\nN3.XML\r\nN4.XML"
         "\r\nN5.XML\r\nN6.XML\r\nN7.XML\r\nN8.XML\r\nN9.XML\r\nN10.XML\r\ne mais 2\r\n\r\n"
         "Para o diretorio: \r\n\r\nC:\\Dados\r\n\r\nOs arquivos abaixo já existem no "
         "diretório selecionado e serão substituídos:\r\n\r\nN1.XML\r\nN2.XML\r\nN3.XML"
         "\r\nN4.XML\r\nN5.XML\r\nN6.XML\r\nN7.XML\r\nN8.XML\r\nN9.XML\r\nN10.XML\r\ne mais 2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TextoConfirmaDownloadLote(c.nomes, "C:\\Dados", c.substituidos), c.texto);
    }
}

TEST(TextoResumoDownloadLote, QuantosChegaramEPorQueOsOutrosNao) {
    struct Caso {
        const char* nome;
        std::size_t total;
        std::vector<ArquivoNaoBaixado> falhas;
        std::string texto;
    };
    // The line feed inside the server's reply has to reach the summary unchanged, although the
    // summary's own breaks are CR LF.
    const std::string recusa = "O servidor recusou a operação.\n550 Permission denied.";
    // The number downloaded is the total less the failures: 4 - 3 = 1 picks the singular "Foi
    // baixado". Files that share a reason are joined on one line with the reason below them, an
    // error without text gets a general sentence, and a cancellation is set apart by a blank line.
    const std::vector<Caso> casos = {
        {"todos", 3, {}, "Download concluído com êxito.\r\n\r\nOs 3 arquivos foram baixados."},
        {"um recusado",
         3,
         {{"B.XML", FalhaDownload::Erro, recusa}},
         "Foram baixados 2 de 3 arquivos.\r\n\r\nNão foram baixados:\r\n\r\nB.XML\r\n" + recusa},
        {"conexão perdida",
         4,
         {{"B.XML", FalhaDownload::Erro, "O servidor encerrou a conexão."},
          {"C.XML", FalhaDownload::Interrompido, ""},
          {"D.XML", FalhaDownload::Interrompido, ""}},
         "Foi baixado 1 de 4 arquivos.\r\n\r\nNão foram baixados:\r\n\r\n"
         "B.XML\r\nO servidor encerrou a conexão.\r\n\r\n"
         "C.XML, D.XML\r\nDownload interrompido: sem conexão com o servidor."},
        {"cancelado",
         3,
         {{"B.XML", FalhaDownload::Cancelado, ""}, {"C.XML", FalhaDownload::Cancelado, ""}},
         "Foi baixado 1 de 3 arquivos.\r\n\r\nNão foram baixados:\r\n\r\n"
         "B.XML, C.XML\r\n\r\nDownload cancelado pelo usuário."},
        {"nenhum",
         2,
         {{"A.XML", FalhaDownload::Erro, ""}, {"B.XML", FalhaDownload::Erro, ""}},
         "Nenhum dos 2 arquivos foi baixado.\r\n\r\nNão foram baixados:\r\n\r\n"
         "A.XML, B.XML\r\nHouve um erro ao baixar o arquivo."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TextoResumoDownloadLote(c.total, c.falhas), c.texto);
    }
}

} // namespace
} // namespace zev
