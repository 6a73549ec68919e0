/*
 * Checks the texts and the name check for sending several files at once: the confirmations, the
 * progress line, the detection of files that would end up under one name on the server, and the
 * final summary. Name conflicts are found from pairs of local and final names, and the groups
 * found feed their own message. The summary works from the batch total and a list of failures, so
 * a file missing from that list counts as sent.
 */
#include "LoteEnvio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

// Numbers start at 1, so the last name carries the count and a test can tell which names were
// shown.
std::vector<std::string> Nomes(std::size_t n) {
    std::vector<std::string> nomes;
    for (std::size_t i = 1; i <= n; ++i)
        nomes.push_back("nota-" + std::to_string(i) + ".xml");
    return nomes;
}

// Every name up to eleven (a lone "e mais 1" would hide no more than the name
// itself); beyond that ten, and the rest counted.
TEST(TextoConfirmaLote, NomesAteDezEORestoContado) {
    EXPECT_EQ(TextoConfirmaLote({"a.txt", "RELATÓRIO AÇÃO.PDF"}, "FTP:\\\\ACME"),
              "Confirma o envio dos 2 arquivos?\r\n\r\na.txt\r\nRELATÓRIO AÇÃO.PDF"
              "\r\n\r\nPara o diretorio: \r\n\r\nFTP:\\\\ACME");
    // Eleven is the edge: the eleventh name stands directly before the destination, with no count
    // line.
    const std::string onze = TextoConfirmaLote(Nomes(11), "FTP:\\\\ACME");
    EXPECT_NE(onze.find("nota-11.xml\r\n\r\nPara o diretorio: "), std::string::npos) << onze;
    EXPECT_EQ(onze.find("e mais"), std::string::npos) << onze;
    // From twelve on the list falls back to ten names, so the smallest count ever shown is 2.
    EXPECT_EQ(TextoConfirmaLote(Nomes(12), "FTP:\\\\ACME\\NOTAS"),
              "Confirma o envio dos 12 arquivos?\r\n\r\nnota-1.xml\r\nnota-2.xml\r\nnota-3.xml"
              "\r\nnota-4.xml\r\nnota-5.xml\r\nnota-6.xml\r\nnota-7.xml\r\nnota-8.xml"
              "\r\nnota-9.xml\r\nnota-10.xml\r\ne mais 2\r\n\r\nPara o diretorio: \r\n\r\n"
              "FTP:\\\\ACME\\NOTAS");
    const std::string cem = TextoConfirmaLote(Nomes(100), "FTP:\\\\ACME");
    // 100 - 10 = 90 names are only counted, and the eleventh must not appear.
    EXPECT_NE(cem.find("nota-10.xml\r\ne mais 90\r\n"), std::string::npos) << cem;
    EXPECT_EQ(cem.find("nota-11.xml"), std::string::npos);
}

TEST(TextoConfirmaEnvioLote, ContaOsArquivos) {
    EXPECT_EQ(TextoConfirmaEnvioLote(12), "Confirma o envio da atualização de 12 arquivos?");
}

TEST(TextoArquivoDoLote, NumeroETotal) {
    EXPECT_EQ(TextoArquivoDoLote(3, 12), "ARQUIVO 3 DE 12");
}

TEST(NomesFinaisRepetidos, GruposPeloNomeFinal) {
    EXPECT_TRUE(NomesFinaisRepetidos({{"a.txt", "A.TXT"}, {"b.txt", "B.TXT"}}).empty());
    // Each pair is the local name, then the final one. Groups come in the order in which their
    // final name first appears, and b.txt, alone under its name, forms none.
    const auto grupos = NomesFinaisRepetidos({{"nota.xml", "NOTA.XML"},
                                              {"a.txt", "A.TXT"},
                                              {"Nota.xml", "NOTA.XML"},
                                              {"A.TXT", "A.TXT"},
                                              {"b.txt", "B.TXT"},
                                              {"NOTA.XML ", "NOTA.XML"}});
    ASSERT_EQ(grupos.size(), 2u);
    EXPECT_EQ(grupos[0].final, "NOTA.XML");
    // Local names are kept as given, trailing space included, so the user can recognize each
    // selected file.
    EXPECT_EQ(grupos[0].locais, (std::vector<std::string>{"nota.xml", "Nota.xml", "NOTA.XML "}));
    EXPECT_EQ(grupos[1].final, "A.TXT");
    EXPECT_EQ(grupos[1].locais, (std::vector<std::string>{"a.txt", "A.TXT"}));
    EXPECT_EQ(TextoNomesRepetidos(grupos),
              "Os arquivos abaixo teriam o mesmo nome no servidor:\r\n\r\n"
              "NOTA.XML: nota.xml, Nota.xml, NOTA.XML \r\nA.TXT: a.txt, A.TXT\r\n\r\n"
              "Selecione apenas um arquivo de cada nome.");

    // Accented letters as a server on Windows folds them: one file there.
    const auto acentos = NomesFinaisRepetidos({{"ação.txt", "AçãO.TXT"}, {"AÇÃO.TXT", "AÇÃO.TXT"}});
    // The final names AçãO.TXT and AÇÃO.TXT differ byte by byte, so comparing them exactly would
    // miss this conflict.
    ASSERT_EQ(acentos.size(), 1u);
    EXPECT_EQ(acentos[0].locais, (std::vector<std::string>{"ação.txt", "AÇÃO.TXT"}));
}

