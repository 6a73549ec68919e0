// A download ends at what the server said the file holds: more bytes are cut
// at that size, fewer are not taken for the file, and a server that trickles
// below the data floor is given up. Driven through DOWNLOAD against pyftpdlib,
// which changes the served file while it sends it.

#include "Caixas.h"
#include "FixtureTransferencia.h"
#include "SessaoFtp.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

using DownloadLimites = FixtureTransferencia;

const QString kTitulo = QStringLiteral("Download de arquivos");

// The served file changes once the first bytes are on their way; the server
// reads it as it sends, at a pace it keeps slow.
TEST_F(DownloadLimites, TamanhoConhecidoCortaOuRecusa) {
    struct Caso {
        const char* descricao;
        bool cresce; // else it shrinks
        const char* motivo;
    };
    const Caso casos[] = {
        {"mais do que o tamanho", true,
         "O servidor enviou mais dados do que o tamanho do arquivo."},
        {"menos do que o tamanho", false, "Houve um erro ao baixar o arquivo."},
    };
    const std::string dados(256 * 1024, 'd');
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        const fs::path remoto = f.PastaEmpresa() / "MUDA.BIN";
        EscreveArquivo(remoto, dados);
        ASSERT_TRUE(f.GaranteConectado());
        f->PegaArquivos();
        ASSERT_TRUE(f.EsperaOcioso());
        Caixas::Limpa();
        f.Servidor().Drip(64 * 1024);
        std::atomic<bool> mudou{false};
        auto gancho = QObject::connect(
            f->sessao, &SessaoFtp::trabalho, f->sessao,
            [&](int, qint64 contagem) {
                if (contagem > 0 && !mudou.exchange(true)) {
                    if (c.cresce)
                        std::ofstream(remoto, std::ios::binary | std::ios::app)
                            << std::string(512 * 1024, 'x');
                    else
                        fs::resize_file(remoto, 1);
                }
            },
            Qt::DirectConnection);
        const fs::path escolhido = PastaLocal() / "muda.bin";
        const auto fim = Baixa(QStringLiteral("MUDA.BIN"), escolhido);
        QObject::disconnect(gancho);
        f.Servidor().Drip(0);
        ASSERT_TRUE(mudou);
        EXPECT_EQ(fim->legenda, "ERRO");
        EXPECT_TRUE(UltimaCaixa(kTitulo).contains(QString::fromUtf8(c.motivo)))
            << UltimaCaixa(kTitulo).toStdString();
        EXPECT_FALSE(fs::exists(PastaLocal() / "MUDA.BIN"));
        // Nothing past the size announced was ever written.
        const fs::path temporario = PastaLocal() / "MUDA.BIN.ZEV";
        if (fs::exists(temporario))
            EXPECT_LE(fs::file_size(temporario), dados.size());
        fs::remove(temporario);
        fs::remove(remoto);
    }
}

// A server that sends a few hundred bytes a second, below the data floor, is
// given up after the idle time as if it sent nothing.
TEST_F(DownloadLimites, GotejamentoAbaixoDoPisoEsgotaOTempo) {
    const fs::path remoto = f.PastaEmpresa() / "LENTO.BIN";
    EscreveArquivo(remoto, std::string(40 * 1024, 'l'));
    f.Clica("BtnDesconectar");
    ASSERT_TRUE(f.EsperaOcioso());
    f->sessao->Ajustes().idleTimeoutSeconds = 1;
    ASSERT_TRUE(f.GaranteConectado());
    Caixas::Limpa();
    f.Servidor().Drip(400);
    const auto fim = Baixa(QStringLiteral("LENTO.BIN"), PastaLocal() / "lento.bin");
    f.Servidor().Drip(0);
    EXPECT_EQ(fim->legenda, "ERRO");
    EXPECT_TRUE(UltimaCaixa(kTitulo).contains(QStringLiteral("O servidor não respondeu a tempo.")))
        << UltimaCaixa(kTitulo).toStdString();
    EXPECT_FALSE(fs::exists(PastaLocal() / "LENTO.BIN"));
    f.Clica("BtnDesconectar");
    ASSERT_TRUE(f.EsperaOcioso());
    f->sessao->Ajustes().idleTimeoutSeconds = 10;
    fs::remove(remoto);
}

} // namespace
} // namespace zev::test
