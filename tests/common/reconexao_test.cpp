#include "Reconexao.h"

#include <gtest/gtest.h>

#include <vector>

namespace zev {
namespace {

std::vector<int> EsperasAteAcabar(TentativasReconexao& t) {
    std::vector<int> esperas;
    while (const std::optional<int> e = t.ProximaEspera())
        esperas.push_back(*e);
    return esperas;
}

TEST(TentativasReconexao, CincoEsperasCrescentesEntaoDesiste) {
    TentativasReconexao t;
    EXPECT_EQ(t.Tentativa(), 0);
    EXPECT_EQ(EsperasAteAcabar(t), (std::vector<int>{2000, 4000, 8000, 15000, 30000}));
    EXPECT_EQ(t.Tentativa(), 5);
    EXPECT_FALSE(t.ProximaEspera());

    TentativasReconexao curta(1);
    EXPECT_EQ(EsperasAteAcabar(curta), (std::vector<int>{20, 40, 80, 150, 300}));
}

TEST(TentativasReconexao, DadosQueVoltamAAndarRecomecamAContagem) {
    TentativasReconexao t;
    // A line that drops again after every resume never runs out of attempts.
    for (int queda = 0; queda < 12; ++queda) {
        ASSERT_EQ(t.ProximaEspera(), 2000) << queda;
        EXPECT_EQ(t.Tentativa(), 1);
        t.MoveuDados();
    }
    t.ProximaEspera();
    t.ProximaEspera(); // a resume that moved nothing does not start over
    EXPECT_EQ(t.ProximaEspera(), 8000);
    EXPECT_EQ(t.Tentativa(), 3);
}

TEST(TentativasReconexao, TextoDaLinhaDeEstado) {
    EXPECT_EQ(TextoReconectando(2, 5), "CONEXÃO PERDIDA - RECONECTANDO (TENTATIVA 2 DE 5)");
}

} // namespace
} // namespace zev
