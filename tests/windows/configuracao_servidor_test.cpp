// The settings file against a real server: an account written with backslashes
// (a Windows domain user, a password with "\" and quotes) reaches the server
// exactly as typed, through the program's own start-up and connection.

#include "AjudaDialogo.h"
#include "BotaoComando.h"
#include "Caixas.h"
#include "Configuracao.h"
#include "EmpresaArquivo.h"
#include "FakePlataforma.h"
#include "FixturePrincipal.h"
#include "PyFtpServer.h"
#include "SenhaHash.h"
#include "SessaoFtp.h"
#include "TempDir.h"
#include "UntPrincipal.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zev::test {
namespace {

// Runs the same account through each spelling in turn: the text is written to a settings file,
// loaded by Configuracao::Carrega, used by a real main window to log in, and then compared with
// what the server received. Each round has its own server, folders and window, so nothing from one
// spelling can satisfy the checks of the other.
TEST(ConfiguracaoServidor, BackslashesAndQuotesInTheAccountReachTheServerAsTyped) {
    const std::string usuario = "DOMINIO\\ftp-acme";
    const std::string senha = "pa\\ss\"x\\";
    struct Forma {
        const char* nome;
        std::string linhas; // Usuario and SenhaFtp of the first profile
    };
    const Forma formas[] = {
        {"unquoted", "Usuario=DOMINIO\\ftp-acme\nSenhaFtp=pa\\ss\"x\\\n"},
        {"quoted", "Usuario=\"DOMINIO\\ftp-acme\"\nSenhaFtp=\"pa\\ss\"x\\\"\n"},
    };
    for (const Forma& forma : formas) {
        SCOPED_TRACE(forma.nome);
        Caixas::Limpa();
        TempDir raizFtp("zev-ini-ftp");
        raizFtp.WriteFile("ACME/LEIAME.TXT", "leia-me\n");
        PyFtpOptions opcoes;
        // The second account is valid too, and the other two profiles name it, so being logged in
        // is not enough by itself: the user name has to be checked as well.
        opcoes.users = {{usuario, senha, ""}, {"outro", "outra", ""}};
        PyFtpServer servidor(raizFtp.path(), opcoes);

        FakePlataforma plataforma;
        plataforma.DefineNomeComputador(std::string("ESTACAO01"));
        EmpresaArquivo(plataforma.RaizUnidade()).CriaPasta();
        EmpresaArquivo(plataforma.RaizUnidade()).Grava("ACME");

        TempDir pasta("zev-ini");
        // Built only after the server exists, because the port comes from it. SenhaFtp under
        // [Geral] differs from the profile's, so a login using it would be refused.
        const std::string texto =
            "[Geral]\nPrefixoMaquina=ZEV\nSenhaFtp=geral\nSenhaInterna=" +
            SenhaHash::Gera("INTERNA", 1000) +
            "\nPrefixoSenha=ABC\nTempoOcioso=10\n[Perfil0]\nHost=" + PyFtpServer::host() +
            "\nPorta=" + std::to_string(servidor.port()) + "\n" + forma.linhas +
            "[Perfil1]\nUsuario=outro\n[Perfil2]\nHost=" + PyFtpServer::host() +
            "\nUsuario=outro\n";
        const Configuracao config = Configuracao::Carrega(
            QString::fromStdString(pasta.WriteFile("ftpzev.ini", texto).string()));

        AmbientePrincipal ambiente;
        ambiente.plataforma = &plataforma;
        ambiente.config = &config;
        // Scheduled before the window is constructed, since the login has already run when the
        // constructor returns.
        auto login = AgendaLogin(0, 1, QStringLiteral("ABCACME"));
        TFrmPrincipal janela(ambiente);
        ASSERT_TRUE(login->executada);
        ASSERT_FALSE(janela.Encerrado());
        janela.show();
        QApplication::setActiveWindow(&janela);
        janela.activateWindow();
        ASSERT_TRUE(FixturePrincipal::EsperaAte([&] { return janela.FAtivado; }));
        ASSERT_TRUE(FixturePrincipal::EsperaAte(
            [&] { return !janela.sessao->Ocupada() && !janela.PnlAguarde->isVisible(); }));

        // What arrived: the user name whole, and a password the server took
        // (pyftpdlib compares it exactly; a mangled one is refused).
        const auto recebidas = servidor.Received();
        EXPECT_NE(std::find(recebidas.begin(), recebidas.end(), "USER " + usuario), recebidas.end())
            << servidor.Log();
        // The USER command shows only that the name arrived; this line shows that the password was
        // accepted with it.
        EXPECT_NE(servidor.Log().find("USER '" + usuario + "' logged in"), std::string::npos)
            << servidor.Log();
        EXPECT_EQ(janela.BtnConectar->Tag, 1) << "connected";
        EXPECT_EQ(janela.LblFtp->text(), QStringLiteral("FTP:\\\\ACME"));

        // Lets the session go idle before the window, the settings and the server are destroyed at
        // the end of the round.
        janela.close();
        FixturePrincipal::EsperaAte([&] { return !janela.sessao->Ocupada(); }, 15000);
    }
}

} // namespace
} // namespace zev::test
