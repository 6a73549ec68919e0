// An FTP account per company whose home folder is the company folder
// (PastaEmpresa=/): the server, not the program, keeps each company inside its
// folder. Against vsftpd with local accounts chrooted there, and against
// pyftpdlib with the account's home there.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "FtpClient.h"
#include "FtpError.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "SessaoFtp.h"
#include "TempDir.h"
#include "UntAtualiza.h"
#include "UntBaixar.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

// Why vsftpd cannot run here with the shared account and both companies'.
std::string SemVsftpd() {
    for (const std::string& conta :
         {std::string(test::Vsftpd::User()), test::Vsftpd::CompanyUser("ACME"),
          test::Vsftpd::CompanyUser("OUTRA")}) {
        // An empty reason means the account is usable. The first reason found becomes the skip
        // message of the calling test.
        if (std::string porque = test::Vsftpd::Unavailable(conta); !porque.empty())
            return porque;
    }
    return {};
}

// The company and the FTP account get the same name, and the home folder is declared to be the
// company folder. The flag chooses between vsftpd and the pyftpdlib server.
OpcoesPrincipal ContaDaEmpresa(const std::string& empresa, bool vsftpd) {
    OpcoesPrincipal o;
    o.vsftpd = vsftpd;
    o.empresa = empresa;
    o.contaDaEmpresa = empresa;
    o.empresaNaPastaInicial = true;
    return o;
}

// Listings are compared in sorted order, so the tests do not depend on the order in which the
// server sends the names. The list is taken by value, leaving the caller's untouched.
QStringList Ordenada(QStringList l) {
    l.sort();
    return l;
}

// The transfer window of type T, once it is up: its transfer button, then SAIR.
template <class T> std::shared_ptr<Agenda> AgendaTransferencia() {
    // The first function decides when the window is ready, the second acts on it. A modal window
    // of another type makes the cast null and is passed over.
    return QuandoModal(
        [](QWidget* w) {
            auto* j = qobject_cast<T*>(w);
            return j && j->Ativada();
        },
        [](QWidget* w) {
            auto* j = qobject_cast<T*>(w);
            QTest::mouseClick(j->template findChild<QPushButton*>(QStringLiteral("BtnAtualizar")),
                              Qt::LeftButton);
            QTest::mouseClick(j->template findChild<QPushButton*>(QStringLiteral("BtnSair")),
                              Qt::LeftButton);
        },
        60000);
}

// UPLOAD of a local file, every question answered Yes.
void Envia(FixturePrincipal& f, const fs::path& arquivo) {
    f->Diretorios->setDiretorio(QString::fromStdString(arquivo.parent_path().string()));
    f->Arquivos->setPasta(f->Diretorios->Diretorio());
    const auto achados = f->Arquivos->findItems(QString::fromStdString(arquivo.filename().string()),
                                                Qt::MatchExactly);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on to
    // its own checks.
    ASSERT_EQ(achados.size(), 1);
    f->Arquivos->setCurrentItem(achados.front());
    achados.front()->setSelected(true);
    // Armed before the click, because the transfer window is modal and has to be driven while the
    // click is still being handled. The check on executada at the end proves that the window
    // really appeared.
    auto janela = AgendaTransferencia<TFrmAtualiza>();
    // The answers are queued ahead, enough for four questions.
    for (int i = 0; i < 4; ++i)
        Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnEnviar");
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_TRUE(janela->executada);
}

// DOWNLOAD of a remote file to `destino`, every question answered Yes.
void Baixa(FixturePrincipal& f, const QString& nome, const fs::path& destino) {
    QApplication::setActiveWindow(&f.Janela());
    f->activateWindow();
    f->FtpArquivos->setFocus();
    // The remote list must really hold the focus before a file is chosen, so the helper waits for
    // it instead of assuming that setFocus took effect at once.
    ASSERT_TRUE(FixturePrincipal::EsperaAte([&] { return f->FtpArquivos->hasFocus(); }));
    const auto achados = f->FtpArquivos->findItems(nome, Qt::MatchExactly);
    ASSERT_EQ(achados.size(), 1) << nome.toStdString();
    f->FtpArquivos->setCurrentItem(achados.front());
    achados.front()->setSelected(true);
    auto janela = AgendaTransferencia<TFrmBaixar>();
    // The destination is queued as the reply to the file dialog, before the click that opens it.
    Caixas::ProximoArquivo(QString::fromStdString(destino.string()));
    for (int i = 0; i < 4; ++i)
        Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_TRUE(janela->executada);
}

