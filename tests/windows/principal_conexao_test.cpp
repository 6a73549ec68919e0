// The main window against a real pyftpdlib server: connecting, the company
// folder, the listing rules, navigation and disconnecting.

#include "BotaoComando.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "FtpClient.h"
#include "SessaoFtp.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

// Selects an entry of the remote directory list and double-clicks it as a user does.
void AbreDiretorio(FixturePrincipal& f, const QString& nome) {
    const auto achados = f->FtpDiretorio->findItems(nome, Qt::MatchExactly);
    ASSERT_EQ(achados.size(), 1) << nome.toStdString();
    f->FtpDiretorio->setCurrentItem(achados.front());
    const QRect r = f->FtpDiretorio->visualItemRect(achados.front());
    QTest::mouseDClick(f->FtpDiretorio->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(f.EsperaOcioso());
}

OpcoesPrincipal ComPontos() {
    OpcoesPrincipal o;
    o.servidor.listDots = true; // "." and ".." in every listing, as many servers send
    return o;
}

TEST(PrincipalConexao, FirstActivationConnectsAndListsTheCompanyFolder) {
    FixturePrincipal f(ComPontos());
    EXPECT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
    EXPECT_EQ(f->DirAtual, "FTP:\\\\ACME");
    EXPECT_EQ(f->FRaizEmpresa, "FTP:\\\\ACME");
    // A customer never sees ".." at the company root: no way up.
    EXPECT_EQ(f.Diretorios(), QStringList{"DOCS"});
    EXPECT_EQ(f.ArquivosFtp(), (QStringList{"LEIAME.TXT", "NOTAS.CSV"}));
    // The connected look: CONECTAR inactive, the rest active.
    EXPECT_EQ(f->BtnConectar->Tag, 1);
    for (BotaoComando* b : {f->BtnDesconectar, f->BtnTamanho, f->BtnEnviar, f->BtnBaixar})
        EXPECT_EQ(b->Tag, 0) << b->objectName().toStdString();
    EXPECT_FALSE(f->PnlAguarde->isVisible());
    // Outside full-rights mode the full-rights buttons stay disabled, painted black.
    EXPECT_FALSE(f->BtnRenomear->isEnabled());
    EXPECT_EQ(f->BtnRenomear->CorLegenda(), 0u);
}

TEST(PrincipalConexao, ListingRulesForNamesTypesAndCase) {
    // LIST, where links show as links (this server's MLSD reports their targets).
    OpcoesPrincipal o = ComPontos();
    o.servidor.noMlsd = true;
    FixturePrincipal f(o);
    // Lower-case names of both kinds.
    EscreveArquivo(f.PastaEmpresa() / "dados.txt", "x");
    fs::create_directories(f.PastaEmpresa() / "fotos");
    QStringList dirsEsperados{"DOCS", "FOTOS"};
#ifndef _WIN32
    // A directory whose name differs from a file's only in case, and a link of
    // each kind. A Windows program cannot put them on the server's disk: its
    // file system keeps names that differ only in case as one, and Wine makes
    // no symbolic links.
    fs::create_directories(f.PastaEmpresa() / "Dados.TXT");
    fs::create_symlink(f.PastaEmpresa() / "LEIAME.TXT", f.PastaEmpresa() / "LIGACAO");
    fs::create_directory_symlink(f.PastaEmpresa() / "DOCS", f.PastaEmpresa() / "ATALHO");
    dirsEsperados.prepend("DADOS.TXT");
#endif
    f->BtnDesconectar->click();
    ASSERT_TRUE(f.EsperaOcioso());
    f->BtnConectar->click();
    ASSERT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(f.Conectado());
    QStringList dirs = f.Diretorios(), arqs = f.ArquivosFtp();
    dirs.sort();
    arqs.sort();
    // "." never appears; ".." not at the customer's company root.
    EXPECT_EQ(dirs, dirsEsperados);
    EXPECT_EQ(arqs, (QStringList{"DADOS.TXT", "LEIAME.TXT", "NOTAS.CSV"}));
    EXPECT_FALSE(f.Diretorios().contains("."));
    EXPECT_FALSE(f.Diretorios().contains("LIGACAO"));
    EXPECT_FALSE(f.ArquivosFtp().contains("ATALHO"));
}

TEST(PrincipalConexao, NavigationIntoASubfolderAndBack) {
    FixturePrincipal f(ComPontos());
    AbreDiretorio(f, "DOCS");
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME\\DOCS");
    // Below the company root ".." is offered.
    EXPECT_EQ(f.Diretorios(), QStringList{".."});
    EXPECT_EQ(f.ArquivosFtp(), QStringList{"MANUAL.PDF"});
    AbreDiretorio(f, "..");
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
    EXPECT_EQ(f.Diretorios(), QStringList{"DOCS"});
    EXPECT_TRUE(f.Conectado());
}

// A folder far larger than one piece of the listing: the lists fill while it
// arrives, and in the end every name is there once, with ".." first.
TEST(PrincipalConexao, BigFolderFillsBothListsWithEveryNameOnce) {
    FixturePrincipal f;
    const fs::path pasta = f.PastaEmpresa() / "NOTAS";
    QStringList arquivos;
    QStringList diretorios;
    fs::create_directories(pasta);
    for (int i = 0; i < 12000; ++i) {
        const std::string nome = "NFE-" + std::to_string(100000 + i) + ".XML";
        std::ofstream(pasta / nome, std::ios::app);
        arquivos.append(QString::fromStdString(nome));
    }
    for (int i = 0; i < 300; ++i) {
        const std::string nome = "MES" + std::to_string(1000 + i);
        fs::create_directories(pasta / nome);
        diretorios.append(QString::fromStdString(nome));
    }
    f->BtnDesconectar->click();
    ASSERT_TRUE(f.EsperaOcioso());
    f->BtnConectar->click();
    ASSERT_TRUE(f.EsperaOcioso());
    AbreDiretorio(f, "NOTAS");
    QStringList vistos = f.Diretorios();
    ASSERT_FALSE(vistos.isEmpty());
    EXPECT_EQ(vistos.takeFirst(), "..");
    vistos.sort();
    EXPECT_EQ(vistos, diretorios);
    QStringList vistosArquivos = f.ArquivosFtp();
    vistosArquivos.sort();
    EXPECT_EQ(vistosArquivos, arquivos);
    EXPECT_FALSE(f->PnlAguarde->isVisible());
}

TEST(PrincipalConexao, DoubleClickWithNothingSelectedDoesNothing) {
    FixturePrincipal f;
    f->FtpDiretorio->clearSelection();
    f->FtpDiretorio->setCurrentRow(-1);
    QTest::mouseDClick(f->FtpDiretorio->viewport(), Qt::LeftButton, {},
                       QPoint(5, f->FtpDiretorio->viewport()->height() - 5));
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

TEST(PrincipalConexao, RefusedChangeOfDirectoryLeavesListsAndLabel) {
    FixturePrincipal f;
    f.Servidor().Deny("CWD");
    AbreDiretorio(f, "DOCS");
    ASSERT_FALSE(Caixas::Mostradas().empty());
    EXPECT_EQ(Caixas::Mostradas().back().titulo, "ZEV SISTEMAS - FTP");
    // In Portuguese, then the server's own reply.
    EXPECT_EQ(Caixas::Mostradas().back().texto,
              "O servidor recusou a operação.\n550 CWD refused by the test server.");
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
    EXPECT_EQ(f.Diretorios(), QStringList{"DOCS"});
    EXPECT_TRUE(f.Conectado());
}

TEST(PrincipalConexao, FullRightsModeStartsAtTheServerRootWithoutDotDot) {
    OpcoesPrincipal o = ComPontos();
    o.modoInterno = true;
    FixturePrincipal f(o);
    EXPECT_TRUE(f->FModoInterno);
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\");
    QStringList dirs = f.Diretorios();
    dirs.sort();
    EXPECT_EQ(dirs, (QStringList{"ACME", "OUTRA"}));
    EXPECT_EQ(f.ArquivosFtp(), QStringList{"RAIZ.TXT"});
    // Full-rights buttons enabled after the overlay.
    EXPECT_TRUE(f->BtnRenomear->isEnabled());
    EXPECT_TRUE(f->BtnExcluir->isEnabled());
    // In the company folder full-rights mode shows the way up.
    AbreDiretorio(f, "ACME");
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
    EXPECT_TRUE(f.Diretorios().contains(".."));
    AbreDiretorio(f, "..");
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\");
}

TEST(PrincipalConexao, RefusedLoginLeavesConectarActiveAndASecondTryWorks) {
    OpcoesPrincipal o;
    o.servidor.deny = {"PASS"};
    FixturePrincipal f(o);
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
    EXPECT_FALSE(f.Conectado());
    EXPECT_EQ(f->BtnConectar->Tag, 0);
    EXPECT_EQ(f->BtnDesconectar->Tag, 1);
    EXPECT_TRUE(f.Diretorios().isEmpty());
    EXPECT_TRUE(Caixas::Mostradas().empty()); // a failed connection shows no message
    f.Servidor().Allow("PASS");
    f.Clica("BtnConectar");
    ASSERT_TRUE(f.EsperaOcioso());
    EXPECT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
}

TEST(PrincipalConexao, MissingCompanyFolderDeletesTheCompanyFileAndEndsTheRun) {
    OpcoesPrincipal o;
    o.semPastaEmpresa = true;
    FixturePrincipal f(o);
    EXPECT_TRUE(f.EsperaAte([&] { return !f->isVisible(); }));
    EXPECT_FALSE(fs::exists(f.ArquivoEmpresa()));
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_EQ(Caixas::Mostradas()[0].texto, "Empresa não encontrada no servidor ftp.");
    EXPECT_EQ(Caixas::Mostradas()[0].titulo, "ZEV SISTEMAS");
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
    EXPECT_TRUE(f->Encerrado());
    EXPECT_FALSE(f.Conectado());
}

// However a code that is not exactly one folder name reached the window, the
// connection sends no change of directory for it and lists nothing: an empty
// name would leave a customer at the top of the server.
TEST(PrincipalConexao, CodeThatIsNotOneFolderIsNeverSent) {
    for (const char* codigo : {"", "   ", "..", "ACME/..", "/"}) {
        SCOPED_TRACE(std::string("code \"") + codigo + "\"");
        Caixas::Limpa();
        OpcoesPrincipal o;
        o.ativar = false;
        FixturePrincipal f(o);
        f->FEmpresa = QString::fromLatin1(codigo);
        f->FRaizEmpresa = QStringLiteral("FTP:\\\\") + f->FEmpresa;
        f.Ativa();
        EXPECT_TRUE(f.EsperaAte([&] { return !f->isVisible(); }));
        for (const std::string& linha : f.Servidor().Received()) {
            EXPECT_NE(linha.rfind("CWD", 0), 0u) << linha;
            EXPECT_NE(linha.rfind("LIST", 0), 0u) << linha;
            EXPECT_NE(linha.rfind("MLSD", 0), 0u) << linha;
        }
        ASSERT_EQ(Caixas::Mostradas().size(), 1u);
        EXPECT_EQ(Caixas::Mostradas()[0].texto, "Empresa não encontrada no servidor ftp.");
        EXPECT_TRUE(f.Diretorios().isEmpty());
        EXPECT_TRUE(f.ArquivosFtp().isEmpty());
        EXPECT_FALSE(f.Conectado());
        EXPECT_TRUE(f->Encerrado());
        // The next start asks for the company again.
        EXPECT_FALSE(fs::exists(f.ArquivoEmpresa()));
    }
}

TEST(PrincipalConexao, ConnectionLostAtTheCompanyFolderKeepsTheCompanyFile) {
    OpcoesPrincipal o;
    o.servidor.dieOn = {"CWD"};
    FixturePrincipal f(o);
    EXPECT_TRUE(fs::exists(f.ArquivoEmpresa()));
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->Encerrado());
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
    EXPECT_FALSE(f.Conectado());
    EXPECT_TRUE(Caixas::Mostradas().empty());
    f.Servidor().LiveOn("CWD");
    f.Clica("BtnConectar");
    ASSERT_TRUE(f.EsperaOcioso());
    EXPECT_TRUE(f.Conectado());
}

TEST(PrincipalConexao, DisconnectAndCloseSayGoodbye) {
    OpcoesPrincipal o;
    o.servidor.logEveryCommand = true;
    FixturePrincipal f(o);
    f.Clica("BtnDesconectar");
    ASSERT_TRUE(f.EsperaOcioso());
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
    EXPECT_FALSE(f.Conectado());
    EXPECT_TRUE(f.Diretorios().isEmpty());
    EXPECT_TRUE(f.ArquivosFtp().isEmpty());
    // The session ended from the client's side.
    EXPECT_FALSE(f->sessao->Conectada());
    EXPECT_TRUE(f.EsperaAte([&] {
        const std::string log = f.Servidor().Log();
        const auto quit = log.find("QUIT");
        return quit != std::string::npos &&
               log.find("FTP session closed", quit) != std::string::npos;
    }));
    // Connected again, then closed: the close says goodbye too.
    f.Clica("BtnConectar");
    ASSERT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(f.Conectado());
    const std::size_t antes = f.Servidor().Log().size();
    f->close();
    EXPECT_TRUE(
        f.EsperaAte([&] { return f.Servidor().Log().find("QUIT", antes) != std::string::npos; }));
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
}

TEST(PrincipalConexao, ServerDyingDuringARefreshLeavesAWindowToReconnectFrom) {
    FixturePrincipal f;
    f.Servidor().DieOn("MLSD");
    f.Servidor().DieOn("LIST");
    AbreDiretorio(f, "DOCS");
    ASSERT_FALSE(Caixas::Mostradas().empty());
    EXPECT_EQ(Caixas::Mostradas().back().titulo, "ZEV SISTEMAS");
    EXPECT_EQ(Caixas::Mostradas().back().texto, "O servidor encerrou a conexão.");
    EXPECT_FALSE(f->PnlAguarde->isVisible());
    EXPECT_TRUE(f->BtnConectar->isEnabled());
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
    EXPECT_FALSE(f.Conectado());
    f.Servidor().LiveOn("MLSD");
    f.Servidor().LiveOn("LIST");
    f.Clica("BtnConectar");
    ASSERT_TRUE(f.EsperaOcioso());
    EXPECT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
}

// Servers that never list ".." (MLSD here, LIST of many servers) still give a
// way up where one is allowed: first in the list, once. The company root of a
// customer and the server root keep none.
struct CasoPai {
    const char* nome;
    bool noMlsd;
    bool listDots;
    bool modoInterno;
};

void PrintTo(const CasoPai& c, std::ostream* os) {
    *os << c.nome;
}

class CaminhoDeVolta : public ::testing::TestWithParam<CasoPai> {};

TEST_P(CaminhoDeVolta, DotDotWhereverTheWayUpIsAllowed) {
    OpcoesPrincipal o;
    o.servidor.noMlsd = GetParam().noMlsd;
    o.servidor.listDots = GetParam().listDots;
    o.modoInterno = GetParam().modoInterno;
    FixturePrincipal f(o);
    ASSERT_TRUE(f.Conectado());
    // Where the connection starts: the company root of a customer, the server
    // root in full-rights mode. No way up from either.
    const QString inicio = GetParam().modoInterno ? "FTP:\\\\" : "FTP:\\\\ACME";
    EXPECT_EQ(f.Rotulo(), inicio);
    EXPECT_FALSE(f.Diretorios().contains(".."));

    // One folder down (a customer's subfolder, or a company folder seen with
    // full rights): ".." first, once, and it leads back.
    AbreDiretorio(f, GetParam().modoInterno ? "ACME" : "DOCS");
    const QStringList abaixo = f.Diretorios();
    ASSERT_FALSE(abaixo.isEmpty());
    EXPECT_EQ(abaixo.first(), "..");
    EXPECT_EQ(abaixo.count(".."), 1);
    AbreDiretorio(f, "..");
    EXPECT_EQ(f.Rotulo(), inicio);
    EXPECT_FALSE(f.Diretorios().contains(".."));
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

INSTANTIATE_TEST_SUITE_P(Servidores, CaminhoDeVolta,
                         ::testing::Values(CasoPai{"MlsdSemPaiCliente", false, false, false},
                                           CasoPai{"MlsdSemPaiModoInterno", false, false, true},
                                           CasoPai{"ListSemPontosCliente", true, false, false},
                                           CasoPai{"ListSemPontosModoInterno", true, false, true},
                                           CasoPai{"ListComPontosCliente", true, true, false},
                                           CasoPai{"ListComPontosModoInterno", true, true, true}),
                         [](const ::testing::TestParamInfo<CasoPai>& i) {
                             return std::string(i.param.nome);
                         });

TEST(PrincipalConexao, Panel1DoubleClickShowsTheRawPath) {
    FixturePrincipal f;
    QTest::mouseDClick(f->Panel1, Qt::LeftButton, {}, QPoint(3, f->Panel1->height() - 3));
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_EQ(Caixas::Mostradas()[0].texto, "/ACME");
    EXPECT_EQ(Caixas::Mostradas()[0].titulo, "ZEV SISTEMAS - FTP");
    EXPECT_EQ(Caixas::Mostradas()[0].icone, IconeCaixa::Nenhum);
}

// A listener that accepts connections (the kernel does) and never greets: the
// client's first call hangs until it is cancelled.
class Mudo {
public:
    std::uint16_t Porta() const { return ouvinte_.local_endpoint().port(); }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor ouvinte_{io_, {asio::ip::address_v4::loopback(), 0}};
};

TEST(PrincipalConexao, ClosingDuringACallDoesNotHang) {
    OpcoesPrincipal o;
    o.ativar = false;
    FixturePrincipal f(o);
    Mudo mudo;
    f->sessao->Ajustes().port = mudo.Porta();
    // No connect or idle limit: only the cancel that closing makes can end the call.
    f->sessao->Ajustes().connectTimeoutSeconds = 0;
    f->sessao->Ajustes().idleTimeoutSeconds = 0;
    f->show();
    // Should closing not cancel, the test fails here instead of hanging.
    bool guardaAgiu = false;
    QTimer guarda;
    guarda.setSingleShot(true);
    guarda.setInterval(60000);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (f->sessao->Ocupada()) {
            guardaAgiu = true;
            f->sessao->Cancela();
        }
    });
    guarda.start();
    // Close as soon as the connection's first call is under way.
    QTimer relogio;
    relogio.setInterval(0);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (f->sessao->Ocupada()) {
            relogio.stop();
            f->close();
        }
    });
    relogio.start();
    f->Protege([&] { f->BtnConectarClick(); });
    EXPECT_FALSE(guardaAgiu) << "closing the window did not cancel the call";
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->sessao->Ocupada());
    EXPECT_FALSE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
}

} // namespace
} // namespace zev::test
