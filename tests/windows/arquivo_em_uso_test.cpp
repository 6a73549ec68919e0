// A local file another program holds open (the fake platform says so, as the
// Windows one does for a spreadsheet open in an office suite): a download never
// renames nor replaces it, and an upload sends it only when that program lets
// others read it.

#include "Caixas.h"
#include "FixtureTransferencia.h"

#include <QDir>

#include <filesystem>
#include <string>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

using ArquivoEmUso = FixtureTransferencia;

// Whether `comando` came after the first `desde` command lines.
bool Recebeu(const PyFtpServer& servidor, const std::string& comando, std::size_t desde = 0) {
    // rfind with position 0 matches only at the start of a line, so "RETR" is found in "RETR
    // PLANILHA.XLS" but not inside an argument. A line count taken earlier, passed as `desde`,
    // skips exactly the lines that were there then.
    const auto linhas = servidor.Received();
    for (std::size_t i = desde; i < linhas.size(); ++i)
        if (linhas[i].rfind(comando, 0) == 0)
            return true;
    return false;
}

QString TextoEmUso(const fs::path& caminho) {
    // Compared for equality with the box, so wording, accents and the path's native separators
    // must all match.
    return QStringLiteral("O arquivo \"%1\" está aberto em outro programa. Feche o arquivo e "
                          "tente novamente.")
        .arg(QDir::toNativeSeparators(QString::fromStdString(caminho.string())));
}

TEST_F(ArquivoEmUso, DownloadNaoTocaNoArquivoAberto) {
    EscreveArquivo(f.PastaEmpresa() / "PLANILHA.XLS", "versão do servidor");
    // The file was put on the server after the window had connected, so the list is fetched again
    // before SelecionaRemoto looks for the name.
    f->PegaArquivos();
    for (const bool permiteLeitura : {true, false}) {
        SCOPED_TRACE(permiteLeitura ? "aberto com leitura permitida" : "aberto sem partilha");
        Caixas::Limpa();
        const fs::path escolhido = PastaLocal() / "PLANILHA.XLS";
        EscreveArquivo(escolhido, "a planilha aberta");
        f.Plataforma().MarcaEmUso(escolhido.string(), permiteLeitura);

        const auto fim = Baixa(QStringLiteral("PLANILHA.XLS"), escolhido);
        f.Plataforma().Libera(escolhido.string());

        EXPECT_FALSE(fim->apareceu);
        EXPECT_EQ(UltimaCaixa(QStringLiteral("ZEV SISTEMAS")), TextoEmUso(escolhido));
        EXPECT_EQ(ReadAll(escolhido), "a planilha aberta");
        EXPECT_FALSE(fs::exists(PastaLocal() / "PLANILHA.XLS.Old"));
        // Searches the log from its beginning, so it covers both rounds: neither may have asked
        // the server for the file.
        EXPECT_FALSE(Recebeu(f.Servidor(), "RETR"));
    }
}

TEST_F(ArquivoEmUso, EnvioDeArquivoAberto) {
    struct Caso {
        const char* nome;
        bool permiteLeitura;
        bool enviado;
    };
    const Caso casos[] = {{"leitura permitida", true, true}, {"sem partilha", false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        // Without this the copy sent by the first case would still be there when the second checks
        // that nothing arrived. Removing a missing file is no error.
        fs::remove(f.PastaEmpresa() / "PLANILHA.XLS");
        const fs::path local = PastaLocal() / "planilha.xls";
        EscreveArquivo(local, "a planilha aberta");
        f.Plataforma().MarcaEmUso(local.string(), c.permiteLeitura);
        // The second case looks only at commands received from here on, so an APPE of the first
        // case cannot count against it.
        const std::size_t antes = f.Servidor().Received().size();

        const auto fim = Envia(QStringLiteral("planilha.xls"));
        f.Plataforma().Libera(local.string());

        if (c.enviado) {
            EXPECT_EQ(fim->legenda, "Concluído");
            // The local name is in lower case and the server's copy in upper case: the upload
            // changes the name on the way.
            EXPECT_EQ(ReadAll(f.PastaEmpresa() / "PLANILHA.XLS"), "a planilha aberta");
        } else {
            EXPECT_TRUE(TerminouEmErro(Direcao::Envio, fim->legenda));
            EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
            EXPECT_EQ(UltimaCaixa(QStringLiteral("Enviar atualização")), TextoEmUso(local));
            EXPECT_FALSE(Recebeu(f.Servidor(), "APPE", antes));
            EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "PLANILHA.XLS"));
        }
    }
}

} // namespace
} // namespace zev::test