// Uses one session for a login, an upload and a download, then checks the label again to show that
// the transfers did not move the session out of the company root.
TEST(ContasEmpresa, ChrootedAccountLandsInTheCompanyFolderAndWorksThere) {
    if (const std::string porque = SemVsftpd(); !porque.empty())
        GTEST_SKIP() << porque;
    FixturePrincipal f(ContaDaEmpresa("ACME", true));
    ASSERT_TRUE(f.Conectado());
    // The server shows the company folder as its root: no change of directory
    // was asked for, and the company root is where the session started.
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\");
    EXPECT_EQ(f->FRaizEmpresa, "FTP:\\\\");
    // The leading quote ties the search to the start of a command as the vsftpd log quotes it, the
    // same form that the shared account test expects to find as "CWD ACME".
    EXPECT_EQ(f.LogServidor().find("\"CWD"), std::string::npos) << f.LogServidor();
    EXPECT_EQ(f.Diretorios(), QStringList{"DOCS"});
    EXPECT_EQ(Ordenada(f.ArquivosFtp()), (QStringList{"LEIAME.TXT", "NOTAS.CSV"}));

    test::TempDir local{"zev-contas-local"};
    EscreveArquivo(local.path() / "balanco.txt", "ativo;passivo\n");
    Envia(f, local.path() / "balanco.txt");
    // Read straight from the server's disk, not through FTP: the file went to the company folder
    // itself, and its name was stored in upper case.
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "BALANCO.TXT"), "ativo;passivo\n");
    EXPECT_TRUE(f.ArquivosFtp().contains("BALANCO.TXT"));

    Baixa(f, QStringLiteral("NOTAS.CSV"), local.path() / "NOTAS.CSV");
    EXPECT_EQ(ReadAll(local.path() / "NOTAS.CSV"), "1;2;3\n");
    EXPECT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\");
}

TEST(ContasEmpresa, AnotherCompanysAccountCannotReachTheFirstCompanysFiles) {
    if (const std::string porque = SemVsftpd(); !porque.empty())
        GTEST_SKIP() << porque;
    OpcoesPrincipal o = ContaDaEmpresa("OUTRA", true);
    // Activation is held back so that ACME's file is already on disk before this account connects
    // and lists anything.
    o.ativar = false;
    FixturePrincipal f(o);
    EscreveArquivo(f.RaizFtp() / "ACME" / "SO-DA-ACME.TXT", "da acme\n");
    f.Ativa();
    ASSERT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\");
    EXPECT_FALSE(f.ArquivosFtp().contains("SO-DA-ACME.TXT"));
    EXPECT_FALSE(f.Diretorios().contains("ACME"));
    // A file of OUTRA's own must be listed; without this, an empty listing would satisfy the two
    // checks above.
    EXPECT_TRUE(f.ArquivosFtp().contains("SEGREDO.TXT"));

    // Whatever a client of its own sends with that account, ACME's folder is
    // outside what the server shows it.
    ftp::FtpClient cliente;
    cliente.Settings().host = "127.0.0.1";
    // The port comes from the window's session, so this separate client talks to the same server.
    cliente.Settings().port = f->sessao->Ajustes().port;
    cliente.Settings().user = test::Vsftpd::CompanyUser("OUTRA");
    cliente.Settings().password = test::Vsftpd::PasswordOf(cliente.Settings().user);
    cliente.Connect();
    // Either outcome is accepted for the command itself: the server may refuse it, or take it and
    // stay at the root, as happens with ".." in a chroot. What must hold after each attempt is
    // that the current folder is still "/".
    for (const char* pasta : {"/ACME", "../ACME", "../../ACME", ".."}) {
        try {
            cliente.ChangeDir(pasta);
        } catch (const ftp::FtpError&) {
        }
        EXPECT_EQ(cliente.RetrieveCurrentDir(), "/") << pasta;
    }
    test::TempDir local{"zev-contas-outra"};
    for (const char* arquivo : {"/ACME/SO-DA-ACME.TXT", "../ACME/SO-DA-ACME.TXT"}) {
        EXPECT_THROW(cliente.Get(arquivo, (local.path() / "copia").string()), ftp::FtpError)
            << arquivo;
        // The local copy is examined as well as the error, so a transfer that delivered the
        // content and then failed would still be caught.
        EXPECT_NE(ReadAll(local.path() / "copia"), "da acme\n") << arquivo;
    }
    cliente.Disconnect();
}

