// An upload leaves the remote files it did not create alone: a user's file
// under the temporary name is never deleted nor appended to, and a fragment a
// failed upload left is removed later only while the record says it is the
// program's own and it still has the recorded size.

#include "Caixas.h"
#include "FixtureTransferencia.h"
#include "SessaoFtp.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

bool RecebeuDele(const PyFtpServer& servidor) {
    for (const std::string& linha : servidor.Received())
        if (linha.rfind("DELE", 0) == 0)
            return true;
    return false;
}

using EnvioFragmentos = FixtureTransferencia;

// The user's own PEDIDO.SUB takes the temporary name of PEDIDO.TXT: the new
// file goes through PEDIDO.1.SUB, and nothing is deleted.
TEST_F(EnvioFragmentos, NomeTemporarioOcupadoPeloUsuario) {
    EscreveArquivo(f.PastaEmpresa() / "PEDIDO.SUB", "o arquivo do usuário");
    EscreveArquivo(PastaLocal() / "pedido.txt", "pedido novo");

    const auto fim = Envia(QStringLiteral("pedido.txt"));

    EXPECT_EQ(fim->legenda, "Concluído");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "PEDIDO.TXT"), "pedido novo");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "PEDIDO.SUB"), "o arquivo do usuário");
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "PEDIDO.1.SUB"));
    EXPECT_FALSE(RecebeuDele(f.Servidor())) << f.Servidor().Log();
    EXPECT_NE(f.Servidor().Log().find("PEDIDO.1.SUB"), std::string::npos);
}

// A failed send deletes no file it never created: the user's file under the
// temporary name stays; only the folder's leftover name PRFTP.SSS goes.
TEST_F(EnvioFragmentos, EnvioRecusadoSoApagaOResto) {
    EscreveArquivo(f.PastaEmpresa() / "PRFTP.SSS", "resto");
    EscreveArquivo(f.PastaEmpresa() / "DADOS.SUB", "o arquivo do usuário");
    EscreveArquivo(PastaLocal() / "dados.txt", "abc");
    f.Servidor().Deny("APPE");
    const auto fim = Envia(QStringLiteral("dados.txt"));
    f.Servidor().Allow("APPE");
    EXPECT_TRUE(TerminouEmErro(Direcao::Envio, fim->legenda));
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "DADOS.SUB"), "o arquivo do usuário");
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "PRFTP.SSS"));
    const auto recebidos = f.Servidor().Received();
    EXPECT_EQ(std::count_if(recebidos.begin(), recebidos.end(),
                            [](const std::string& l) { return l.rfind("DELE", 0) == 0; }),
              1);
    EXPECT_NE(std::find(recebidos.begin(), recebidos.end(), "DELE PRFTP.SSS"), recebidos.end());
}

// A send whose temporary file grew on the server is not renamed, and what it
// left is recorded in the user's data folder. The next upload removes it and uses its
// name again while it keeps that size; once changed it is the user's and stays.
TEST_F(EnvioFragmentos, FragmentoAnotadoSoSaiComOTamanhoAnotado) {
    struct Caso {
        const char* nome;
        bool mudaDepois;
    };
    const Caso casos[] = {{"mesmo tamanho", false}, {"tamanho mudou", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Caixas::Limpa();
        TempDir pastaDados{"zev-dados"};
        f.Plataforma().DefinePastaDados(pastaDados.path().string() + "/");
        const fs::path registro = pastaDados.path() / "fragmentos-envio.txt";
        const fs::path temporario = f.PastaEmpresa() / "PEDIDO.SUB";
        const fs::path final = f.PastaEmpresa() / "PEDIDO.TXT";
        fs::remove(temporario);
        fs::remove(final);
        ASSERT_TRUE(f.GaranteConectado());
        const std::string dados(64 * 1024, 'p');
        EscreveArquivo(PastaLocal() / "pedido.txt", dados);

        // On the transfer's own thread, once every byte went: the server
        // writes in append mode, so the extra bytes land at the end.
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
        EXPECT_TRUE(TerminouEmErro(Direcao::Envio, falha->legenda));
        EXPECT_FALSE(fs::exists(final));
        ASSERT_TRUE(fs::exists(temporario));
        const std::string anotado = ReadAll(registro);
        EXPECT_NE(anotado.find("\t/ACME\tPEDIDO.SUB\t" + std::to_string(dados.size() + 4)),
                  std::string::npos)
            << anotado;

        if (c.mudaDepois)
            std::ofstream(temporario, std::ios::binary | std::ios::app) << "do usuário";
        const std::string fragmento = ReadAll(temporario);
        Caixas::Limpa();
        const std::size_t antes = f.Servidor().Received().size();
        const auto fim = Envia(QStringLiteral("pedido.txt"));

        EXPECT_EQ(fim->legenda, "Concluído");
        EXPECT_EQ(ReadAll(final), dados);
        const auto recebidos = f.Servidor().Received();
        bool dele = false;
        for (std::size_t i = antes; i < recebidos.size(); ++i)
            dele = dele || recebidos[i].rfind("DELE", 0) == 0;
        if (c.mudaDepois) {
            EXPECT_EQ(ReadAll(temporario), fragmento);
            EXPECT_FALSE(dele);
            EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "PEDIDO.1.SUB"));
        } else {
            EXPECT_FALSE(fs::exists(temporario));
            EXPECT_TRUE(dele);
        }
        // Either way the record holds nothing of it any more.
        EXPECT_EQ(ReadAll(registro).find("PEDIDO.SUB"), std::string::npos);
        fs::remove(temporario);
    }
}

} // namespace
} // namespace zev::test
