#include "FragmentosEnvio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

const FragmentoEnvio kPedido{"ftp.acme:21 zev", "/ACME", "PEDIDO.SUB", 4096};

// Only a fragment the program recorded, still of its recorded size, may go.
TEST(FragmentosEnvio, PodeRemoverSoORegistradoDoMesmoTamanho) {
    RegistroFragmentos r;
    r.Anota(kPedido);
    struct Caso {
        std::string servidor, pasta, nome;
        std::int64_t tamanho;
        bool pode;
    };
    const std::vector<Caso> casos = {
        {"ftp.acme:21 zev", "/ACME", "PEDIDO.SUB", 4096, true},
        {"ftp.acme:21 zev", "/ACME", "PEDIDO.SUB", 4097, false}, // changed since
        {"ftp.acme:21 zev", "/ACME", "PEDIDO.SUB", -1, false},   // size unknown
        {"ftp.acme:21 zev", "/ACME", "pedido.sub", 4096, false}, // another file there
        {"ftp.acme:21 zev", "/OUTRA", "PEDIDO.SUB", 4096, false},
        {"ftp.outro:21 zev", "/ACME", "PEDIDO.SUB", 4096, false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(r.PodeRemover(c.servidor, c.pasta, c.nome, c.tamanho), c.pode)
            << c.servidor << " " << c.pasta << " " << c.nome << " " << c.tamanho;
    }

    // A later failure of the same name replaces the record; a removal forgets it.
    r.Anota({kPedido.servidor, kPedido.pasta, kPedido.nome, 10});
    EXPECT_EQ(r.Fragmentos().size(), 1u);
    EXPECT_FALSE(r.PodeRemover(kPedido.servidor, kPedido.pasta, kPedido.nome, 4096));
    EXPECT_TRUE(r.PodeRemover(kPedido.servidor, kPedido.pasta, kPedido.nome, 10));
    r.Esquece(kPedido.servidor, kPedido.pasta, kPedido.nome);
    EXPECT_TRUE(r.Fragmentos().empty());
}

TEST(FragmentosEnvio, TextoIdaEVolta) {
    RegistroFragmentos r;
    r.Anota(kPedido);
    r.Anota({"h:21 u", "/com\ttab/e%/linha\r\nnova", "NOME COM ESPAÇO.SUB", 0});
    const std::string texto = r.Texto();
    EXPECT_EQ(texto.substr(0, texto.find('\n') + 1), "ftp.acme:21 zev\t/ACME\tPEDIDO.SUB\t4096\n");
    EXPECT_EQ(RegistroFragmentos::Le(texto).Fragmentos(), r.Fragmentos());
}

// A damaged record loses only its damaged lines, and is never read as more
// than it says.
TEST(FragmentosEnvio, LinhasEstragadasSaoIgnoradas) {
    const std::string texto = "s\t/p\tA.SUB\t12\r\n"
                              "s\t/p\tB.SUB\n"       // no size
                              "s\t/p\tC.SUB\t-5\n"   // negative
                              "s\t/p\tD.SUB\t12x\n"  // not a number
                              "s\t/p\tE.SUB\t1\t2\n" // a field too many
                              "s\t/p\t\t7\n"         // no name
                              "s\t/p%zz\tF.SUB\t7\n" // bad escape
                              "\n"
                              "s\t/p\tG.SUB\t99999999999"; // no final LF
    const auto fragmentos = RegistroFragmentos::Le(texto).Fragmentos();
    ASSERT_EQ(fragmentos.size(), 2u);
    EXPECT_EQ(fragmentos[0], (FragmentoEnvio{"s", "/p", "A.SUB", 12}));
    EXPECT_EQ(fragmentos[1], (FragmentoEnvio{"s", "/p", "G.SUB", 99999999999}));
}

} // namespace
} // namespace zev
