#include "FragmentosEnvio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

constexpr std::int64_t kAgora = 1'800'000'000;
constexpr std::int64_t kDia = 24 * 60 * 60;

FragmentoEnvio Fragmento(std::string nome, std::int64_t tamanho, std::int64_t anotadoEm = kAgora) {
    return {"ftp.acme:21 zev",       "/ACME",  std::move(nome), tamanho, "20261218054512",
            EstadoFragmento::Medido, anotadoEm};
}

// A later failure of the same name replaces the record; a removal forgets it;
// names compare exactly.
TEST(FragmentosEnvio, AnotaSubstituiEsqueceRemove) {
    RegistroFragmentos r;
    r.Anota(Fragmento("PEDIDO.SUB", 4096));
    r.Anota(Fragmento("NOTA.SUB", 1));
    r.Anota(Fragmento("PEDIDO.SUB", 10));
    ASSERT_EQ(r.Fragmentos().size(), 2u);
    ASSERT_NE(r.Acha("ftp.acme:21 zev", "/ACME", "PEDIDO.SUB"), nullptr);
    EXPECT_EQ(r.Acha("ftp.acme:21 zev", "/ACME", "PEDIDO.SUB")->tamanho, 10);
    EXPECT_EQ(r.Acha("ftp.acme:21 zev", "/ACME", "pedido.sub"), nullptr);
    EXPECT_EQ(r.Acha("ftp.acme:21 zev", "/OUTRA", "PEDIDO.SUB"), nullptr);
    r.Esquece("ftp.acme:21 zev", "/ACME", "PEDIDO.SUB");
    EXPECT_EQ(r.Acha("ftp.acme:21 zev", "/ACME", "PEDIDO.SUB"), nullptr);
    ASSERT_NE(r.Acha("ftp.acme:21 zev", "/ACME", "NOTA.SUB"), nullptr);
}

TEST(FragmentosEnvio, TextoIdaEVolta) {
    RegistroFragmentos r;
    r.Anota(Fragmento("PEDIDO.SUB", 4096));
    r.Anota({"h:21 u",
             "/com\ttab/e%/linha\r\nnova",
             "NOME COM ESPAÇO.SUB",
             0,
             {},
             EstadoFragmento::Pretendido,
             kAgora - 5});
    r.Anota({"h:21 u", "/p", "A.SUB", 7, {}, EstadoFragmento::Aceito, kAgora});
    const std::string texto = r.Texto();
    EXPECT_EQ(texto.substr(0, texto.find('\n') + 1),
              "ftp.acme:21 zev\t/ACME\tPEDIDO.SUB\t4096\t20261218054512\tM\t1800000000\n");
    EXPECT_EQ(RegistroFragmentos::Le(texto, kAgora).Fragmentos(), r.Fragmentos());
}

// A damaged record loses only its damaged lines, and is never read as more
// than it says. A line of the four-field form reads as measured, recorded now.
TEST(FragmentosEnvio, LinhasEstragadasSaoIgnoradas) {
    const std::string texto = "s\t/p\tA.SUB\t12\r\n"
                              "s\t/p\tB.SUB\n"                  // no size
                              "s\t/p\tC.SUB\t-5\n"              // negative
                              "s\t/p\tD.SUB\t12x\n"             // not a number
                              "s\t/p\tE.SUB\t1\t2\n"            // five fields
                              "s\t/p\t\t7\n"                    // no name
                              "s\t/p%zz\tF.SUB\t7\n"            // bad escape
                              "s\t/p\tH.SUB\t1\t\tX\t1\n"       // unknown state
                              "s\t/p\tI.SUB\t1\t12a\tM\t1\n"    // time not digits
                              "s\t/p\tJ.SUB\t1\t\tM\t1\tmais\n" // a field too many
                              "\n"
                              "s\t/p\tG.SUB\t99999999999"; // no final LF
    const auto fragmentos = RegistroFragmentos::Le(texto, kAgora).Fragmentos();
    ASSERT_EQ(fragmentos.size(), 2u);
    EXPECT_EQ(fragmentos[0],
              (FragmentoEnvio{"s", "/p", "A.SUB", 12, {}, EstadoFragmento::Medido, kAgora}));
    EXPECT_EQ(
        fragmentos[1],
        (FragmentoEnvio{"s", "/p", "G.SUB", 99999999999, {}, EstadoFragmento::Medido, kAgora}));
}

// Entries older than the time limit go when the record is read; of a record
// past its size limit the most recent stay, in their order.
TEST(FragmentosEnvio, LeituraLimitaIdadeEQuantidade) {
    RegistroFragmentos velho;
    velho.Anota(Fragmento("VELHO.SUB", 1, kAgora - 31 * kDia));
    velho.Anota(Fragmento("RECENTE.SUB", 1, kAgora - 29 * kDia));
    const auto lidos = RegistroFragmentos::Le(velho.Texto(), kAgora).Fragmentos();
    ASSERT_EQ(lidos.size(), 1u);
    EXPECT_EQ(lidos[0].nome, "RECENTE.SUB");

    RegistroFragmentos muitos;
    const std::size_t total = kMaximoFragmentos + 500;
    for (std::size_t i = 0; i < total; ++i) {
        // The first 500 written are the newest: the cut goes by date, not place.
        const std::int64_t quando = i < 500 ? kAgora : kAgora - kDia - static_cast<std::int64_t>(i);
        muitos.Anota(Fragmento("F" + std::to_string(i) + ".SUB", 1, quando));
    }
    const auto ficaram = RegistroFragmentos::Le(muitos.Texto(), kAgora).Fragmentos();
    ASSERT_EQ(ficaram.size(), kMaximoFragmentos);
    EXPECT_EQ(ficaram.front().nome, "F0.SUB");
    EXPECT_EQ(ficaram.back().nome, "F" + std::to_string(kMaximoFragmentos - 1) + ".SUB");
}

// A large record (many names, each on several lines) reads in one pass; a
// reading that searched the names read so far for every line would hold this
// test for minutes, past its time limit.
TEST(FragmentosEnvio, RegistroGrandeLeEmUmaPassada) {
    std::string texto;
    for (int i = 0; i < 200000; ++i)
        texto += "s\t/p\tN" + std::to_string(i % 50000) + ".SUB\t1\t\tM\t" +
                 std::to_string(kAgora) + "\n";
    const RegistroFragmentos r = RegistroFragmentos::Le(texto, kAgora);
    EXPECT_EQ(r.Fragmentos().size(), kMaximoFragmentos);
}

} // namespace
} // namespace zev
