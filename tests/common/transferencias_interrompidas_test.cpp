/*
 * Exercises the record of interrupted transfers: it is written as text and read back, searched by
 * direction, server, folder, remote name and local path, then swept for entries to forget.
 * Download and Envio build sample entries dated back from the fixed instant kAgora. The sweep
 * receives that instant and a file-size lookup as arguments, so its cases need neither the real
 * clock nor files on disk. The last test pins the exact wording of the messages.
 */
#include "TransferenciasInterrompidas.h"

#include <gtest/gtest.h>

#include <map>

namespace zev {
namespace {

constexpr std::int64_t kAgora = 1'800'000'000;
constexpr std::int64_t kDia = 24 * 60 * 60;

// The argument parcial is the path of the partial copy and goes to temporario, while the field
// parcial takes bytes, the size of that copy when recorded. A larger idade makes an older entry:
// 30 * kDia puts anotadoEm 2,592,000 seconds before kAgora.
TransferenciaInterrompida Download(std::string parcial, std::int64_t bytes, std::int64_t idade) {
    TransferenciaInterrompida t;
    t.sentido = SentidoTransferencia::Download;
    t.servidor = "127.0.0.1:21 zev";
    t.pasta = "/ACME";
    t.nomeRemoto = "Nota.pdf";
    t.temporario = std::move(parcial);
    t.local = "/dados/NOTA.PDF";
    t.tamanho = 1000;
    t.hora = 20240305090700;
    t.parcial = bytes;
    t.anotadoEm = kAgora - idade;
    return t;
}

// For a send, temporario is a name on the server; the file on this machine is local, so that is
// the path a sweep has to look up.
TransferenciaInterrompida Envio(std::string local, std::int64_t idade) {
    TransferenciaInterrompida t;
    t.sentido = SentidoTransferencia::Envio;
    t.servidor = "127.0.0.1:21 zev";
    t.pasta = "/ACME";
    t.nomeRemoto = "NOTA.PDF";
    t.temporario = "NOTA.SUB";
    t.local = std::move(local);
    t.tamanho = 1000;
    t.parcial = 400;
    t.anotadoEm = kAgora - idade;
    return t;
}

TEST(TransferenciasInterrompidas, TextoLidoDeVolta) {
    RegistroInterrompidas r;
    TransferenciaInterrompida d = Download("/dados/NOTA.PDF.ZEV", 400, 0);
    // A tab separates fields, a newline ends a record and % starts an escape, so this name comes
    // back whole only if Texto escapes all three.
    d.nomeRemoto = "com\ttab%e\nlinha";
    r.Anota(d);
    TransferenciaInterrompida e = Envio("C:\\Dados\\nota.pdf", 5);
    // An absent time and a size of -1 must survive the round trip too.
    e.hora.reset();
    e.tamanho = -1;
    r.Anota(e);
    const RegistroInterrompidas lido = RegistroInterrompidas::Le(r.Texto());
    ASSERT_EQ(lido.Transferencias().size(), 2u);
    EXPECT_EQ(lido.Transferencias()[0], d);
    EXPECT_EQ(lido.Transferencias()[1], e);
    // The same file into the same place is one transfer: the later replaces it.
    d.parcial = 700;
    r.Anota(d);
    EXPECT_EQ(r.Transferencias().size(), 2u);
    ASSERT_NE(r.Acha(SentidoTransferencia::Download, d.servidor, d.pasta, d.nomeRemoto, d.local),
              nullptr);
    EXPECT_EQ(
        r.Acha(SentidoTransferencia::Download, d.servidor, d.pasta, d.nomeRemoto, d.local)->parcial,
        700);
    // Another local path, another direction: not that transfer.
    EXPECT_EQ(r.Acha(SentidoTransferencia::Download, d.servidor, d.pasta, d.nomeRemoto, "/x"),
              nullptr);
    EXPECT_EQ(r.Acha(SentidoTransferencia::Envio, d.servidor, d.pasta, d.nomeRemoto, d.local),
              nullptr);
    r.Esquece(d);
    EXPECT_EQ(r.Transferencias().size(), 1u);
}

TEST(TransferenciasInterrompidas, LinhasQueNaoSaoTransferenciasSaoPuladas) {
    // Ten fields with the eighth, the time, left empty: an absent time is valid, so the lines
    // below fail only for the reason beside each.
    const std::string boa = "D\ts\t/p\tN\t/t.ZEV\t/t\t10\t\t5\t1\n";
    const char* ruins[] = {
        "X\ts\t/p\tN\t/t.ZEV\t/t\t10\t\t5\t1\n",    // unknown direction
        "D\ts\t/p\tN\t/t.ZEV\t/t\t10\t\t5\n",       // a field short
        "D\ts\t/p\tN\t/t.ZEV\t/t\t10\t\t5\t1\t9\n", // a field too many
        "D\ts\t/p\tN\t\t/t\t10\t\t5\t1\n",          // no temporary name
        "D\ts\t/p\tN\t/t.ZEV\t/t\tdez\t\t5\t1\n",   // size not a number
        "D\ts\t/p\tN\t/t.ZEV\t/t\t10\t12h\t5\t1\n", // time not a number
        "D\ts\t/p\tN\t/t.ZEV\t/t\t10\t\t-5\t1\n",   // negative partial
        "D\ts%7\t/p\tN\t/t.ZEV\t/t\t10\t\t5\t1\n",  // bad escape
    };
    for (const char* ruim : ruins) {
        SCOPED_TRACE(ruim);
        // The bad line goes first: a reader that gave up there would lose boa as well.
        const RegistroInterrompidas r = RegistroInterrompidas::Le(std::string(ruim) + boa);
        ASSERT_EQ(r.Transferencias().size(), 1u);
        EXPECT_EQ(r.Transferencias()[0].temporario, "/t.ZEV");
    }
}

// Which recorded transfers are forgotten, and which partial copies go with them.
TEST(TransferenciasInterrompidas, VencidasESumidas) {
    struct Caso {
        const char* nome;
        TransferenciaInterrompida t;
        std::optional<std::int64_t> tamanhoNoDisco; // of the partial copy or the file to send
        bool esquecida;
        bool apagada;
    };
    const Caso casos[] = {
        {"download de hoje, parcial como ficou", Download("/a.ZEV", 400, kDia), 400, false, false},
        {"download de 30 dias exatos", Download("/a.ZEV", 400, 30 * kDia), 400, false, false},
        {"download de mais de 30 dias: esquecido e apagado", Download("/a.ZEV", 400, 30 * kDia + 1),
         400, true, true},
        {"parcial sumida", Download("/a.ZEV", 400, kDia), std::nullopt, true, false},
        {"parcial sumida e velha", Download("/a.ZEV", 400, 40 * kDia), std::nullopt, true, false},
        {"parcial de outro tamanho: não é mais nossa", Download("/a.ZEV", 400, kDia), 401, true,
         false},
        {"velha e de outro tamanho: fica no disco", Download("/a.ZEV", 400, 40 * kDia), 10, true,
         false},
        {"envio de hoje, arquivo local presente", Envio("/b.pdf", kDia), 1000, false, false},
        {"envio com o arquivo local mudado: a verificação decide depois", Envio("/b.pdf", kDia), 7,
         false, false},
        {"envio com o arquivo local sumido", Envio("/b.pdf", kDia), std::nullopt, true, false},
        {"envio de mais de 30 dias", Envio("/b.pdf", 31 * kDia), 1000, true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RegistroInterrompidas r;
        r.Anota(caso.t);
        const std::string disco =
            caso.t.sentido == SentidoTransferencia::Download ? caso.t.temporario : caso.t.local;
        // The lookup knows only the path that matters for the direction. A sweep that asked for
        // the other one would get no size and forget entries that should stay.
        const ArrumacaoInterrompidas a =
            Vencidas(r, kAgora, [&](const std::string& caminho) -> std::optional<std::int64_t> {
                if (caminho == disco)
                    return caso.tamanhoNoDisco;
                return std::nullopt;
            });
        // Deleting takes a download older than 30 days whose size on disk still equals the
        // recorded one. One second past 30 days with 400 of 400 bytes it is deleted; at 40 days
        // with 10 bytes it is only forgotten.
        EXPECT_EQ(a.esquecer.size(), caso.esquecida ? 1u : 0u);
        EXPECT_EQ(a.apagar, caso.apagada ? std::vector<std::string>{caso.t.temporario}
                                         : std::vector<std::string>{});
    }
}

TEST(TransferenciasInterrompidas, Textos) {
    // 307,200 bytes are 300 KBytes of 1024, and 2,621,440 bytes are 2.5 times 1,048,576.
    EXPECT_EQ(TextoPerguntaRetomada(300 * 1024, 2 * 1024 * 1024 + 512 * 1024),
              "Existe uma transferência interrompida deste arquivo (300 KBytes de 2.50 MBytes). "
              "Deseja continuar de onde parou?");
    EXPECT_EQ(TextoRecomecoDoInicio(SentidoTransferencia::Download, MotivoRecomeco::Nenhum, true),
              "");
    EXPECT_EQ(
        TextoRecomecoDoInicio(SentidoTransferencia::Envio, MotivoRecomeco::SemRetomada, false),
        "O servidor não permite continuar uma transferência de onde parou: o arquivo foi enviado "
        "novamente desde o início.");
    EXPECT_EQ(
        TextoRecomecoDoInicio(SentidoTransferencia::Download, MotivoRecomeco::ArquivoMudou, false),
        "O arquivo mudou no servidor desde a transferência interrompida: ele foi baixado "
        "novamente desde o início.");
}

} // namespace
} // namespace zev
