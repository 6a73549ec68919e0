#include "Progresso.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace zev {
namespace {

struct CasoRefresh {
    const char* nome;
    std::int64_t total;
    std::int64_t transferido;
    HoraDoDia inicio;
    HoraDoDia agora;
    double taxaAnterior;
    // expected
    std::string tempo;
    double taxa;
    std::optional<std::string> legenda;
    std::string porcento;
    std::string transferidoTexto;
    std::string taxaTexto;
};

class AtualizaProcessoTabela : public ::testing::TestWithParam<CasoRefresh> {};

TEST_P(AtualizaProcessoTabela, MostraAsFiguras) {
    const CasoRefresh& c = GetParam();
    EstadoProgresso e;
    e.total = c.total;
    e.transferido = c.transferido;
    e.inicio = c.inicio;
    e.taxa = c.taxaAnterior;

    const FigurasProgresso f = AtualizaProcesso(e, c.agora);

    EXPECT_TRUE(f.textos);
    EXPECT_EQ(e.agora, c.agora);
    EXPECT_EQ(f.tempo, c.tempo);
    EXPECT_DOUBLE_EQ(e.taxa, c.taxa);
    EXPECT_EQ(f.legenda, c.legenda);
    EXPECT_EQ(f.porcento, c.porcento);
    EXPECT_EQ(f.transferido, c.transferidoTexto);
    EXPECT_EQ(f.taxa, c.taxaTexto);
}

constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Casos, AtualizaProcessoTabela,
    ::testing::Values(
        // In the start second no rate exists yet, so nothing is left to estimate.
        CasoRefresh{"PrimeiroSegundo", 10240, 1024, HoraDoDia::De(10, 0, 0, 100),
                    HoraDoDia::De(10, 0, 0, 900), 0, "00:00:00", 0, std::nullopt, "10.00 %",
                    "1 KBytes", "0,0 Kb/Seg."},
        // 0.9 s apart in clock time but across a second boundary: counts as one.
        CasoRefresh{"FronteiraDeSegundo", 10240, 1024, HoraDoDia::De(10, 0, 0, 900),
                    HoraDoDia::De(10, 0, 1, 800), 0, "00:00:00", 1, "TEMPO RESTANTE: 00:00:09",
                    "10.00 %", "1 KBytes", "1,0 Kb/Seg."},
        CasoRefresh{"MeioDoCaminho", 4 * 1024 * 1024, 1024 * 1024, HoraDoDia::De(9, 0, 0),
                    HoraDoDia::De(9, 0, 4), 0, "00:00:04", 256, "TEMPO RESTANTE: 00:00:12",
                    "25.00 %", "1.00 MBytes", "256,0 Kb/Seg."},
        // The rate text keeps the grouping dot and the decimal comma.
        CasoRefresh{"TaxaComMilhar", 100LL * 1024 * 1024, 3000 * 1024, HoraDoDia::De(9, 0, 0),
                    HoraDoDia::De(9, 0, 2), 0, "00:00:02", 1500, "TEMPO RESTANTE: 00:01:06",
                    "2.93 %", "2.93 MBytes", "1.500,0 Kb/Seg."},
        CasoRefresh{"TotalZero", 0, 2048, HoraDoDia::De(9, 0, 0), HoraDoDia::De(9, 0, 2), 0,
                    "00:00:02", 1, std::nullopt, "0.00 %", "2 KBytes", "1,0 Kb/Seg."},
        // Percentages past 1000 lose the grouping dot.
        CasoRefresh{"MaisQueOAnunciado", 1024, 2560, HoraDoDia::De(9, 0, 0), HoraDoDia::De(9, 0, 1),
                    0, "00:00:01", 2.5, std::nullopt, "250.00 %", "3 KBytes", "2,5 Kb/Seg."},
        CasoRefresh{"DozeVezesOTotal", 1000, 12345, HoraDoDia::De(9, 0, 0), HoraDoDia::De(9, 0, 1),
                    0, "00:00:01", 12.06, std::nullopt, "1234.50 %", "12 KBytes", "12,1 Kb/Seg."},
        CasoRefresh{"ExatamenteOTotal", 8192, 8192, HoraDoDia::De(9, 0, 0), HoraDoDia::De(9, 0, 2),
                    3, "00:00:02", 4, std::nullopt, "100.00 %", "8 KBytes", "4,0 Kb/Seg."},
        // The elapsed text wraps and the rate of before midnight stays.
        CasoRefresh{"PassaMeiaNoite", 100 * 1024, 20 * 1024, HoraDoDia::De(23, 59, 50),
                    HoraDoDia::De(0, 0, 10), 2, "23:59:40", 2, "TEMPO RESTANTE: 00:00:40",
                    "20.00 %", "20 KBytes", "2,0 Kb/Seg."},
        // A file of 5 GiB shows its true size and share.
        CasoRefresh{"CincoGiB", 5 * kGiB, 3 * kGiB, HoraDoDia::De(8, 0, 0), HoraDoDia::De(8, 0, 30),
                    0, "00:00:30", 104857.6, "TEMPO RESTANTE: 00:00:20", "60.00 %",
                    "3072.00 MBytes", "104.857,6 Kb/Seg."}),
    [](const ::testing::TestParamInfo<CasoRefresh>& i) { return std::string(i.param.nome); });

