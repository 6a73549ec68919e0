// Transfers over a line like a customer's (the test link: delay, a narrow
// pipe) that drops in the middle of the file: the transfer window fails
// cleanly, with its failure box, and leaves no file that looks complete.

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

// The line drops a quarter MiB into the file: every connection is reset, the
// control one too.
TEST_F(TransferenciaPelaLinha, LinhaCaiNoMeioDoDownload) {
    EscreveArquivo(f.PastaEmpresa() / "GRANDE.BIN", std::string(kTamanho, 'd'));
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    f.Linha().CutAfter(kAteOCorte);
    const fs::path escolhido = PastaLocal() / "grande.bin";
    const auto fim = Baixa(QStringLiteral("GRANDE.BIN"), escolhido);

    ASSERT_TRUE(fim->apareceu);
    EXPECT_TRUE(TerminouEmErro(Direcao::Download, fim->legenda,
                               "Houve um erro ao baixar o arquivo. Tente novamente mais tarde."
                               "\r\n\r\nO servidor encerrou a conexão."));
    EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
    EXPECT_GE(f.Linha().Counts().cuts, 2) << f.Linha().Log();
    // Nothing under the chosen name nor the temporary one.
    EXPECT_FALSE(fs::exists(escolhido));
    EXPECT_FALSE(fs::exists(PastaLocal() / "GRANDE.BIN.ZEV"));
    EXPECT_FALSE(f->PnlAguarde->isVisible());
    EXPECT_EQ(f->sessao->Tag, 0);
}

TEST_F(TransferenciaPelaLinha, LinhaCaiNoMeioDoEnvio) {
    EscreveArquivo(PastaLocal() / "grande.bin", std::string(kTamanho, 'e'));
    f.Linha().CutAfter(kAteOCorte);
    const auto fim = Envia(QStringLiteral("grande.bin"));

    EXPECT_TRUE(TerminouEmErro(Direcao::Envio, fim->legenda,
                               "Houve um erro ao enviar o arquivo. Tente novamente mais tarde."
                               "\r\n\r\nO servidor encerrou a conexão."));
    EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
    EXPECT_GE(f.Linha().Counts().cuts, 2) << f.Linha().Log();
    // The final name is never reached by a part of the file.
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "GRANDE.BIN"));
    EXPECT_FALSE(f->PnlAguarde->isVisible());
    EXPECT_EQ(f->sessao->Tag, 0);
}

} // namespace
} // namespace zev::test
