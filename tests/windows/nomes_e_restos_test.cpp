// The program touches only the file the user chose and the files it made
// itself: driven through the real buttons against pyftpdlib and against its
// case-insensitive variant (a server on Windows), asserting on the server's
// files and on the commands it received.

#include "Caixas.h"
#include "FixtureTransferencia.h"
#include "SessaoFtp.h"

#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

// How many command lines from the `antes`th on start with `verbo`.
int Recebeu(const PyFtpServer& servidor, std::size_t antes, const std::string& verbo) {
    const std::vector<std::string> linhas = servidor.Received();
    int n = 0;
    for (std::size_t i = antes; i < linhas.size(); ++i)
        n += linhas[i].rfind(verbo, 0) == 0 ? 1 : 0;
    return n;
}

using NomesERestos = FixtureTransferencia;

// The server takes its time and then refuses our APPE, while another user
// writes PEDIDO.SUB: that file was never ours, and the next upload neither
// deletes it nor appends to it.
TEST_F(NomesERestos, EnvioRecusadoNaoFazDoArquivoAlheioUmResto) {
    EscreveArquivo(PastaLocal() / "pedido.txt", "pedido novo");
    const fs::path alheio = f.PastaEmpresa() / "PEDIDO.SUB";
    const std::string doOutro = "do outro usuário, 21b";
    f.Servidor().Slow("APPE", 600);
    f.Servidor().Deny("APPE");
    // The other user's file arrives once our APPE is on its way.
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (const std::string& l : f.Servidor().Received())
            if (l.rfind("APPE", 0) == 0 && !fs::exists(alheio)) {
                EscreveArquivo(alheio, doOutro);
                vigia.stop();
            }
    });
    vigia.start();
    const auto recusado = Envia(QStringLiteral("pedido.txt"));
    vigia.stop();
    EXPECT_EQ(recusado->legenda, "ERRO");
    ASSERT_EQ(ReadAll(alheio), doOutro);

    f.Servidor().Slow("APPE", 0);
    f.Servidor().Allow("APPE");
    ASSERT_TRUE(f.GaranteConectado());
    Caixas::Limpa();
    const std::size_t antes = f.Servidor().Received().size();
    const auto fim = Envia(QStringLiteral("pedido.txt"));
    EXPECT_EQ(fim->legenda, "Concluído");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "PEDIDO.TXT"), "pedido novo");
    EXPECT_EQ(ReadAll(alheio), doOutro);
    EXPECT_EQ(Recebeu(f.Servidor(), antes, "DELE"), 0) << f.Servidor().Log();
    fs::remove(f.PastaEmpresa() / "PEDIDO.TXT");
    fs::remove(alheio);
}

// A connection that drops in the middle of the send and cannot be made again
// leaves its temporary file recorded: the next upload, told not to go on from
// it, removes it and uses its name again, rather than piling up PEDIDO.1.SUB,
// PEDIDO.2.SUB...
TEST_F(NomesERestos, EnvioInterrompidoDeixaRegistroEOProximoLimpa) {
    const std::string dados(512 * 1024, 'x');
    EscreveArquivo(PastaLocal() / "pedido.txt", dados);
    const fs::path temporario = f.PastaEmpresa() / "PEDIDO.SUB";
    f.Servidor().DieAfterBytes(100 * 1024);
    f.Servidor().DieOn("USER"); // every attempt to connect again fails
    const auto caiu = Envia(QStringLiteral("pedido.txt"));
    f.Servidor().DieAfterBytes(-1);
    f.Servidor().LiveOn("USER");
    EXPECT_EQ(caiu->legenda, "ERRO");
    ASSERT_TRUE(fs::exists(temporario));
    ASSERT_LT(fs::file_size(temporario), dados.size());

    ASSERT_TRUE(f.GaranteConectado());
    Caixas::Limpa();
    const std::size_t antes = f.Servidor().Received().size();
    const auto fim = Envia(QStringLiteral("pedido.txt"), RespostaCaixa::Nao);
    EXPECT_EQ(fim->legenda, "Concluído");
    EXPECT_TRUE(UltimaCaixa(QStringLiteral("Enviar atualização"))
                    .startsWith(QStringLiteral("Atualização concluída com êxito.")));
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "PEDIDO.TXT"), dados);
    EXPECT_FALSE(fs::exists(temporario));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "PEDIDO.1.SUB"));
    EXPECT_EQ(Recebeu(f.Servidor(), antes, "DELE PEDIDO.SUB"), 1) << f.Servidor().Log();
    fs::remove(f.PastaEmpresa() / "PEDIDO.TXT");
}

