// Transfers over a line like a customer's (the test link: delay, a narrow
// pipe) that drops in the middle of the file: the transfer window connects
// again and goes on, or, when the line does not come back, fails cleanly.

#include "FixturePrincipal.h"
#include "FixtureTransferencia.h"
#include "PedidoTransferencia.h"
#include "SessaoFtp.h"
#include "TestLink.h"

#include <QFrame>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

OpcoesPrincipal PelaLinha() {
    OpcoesPrincipal opcoes;
    opcoes.linha = TestLinkOptions{.delayMs = 10, .mbitPerSecond = 40};
    return opcoes;
}

class TransferenciaPelaLinha : public FixtureTransferencia {
protected:
    TransferenciaPelaLinha() : FixtureTransferencia(PelaLinha()) {}
};

constexpr std::size_t kTamanho = 2 << 20;
constexpr std::int64_t kAteOCorte = 256 << 10;
// Long enough for the window's five attempts (waits of 1% in the fixture).
constexpr int kSemVolta = 10000;

std::string Conteudo(char semente) {
    std::string s(kTamanho, '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(semente + (i * 7 + i / 4099) % 61);
    return s;
}

// The line drops a quarter MiB into the file (every connection is reset, the
// control one too) and comes back: the window connects again and the file
// goes on from where it stopped, arriving whole.
TEST_F(TransferenciaPelaLinha, LinhaCaiNoMeioDoDownloadEVolta) {
    const std::string conteudo = Conteudo('d');
    EscreveArquivo(f.PastaEmpresa() / "GRANDE.BIN", conteudo);
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    f.Linha().CutAfter(kAteOCorte);
    const fs::path escolhido = PastaLocal() / "grande.bin";
    const auto fim = Baixa(QStringLiteral("GRANDE.BIN"), escolhido);

    ASSERT_TRUE(fim->apareceu);
    EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
    EXPECT_GE(f.Linha().Counts().cuts, 2) << f.Linha().Log();
    EXPECT_TRUE(ReadAll(PastaLocal() / "GRANDE.BIN") == conteudo);
    // Little more than the file crossed the line.
    EXPECT_LE(f.Linha().Counts().dataBytesDown,
              static_cast<std::int64_t>(kTamanho + kTamanho / 10));
    EXPECT_FALSE(fs::exists(PastaLocal() / "GRANDE.BIN.ZEV"));
    EXPECT_EQ(f->sessao->Tag, 0);
}

// The line drops and does not come back: after the attempts to connect again
// the window fails cleanly, with its failure box, and leaves no file that
// looks complete.
TEST_F(TransferenciaPelaLinha, LinhaCaiNoMeioDoDownloadENaoVolta) {
    EscreveArquivo(f.PastaEmpresa() / "GRANDE.BIN", Conteudo('d'));
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    f.Linha().CutAfter(kAteOCorte);
    f.Linha().Refuse(kSemVolta);
    const fs::path escolhido = PastaLocal() / "grande.bin";
    const auto fim = Baixa(QStringLiteral("GRANDE.BIN"), escolhido);

    ASSERT_TRUE(fim->apareceu);
    EXPECT_TRUE(TerminouEmErro(Direcao::Download, fim->legenda,
                               "Houve um erro ao baixar o arquivo. Tente novamente mais tarde."));
    EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
    // Nothing under the chosen name nor the temporary one.
    EXPECT_FALSE(fs::exists(escolhido));
    EXPECT_FALSE(fs::exists(PastaLocal() / "GRANDE.BIN.ZEV"));
    EXPECT_EQ(f->sessao->Tag, 0);
}

TEST_F(TransferenciaPelaLinha, LinhaCaiNoMeioDoEnvioEVolta) {
    const std::string conteudo = Conteudo('e');
    EscreveArquivo(PastaLocal() / "grande.bin", conteudo);
    f.Linha().CutAfter(kAteOCorte);
    const auto fim = Envia(QStringLiteral("grande.bin"));

    EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
    EXPECT_GE(f.Linha().Counts().cuts, 2) << f.Linha().Log();
    EXPECT_TRUE(ReadAll(f.PastaEmpresa() / "GRANDE.BIN") == conteudo);
    EXPECT_EQ(f->sessao->Tag, 0);
}

TEST_F(TransferenciaPelaLinha, LinhaCaiNoMeioDoEnvioENaoVolta) {
    EscreveArquivo(PastaLocal() / "grande.bin", Conteudo('e'));
    f.Linha().CutAfter(kAteOCorte);
    f.Linha().Refuse(kSemVolta);
    const auto fim = Envia(QStringLiteral("grande.bin"));

    EXPECT_TRUE(TerminouEmErro(Direcao::Envio, fim->legenda,
                               "Houve um erro ao enviar o arquivo. Tente novamente mais tarde."));
    EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
    // The final name is never reached by a part of the file.
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "GRANDE.BIN"));
    EXPECT_EQ(f->sessao->Tag, 0);
}

} // namespace
} // namespace zev::test