TEST(AtualizaProcesso, SemBytesSoMoveABarra) {
    for (std::int64_t transferido : {std::int64_t{0}, std::int64_t{-5}}) {
        EstadoProgresso e;
        e.total = 1000;
        e.transferido = transferido;
        e.inicio = HoraDoDia::De(9, 0, 0);
        e.taxa = 7;
        const FigurasProgresso f = AtualizaProcesso(e, HoraDoDia::De(9, 0, 5));
        EXPECT_FALSE(f.textos);
        EXPECT_FALSE(f.legenda.has_value());
        EXPECT_EQ(e.agora, HoraDoDia::De(9, 0, 5)); // the sample instant is still taken
        EXPECT_DOUBLE_EQ(e.taxa, 7);
    }
}

// The window refreshes on every block and on its timer: a second refresh at the
// same instant, on the state the first one updated, shows the same figures.
TEST(AtualizaProcesso, RepetirDaOMesmoResultado) {
    EstadoProgresso e;
    e.total = 50000;
    e.transferido = 20000;
    e.inicio = HoraDoDia::De(12, 0, 0);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const FigurasProgresso f = AtualizaProcesso(e, HoraDoDia::De(12, 0, 3));
        EXPECT_DOUBLE_EQ(e.taxa, 6.51); // 20000 bytes in 3 s
        EXPECT_EQ(f.tempo, "00:00:03");
        EXPECT_EQ(f.legenda, "TEMPO RESTANTE: 00:00:05");
        EXPECT_EQ(f.porcento, "40.00 %");
        EXPECT_EQ(f.transferido, "20 KBytes");
        EXPECT_EQ(f.taxa, "6,5 Kb/Seg.");
    }
}

// After a lost connection the transfer went on from where it was: the bytes
// transferred and the share go on too, the rate counts only what moved.
TEST(AtualizaProcesso, ATaxaContaSoOQueSeMoveu) {
    EstadoProgresso e;
    e.total = 100 * 1024;
    e.transferido = 60 * 1024;
    e.movido = 20 * 1024;
    e.inicio = HoraDoDia::De(12, 0, 0);
    const FigurasProgresso f = AtualizaProcesso(e, HoraDoDia::De(12, 0, 4));
    EXPECT_DOUBLE_EQ(e.taxa, 5);
    EXPECT_EQ(f.porcento, "60.00 %");
    EXPECT_EQ(f.transferido, "60 KBytes");
    EXPECT_EQ(f.legenda, "TEMPO RESTANTE: 00:00:08");
}

// An absurdly long estimate does not overflow the seconds of the caption.
TEST(AtualizaProcesso, EstimativaEnormeNaoEstoura) {
    EstadoProgresso e;
    e.total = 1LL << 50;
    e.transferido = 1;
    e.inicio = HoraDoDia::De(0, 0, 0);
    e.taxa = 0.01;
    const FigurasProgresso f = AtualizaProcesso(e, HoraDoDia::De(0, 0, 0)); // keeps the rate
    ASSERT_TRUE(f.legenda.has_value());
    EXPECT_EQ(f.legenda->rfind("TEMPO RESTANTE: ", 0), 0u);
}

TEST(HoraDoDia, TextoHora) {
    EXPECT_EQ(TextoHora(HoraDoDia::De(0, 0, 0)), "00:00:00");
    EXPECT_EQ(TextoHora(HoraDoDia::De(9, 5, 7, 999)), "09:05:07");
    EXPECT_EQ(TextoHora(HoraDoDia::De(23, 59, 59, 999)), "23:59:59");
}

TEST(Relogio, TrocaEVolta) {
    struct Fixo : RelogioLocal {
        HoraDoDia Agora() const override { return HoraDoDia::De(1, 2, 3); }
    } fixo;
    DefineRelogio(&fixo);
    EXPECT_EQ(Relogio().Agora(), HoraDoDia::De(1, 2, 3));
    DefineRelogio(nullptr);
    const HoraDoDia h = Relogio().Agora();
    EXPECT_GE(h.ms, 0);
    EXPECT_LT(h.ms, 86'400'000);
}

TEST(Barra, CabeNoIntEPreservaAFracao) {
    EXPECT_EQ(MaximoBarra(0), 0);
    EXPECT_EQ(MaximoBarra(1000), 1000);
    EXPECT_EQ(MaximoBarra(INT_MAX), INT_MAX);
    EXPECT_EQ(DeslocamentoBarra(1000), 0);
    const std::int64_t cinco = 5 * kGiB;
    EXPECT_LE(MaximoBarra(cinco), INT_MAX);
    EXPECT_GT(MaximoBarra(cinco), INT_MAX / 2);
    EXPECT_EQ(PosicaoBarra(cinco, cinco), MaximoBarra(cinco));
    EXPECT_NEAR(static_cast<double>(PosicaoBarra(cinco, cinco / 4)) / MaximoBarra(cinco), 0.25,
                1e-6);
    // More than announced stays at the end of the bar; nothing below zero.
    EXPECT_EQ(PosicaoBarra(1000, 2500), 1000);
    EXPECT_EQ(PosicaoBarra(1000, -3), 0);
    EXPECT_EQ(PosicaoBarra(0, 10), 0);
}

} // namespace
} // namespace zev