TEST(TextoResumoLote, QuantosChegaramEPorQueOsOutrosNao) {
    struct Caso {
        const char* nome;
        std::size_t total;
        // Each failure holds the local name, the kind, the server's text and the name used on the
        // server during the upload; the last two may be empty.
        std::vector<ArquivoNaoEnviado> falhas;
        std::string texto;
    };
    const std::string recusa = "O servidor recusou a operação.\n550 Is a directory.";
    // The number sent is the total less the failures, 5 - 3 = 2 for the lost connection. A
    // cancelled file drops its own text so that it can share one line and reason with the others.
    // The server-side name is mentioned only for NaoRenomeado, FinalApagado and Incerto: after a
    // plain error or a size mismatch it is left out even when given, because the user could take a
    // partial file for the new content.
    const std::vector<Caso> casos = {
        {"todos", 12, {}, "Atualização concluída com êxito.\r\n\r\nOs 12 arquivos foram enviados."},
        {"um recusado",
         3,
         {{"B.TXT", FalhaLote::Erro, recusa, "B.SUB"}},
         "Foram enviados 2 de 3 arquivos.\r\n\r\nNão foram enviados:\r\n\r\nB.TXT\r\n" + recusa},
        // The file in flight says why; the rest share one reason.
        {"conexão caiu",
         5,
         {{"C.TXT", FalhaLote::Erro, "O servidor encerrou a conexão.", "C.SUB"},
          {"D.TXT", FalhaLote::Interrompido, "", ""},
          {"E.TXT", FalhaLote::Interrompido, "", ""}},
         "Foram enviados 2 de 5 arquivos.\r\n\r\nNão foram enviados:\r\n\r\n"
         "C.TXT\r\nO servidor encerrou a conexão.\r\n\r\n"
         "D.TXT, E.TXT\r\nEnvio interrompido: sem conexão com o servidor."},
        {"cancelado",
         3,
         {{"B.TXT", FalhaLote::Cancelado, "A operação foi cancelada.", "B.SUB"},
          {"C.TXT", FalhaLote::Cancelado, "", ""}},
         "Foi enviado 1 de 3 arquivos.\r\n\r\nNão foram enviados:\r\n\r\n"
         "B.TXT, C.TXT\r\n\r\nEnvio cancelado pelo usuário."},
        {"nenhum",
         2,
         {{"A.TXT", FalhaLote::Erro, "", ""}, {"B.TXT", FalhaLote::TamanhoDifere, "", "B.SUB"}},
         "Nenhum dos 2 arquivos foi enviado.\r\n\r\nNão foram enviados:\r\n\r\n"
         "A.TXT\r\nHouve um erro ao enviar o arquivo.\r\n\r\n"
         "B.TXT\r\nO tamanho do arquivo no servidor não confere com o do arquivo enviado."},
        // Where the content stayed, when it reached the server.
        {"nomes finais",
         4,
         {{"PASTA", FalhaLote::NaoRenomeado, recusa, "PASTA.SUB"},
          {"F.TXT", FalhaLote::FinalApagado, recusa, "F.SUB"},
          {"G.TXT", FalhaLote::Incerto, "O servidor encerrou a conexão.", "G.SUB"}},
         "Foi enviado 1 de 4 arquivos.\r\n\r\nNão foram enviados:\r\n\r\n"
         "PASTA\r\n" +
             recusa +
             "\r\nO conteúdo novo ficou no servidor como \"PASTA.SUB\"; \"PASTA\" não foi "
             "alterado.\r\n\r\nF.TXT\r\n" +
             recusa +
             "\r\nO conteúdo novo ficou no servidor como \"F.SUB\"; o arquivo anterior "
             "\"F.TXT\" foi apagado.\r\n\r\nG.TXT\r\nO servidor encerrou a conexão.\r\n"
             "O conteúdo novo ficou no servidor como \"G.SUB\" ou já como \"G.TXT\"."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TextoResumoLote(c.total, c.falhas), c.texto);
    }
}

} // namespace
} // namespace zev