// The counterpart of the chrooted case: here the label and the company root both carry the company
// name, and the log must show the change of directory. The listings are the same, since both
// routes end in the same folder.
TEST(ContasEmpresa, SharedAccountWithoutPastaEmpresaStillEntersTheCompanyFolder) {
    if (const std::string porque = SemVsftpd(); !porque.empty())
        GTEST_SKIP() << porque;
    OpcoesPrincipal o;
    o.vsftpd = true;
    FixturePrincipal f(o);
    ASSERT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
    EXPECT_EQ(f->FRaizEmpresa, "FTP:\\\\ACME");
    EXPECT_NE(f.LogServidor().find("\"CWD ACME\""), std::string::npos) << f.LogServidor();
    EXPECT_EQ(f.Diretorios(), QStringList{"DOCS"});
    EXPECT_EQ(Ordenada(f.ArquivosFtp()), (QStringList{"LEIAME.TXT", "NOTAS.CSV"}));
}

TEST(ContasEmpresa, SharedAccountRefusedTheCompanyFolderStillEndsTheRun) {
    if (const std::string porque = SemVsftpd(); !porque.empty())
        GTEST_SKIP() << porque;
    OpcoesPrincipal o;
    o.vsftpd = true;
    o.semPastaEmpresa = true;
    FixturePrincipal f(o);
    // The window closes by itself, so the test waits for it to disappear before counting the
    // messages. Exactly one is expected, and no company file may be left behind.
    EXPECT_TRUE(f.EsperaAte([&] { return !f->isVisible(); }));
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_EQ(Caixas::Mostradas()[0].texto, "Empresa não encontrada no servidor ftp.");
    EXPECT_FALSE(fs::exists(f.ArquivoEmpresa()));
    EXPECT_TRUE(f->Encerrado());
}

// A server that lists "." and ".." everywhere: the company root still offers no
// way up, a subfolder does.
TEST(ContasEmpresa, HomeInTheCompanyFolderIsTheCompanyRoot) {
    OpcoesPrincipal o = ContaDaEmpresa("ACME", false);
    o.servidor.listDots = true;
    // Needed for the check that no CWD was sent: the absence of a command means something only if
    // the server logs them all.
    o.servidor.logEveryCommand = true;
    FixturePrincipal f(o);
    ASSERT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\");
    // Has to come before the double click below, which enters a subfolder and so changes
    // directory.
    EXPECT_EQ(f.Servidor().Log().find("CWD"), std::string::npos) << f.Servidor().Log();
    // An exact comparison, so it also proves that the "." and ".." sent by the server were dropped
    // at the company root.
    EXPECT_EQ(f.Diretorios(), QStringList{"DOCS"});
    const auto docs = f->FtpDiretorio->findItems(QStringLiteral("DOCS"), Qt::MatchExactly);
    ASSERT_EQ(docs.size(), 1);
    f->FtpDiretorio->setCurrentItem(docs.front());
    // The handler is called directly and works on the current item, which is why DOCS is made
    // current first.
    f->FtpDiretorioDblClick();
    ASSERT_TRUE(f.EsperaOcioso());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\DOCS");
    EXPECT_TRUE(f.Diretorios().contains(".."));
    EXPECT_EQ(f.ArquivosFtp(), QStringList{"MANUAL.PDF"});
}

} // namespace
} // namespace zev::test
