// The transfer windows and the server's own hash of the file, through the
// real buttons: the line the closing message gains where the hash was
// compared, the failure where it differs or is required and missing, and no
// change at all where the server offers none.

#include "Caixas.h"
#include "FixturePrincipal.h"
#include "FixtureTransferencia.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

const QString kEnvio = QStringLiteral("Enviar atualização");
const QString kDownload = QStringLiteral("Download de arquivos");
const QString kConferido = QStringLiteral("Arquivo conferido pelo servidor (SHA-256).");
// sha256sum of "1;2;3\n", the company folder's NOTAS.CSV.
const QString kHashNotas =
    QStringLiteral("e7f720b31f2e5c9ee5b341d866434cb3cc04029f1b8896c7041ca77eea1c1196");

OpcoesPrincipal Servidor(bool hash, HashPolicy politica) {
    OpcoesPrincipal o;
    o.servidor.hash = hash;
    o.confereHash = politica;
    return o;
}

class ComHash : public FixtureTransferencia {
protected:
    ComHash() : FixtureTransferencia(Servidor(true, HashPolicy::WhenOffered)) {}
};

class SemHash : public FixtureTransferencia {
protected:
    SemHash() : FixtureTransferencia(Servidor(false, HashPolicy::WhenOffered)) {}
};

class HashExigido : public FixtureTransferencia {
protected:
    HashExigido() : FixtureTransferencia(Servidor(false, HashPolicy::Required)) {}
};

} // namespace

TEST_F(ComHash, ConferidoDizOAlgoritmoEDivergenciaFalhaSemTocarNoAnterior) {
    EscreveArquivo(PastaLocal() / "nota.xml", "primeira versão");
    auto fim = Envia(QStringLiteral("nota.xml"));
    EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
    EXPECT_EQ(UltimaCaixa(kEnvio),
              QStringLiteral("Atualização concluída com êxito.\r\n") + kConferido);
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "NOTA.XML"), "primeira versão");

    // Received under the chosen path in upper case.
    const fs::path escolhido = PastaLocal() / "NOTAS.CSV";
    fim = Baixa(QStringLiteral("NOTAS.CSV"), escolhido);
    EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
    EXPECT_EQ(UltimaCaixa(kDownload),
              QStringLiteral("Download concluído com êxito.\r\n") + kConferido);
    EXPECT_EQ(ReadAll(escolhido), "1;2;3\n");

    // A server whose hash is not of what it stored: the right size, the
    // wrong bytes as far as anyone can tell.
    Caixas::Limpa();
    f.Servidor().HashFault("lie");
    EscreveArquivo(PastaLocal() / "nota.xml", "segunda versão!");
    fim = Envia(QStringLiteral("nota.xml"));
    EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
    EXPECT_EQ(fim->legenda, QStringLiteral("ERRO"));
    const QString envio = UltimaCaixa(kEnvio);
    EXPECT_TRUE(envio.startsWith(QStringLiteral(
        "O conteúdo do arquivo no servidor não confere com o arquivo enviado.\r\n\r\n")))
        << envio.toStdString();
    EXPECT_TRUE(envio.contains(QStringLiteral("SHA-256 no servidor: ")));
    EXPECT_TRUE(envio.contains(QStringLiteral("SHA-256 do arquivo enviado: ")));
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "NOTA.XML"), "primeira versão");

    // The user's file it would have replaced is back under its own name.
    EscreveArquivo(escolhido, "minha planilha");
    fim = Baixa(QStringLiteral("NOTAS.CSV"), escolhido);
    EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
    const QString download = UltimaCaixa(kDownload);
    EXPECT_TRUE(download.startsWith(QStringLiteral(
        "O conteúdo do arquivo recebido não confere com o arquivo no servidor.\r\n\r\n")))
        << download.toStdString();
    EXPECT_TRUE(download.contains(QStringLiteral("SHA-256 do arquivo recebido: ") + kHashNotas))
        << download.toStdString();
    EXPECT_EQ(ReadAll(escolhido), "minha planilha");
    EXPECT_FALSE(fs::exists(PastaLocal() / "NOTAS.CSV.ZEV"));
}

TEST_F(SemHash, NadaMudaOndeOServidorNaoOfereceHash) {
    EscreveArquivo(PastaLocal() / "nota.xml", "conteúdo");
    auto fim = Envia(QStringLiteral("nota.xml"));
    EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
    EXPECT_EQ(UltimaCaixa(kEnvio), QStringLiteral("Atualização concluída com êxito."));
    fim = Baixa(QStringLiteral("NOTAS.CSV"), PastaLocal() / "notas.csv");
    EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
    EXPECT_EQ(UltimaCaixa(kDownload), QStringLiteral("Download concluído com êxito."));
}

TEST_F(HashExigido, ServidorSemHashNaoRecebeNemEntregaNada) {
    EscreveArquivo(PastaLocal() / "nota.xml", "conteúdo");
    auto fim = Envia(QStringLiteral("nota.xml"));
    EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
    EXPECT_EQ(
        UltimaCaixa(kEnvio),
        QStringLiteral("O servidor não oferece a conferência do conteúdo do arquivo, "
                       "exigida pela configuração.\r\n\r\nO arquivo não foi gravado no servidor."));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "NOTA.XML"));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "NOTA.SUB"));

    const fs::path escolhido = PastaLocal() / "notas.csv";
    EscreveArquivo(escolhido, "minha planilha");
    fim = Baixa(QStringLiteral("NOTAS.CSV"), escolhido);
    EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
    EXPECT_EQ(UltimaCaixa(kDownload),
              QStringLiteral("O servidor não oferece a conferência do conteúdo do arquivo, "
                             "exigida pela configuração.\r\n\r\nO arquivo não foi baixado."));
    EXPECT_EQ(ReadAll(escolhido), "minha planilha");
    EXPECT_FALSE(fs::exists(PastaLocal() / "NOTAS.CSV.ZEV"));
}

} // namespace zev::test