// A recorded leftover the server will not let us delete does not block the
// folder: the upload goes through the next free name and the leftover stays.
TEST_F(NomesERestos, RestoQueOServidorNaoApagaNaoImpedeOEnvio) {
    const std::string dados(64 * 1024, 'p');
    EscreveArquivo(PastaLocal() / "pedido.txt", dados);
    const fs::path temporario = f.PastaEmpresa() / "PEDIDO.SUB";
    // The temporary file grows on the server once every byte went: the size
    // check fails, and what was left is recorded as ours.
    std::atomic<bool> feito{false};
    auto gancho = QObject::connect(
        f->sessao, &SessaoFtp::trabalho, f->sessao,
        [&](int, qint64 contagem) {
            if (contagem >= static_cast<qint64>(dados.size()) && !feito.exchange(true))
                std::ofstream(temporario, std::ios::binary | std::ios::app) << "mais";
        },
        Qt::DirectConnection);
    const auto falha = Envia(QStringLiteral("pedido.txt"));
    QObject::disconnect(gancho);
    ASSERT_TRUE(feito);
    EXPECT_EQ(falha->legenda, "ERRO");
    const std::string resto = ReadAll(temporario);

    f.Servidor().Deny("DELE");
    Caixas::Limpa();
    const auto fim = Envia(QStringLiteral("pedido.txt"));
    f.Servidor().Allow("DELE");
    EXPECT_EQ(fim->legenda, "Concluído");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "PEDIDO.TXT"), dados);
    EXPECT_EQ(ReadAll(temporario), resto);
    EXPECT_NE(f.Servidor().Log().find("PEDIDO.1.SUB"), std::string::npos);
    fs::remove(f.PastaEmpresa() / "PEDIDO.TXT");
    fs::remove(temporario);
}

// A file listed with a space at the end of its name is shown trimmed, and
// DOWNLOAD fetches it.
TEST_F(NomesERestos, NomeComEspacoNoFimEBaixado) {
    EscreveArquivo(f.PastaEmpresa() / "TRAIL.TXT ", "com espaço");
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    const fs::path escolhido = PastaLocal() / "trail.txt";
    const auto fim = Baixa(QStringLiteral("TRAIL.TXT"), escolhido);
    EXPECT_EQ(fim->legenda, "Dowload Concluído");
    EXPECT_EQ(ReadAll(PastaLocal() / "TRAIL.TXT"), "com espaço");
    fs::remove(f.PastaEmpresa() / "TRAIL.TXT ");
}

// An upload of local "a.txt" onto a server that holds "a.txt" would leave a
// second file "A.TXT" beside it where the server tells case apart: the
// question says so.
TEST_F(NomesERestos, PerguntaDizQueOutraGrafiaJaExiste) {
    EscreveArquivo(f.PastaEmpresa() / "a.txt", "antigo");
    EscreveArquivo(PastaLocal() / "a.txt", "novo");
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    SelecionaLocal(QStringLiteral("a.txt"));
    Caixas::ProximaResposta(RespostaCaixa::Nao);
    f.Clica("BtnEnviar");
    ASSERT_TRUE(f.EsperaOcioso());
    EXPECT_TRUE(UltimaCaixa(QStringLiteral("ENVIAR ARQUIVO"))
                    .endsWith(QStringLiteral("\r\n\r\nJá existe no servidor: a.txt")))
        << UltimaCaixa(QStringLiteral("ENVIAR ARQUIVO")).toStdString();
    fs::remove(f.PastaEmpresa() / "a.txt");
}

// The same on a server that finds a file by any letter case, accented ones
// included, as a server on Windows does.
class NomesSemCaixa : public FixtureTransferencia {
protected:
    static OpcoesPrincipal Opcoes() {
        OpcoesPrincipal o;
        o.servidor.caseInsensitive = true;
        return o;
    }
    NomesSemCaixa() : FixtureTransferencia(Opcoes()) {}
};

// The user's AçãO.SUB is AÇÃO.SUB to the server: the upload of AÇÃO.TXT takes
// another temporary name instead of appending to the user's file.
TEST_F(NomesSemCaixa, TemporarioOcupadoEmOutraCaixaAcentuada) {
    const fs::path doUsuario = f.PastaEmpresa() / "AçãO.SUB";
    EscreveArquivo(doUsuario, "do usuário");
    EscreveArquivo(PastaLocal() / "AÇÃO.txt", "ação nova");
    const auto fim = Envia(QStringLiteral("AÇÃO.txt"));
    EXPECT_EQ(fim->legenda, "Concluído");
    EXPECT_EQ(ReadAll(doUsuario), "do usuário");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "AÇÃO.TXT"), "ação nova");
    EXPECT_NE(f.Servidor().Log().find("AÇÃO.1.SUB"), std::string::npos) << f.Servidor().Log();
}

} // namespace
} // namespace zev::test
