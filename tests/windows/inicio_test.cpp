// The start-up end to end with the real dialogs: installation identity, the
// company file, the company-name dialog, the login and the chosen profile.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixtureInicio.h"
#include "FtpClient.h"
#include "SessaoFtp.h"
#include "UntLogin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace zev::test {
namespace {

using Inicio = FixtureInicio;

// The company list as the login dialog shows it.
struct ListaEmpresas {
    QStringList itens;
    // A combo box without a selection reports -1, so -2 still here means the dialog's list was
    // never noted.
    int selecionada = -2;
    bool habilitada = false;
};

// Logs in as given, noting the company list the dialog showed.
std::shared_ptr<Agenda> AgendaLoginVendo(ListaEmpresas& vista, int servidor, int empresa,
                                         const QString& senha) {
    // The lambda keeps a reference to vista, which must therefore outlive the dialog; the tests
    // declare it before calling Cria. The returned handle belongs to this noting step, and the one
    // from the inner AgendaLogin is dropped.
    return QuandoAparecer<TFrmLogin>([&vista, servidor, empresa, senha](TFrmLogin* d) {
        for (int i = 0; i < d->ComboEmp->count(); ++i)
            vista.itens << d->ComboEmp->itemText(i);
        // The list's state is read before the login is scheduled, so it is what the dialog offered
        // and not what the login chose.
        vista.selecionada = d->ComboEmp->currentIndex();
        vista.habilitada = d->ComboEmp->isEnabled();
        AgendaLogin(servidor, empresa, senha);
    });
}

struct CasoMaquina {
    // Empty when the platform can give no computer name; FMaquina then becomes "INDEFINIDO".
    std::optional<std::string> nome;
    const char* prefixo;
    const char* maquina; // FMaquina afterwards
    // Decides which login the test makes and which company list it expects.
    bool daFirma;
};

// Inicio is already a test fixture, so only WithParamInterface is added; TestWithParam would bring
// in a second ::testing::Test base.
class InicioMaquina : public Inicio, public ::testing::WithParamInterface<CasoMaquina> {};

TEST_P(InicioMaquina, FirstThreeCharactersOfTheUpperCasedNameDecide) {
    const CasoMaquina& caso = GetParam();
    // Name, prefix and company file must all be in place before Cria, which runs the whole
    // start-up.
    plataforma.DefineNomeComputador(caso.nome);
    config.prefixoMaquina = QString::fromLatin1(caso.prefixo);
    // Written for the firm's machines too: their list must leave ACME out although the file names
    // it.
    GravaArquivoEmpresa("ACME\r\n");
    ListaEmpresas vista;
    // The firm's machine offers a single, disabled entry and takes the internal password.
    // Elsewhere entry 1 is ACME, whose password is the prefix "ABC" followed by the company code.
    auto login = caso.daFirma ? AgendaLoginVendo(vista, 0, -1, QString::fromLatin1(kSenhaInterna))
                              : AgendaLoginVendo(vista, 0, 1, QStringLiteral("ABCACME"));
    auto& j = Cria();
    ASSERT_FALSE(j.Encerrado());
    EXPECT_EQ(j.FMaquina, QString::fromLatin1(caso.maquina));
    if (caso.daFirma) {
        EXPECT_EQ(vista.itens, QStringList{QStringLiteral("ZEV SISTEMAS")});
        EXPECT_FALSE(vista.habilitada);
        EXPECT_TRUE(j.FModoInterno);
    } else {
        EXPECT_EQ(vista.itens,
                  (QStringList{QStringLiteral("ZEV SISTEMAS"), QStringLiteral("ACME")}));
        EXPECT_FALSE(j.FModoInterno);
    }
}

// The name is trimmed and upper-cased but the prefix is compared as configured: "zevmaq01" gives
// "ZEV" and matches, while "zev" becomes "ZEV" and fails against a prefix of "zev". A
// two-character name is refused even when the prefix is the same two characters. A missing name
// takes part as "INDEFINIDO", so the prefix "IND" matches it.
INSTANTIATE_TEST_SUITE_P(
    Casos, InicioMaquina,
    ::testing::Values(CasoMaquina{std::string("zevmaq01"), "ZEV", "ZEVMAQ01", true},
                      CasoMaquina{std::string("  ZEVX  "), "ZEV", "ZEVX", true},
                      CasoMaquina{std::string("ZE"), "ZEV", "ZE", false},
                      CasoMaquina{std::string("ZE"), "ZE", "ZE", false},
                      CasoMaquina{std::string("ACME01"), "ZEV", "ACME01", false},
                      CasoMaquina{std::string("zev"), "zev", "ZEV", false},
                      CasoMaquina{std::nullopt, "IND", "INDEFINIDO", true},
                      CasoMaquina{std::nullopt, "ZEV", "INDEFINIDO", false}));

TEST_F(Inicio, FirmsMachineNeitherReadsNorWritesTheCompanyFile) {
    plataforma.DefineNomeComputador(std::string("ZEVSERVIDOR"));
    // Scheduled although the dialog must not appear: executada staying false is the proof that the
    // company was never asked for.
    auto empresa = AgendaEmpresa(QStringLiteral("ACME"));
    auto login = AgendaLogin(0, -1, QString::fromLatin1(kSenhaInterna));
    auto& j = Cria();
    EXPECT_FALSE(empresa->executada);
    EXPECT_TRUE(login->executada);
    ASSERT_FALSE(j.Encerrado());
    EXPECT_FALSE(std::filesystem::exists(PastaEmpresa()));
    EXPECT_EQ(j.FEmpresa, QStringLiteral("ZEV SISTEMAS"));
    EXPECT_TRUE(j.FModoInterno);
    EXPECT_EQ(j.FServidor, 0);
}

TEST_F(Inicio, CompanyFileGivesTheFirstNonBlankLineUpperCasedAndTrimmed) {
    // The blank first line is skipped, "  acme " becomes "ACME" and OTHER is ignored.
    const std::string bytes = "\r\n  acme \r\nOTHER\r\n";
    GravaArquivoEmpresa(bytes);
    ListaEmpresas vista;
    // A name that is not in the file, so an answer taken from the dialog could not pass for the
    // one read.
    auto empresa = AgendaEmpresa(QStringLiteral("XPTO"));
    auto login = AgendaLoginVendo(vista, -1, -1, QStringLiteral("ABCACME"));
    auto& j = Cria();
    EXPECT_FALSE(empresa->executada);
    ASSERT_FALSE(j.Encerrado());
    EXPECT_EQ(vista.itens, (QStringList{QStringLiteral("ZEV SISTEMAS"), QStringLiteral("ACME")}));
    EXPECT_EQ(vista.selecionada, 1);
    EXPECT_TRUE(vista.habilitada);
    EXPECT_EQ(j.FEmpresa, QStringLiteral("ACME"));
    EXPECT_EQ(j.FRaizEmpresa, QStringLiteral("FTP:\\\\ACME"));
    EXPECT_FALSE(j.FModoInterno);
    EXPECT_EQ(LeArquivoEmpresa(), bytes) << "a file that was read is never rewritten";
}

// Only the first non-blank line is judged: in the case with "." above ACME, the "." is refused and
// the valid line below it is not tried, so the dialog must appear.
TEST_F(Inicio, CompanyFileWhoseCodeIsNotOneFolderNameCountsAsNoFile) {
    // The code is sent in the change of directory after the login: any of these
    // would lead out of the company's folder, and a file without a code would
    // offer an empty company whose password is the prefix alone.
    for (const char* bytes : {"", "\r\n\r\n   \r\n", "\x1A", "ACME/..\r\n", "..\r\n", "/\r\n",
                              "\r\n  .  \r\nACME\r\n", "..\\OUTRA\r\n", "AC\tME\r\n"}) {
        SCOPED_TRACE(bytes);
        Caixas::Limpa();
        GravaArquivoEmpresa(bytes);
        auto empresa = AgendaEmpresa(QStringLiteral("acme"));
        ListaEmpresas vista;
        auto login = AgendaLoginVendo(vista, 0, 1, QStringLiteral("ABCACME"));
        auto& j = Cria();
        EXPECT_TRUE(empresa->executada) << "the dialog asks again";
        ASSERT_FALSE(j.Encerrado());
        EXPECT_EQ(vista.itens,
                  (QStringList{QStringLiteral("ZEV SISTEMAS"), QStringLiteral("ACME")}));
        EXPECT_EQ(j.FEmpresa, QStringLiteral("ACME"));
        EXPECT_EQ(j.FRaizEmpresa, QStringLiteral("FTP:\\\\ACME"));
        // A refused file is replaced by the answer, unlike a file that was read, which keeps its
        // bytes.
        EXPECT_EQ(LeArquivoEmpresa(), std::string("ACME\r\n"));
        // The window of this round is destroyed before the next file is written and a new start-up
        // runs.
        janela.reset();
    }
}

TEST_F(Inicio, FirstRunCreatesTheFolderAndWritesSixBytes) {
    ASSERT_FALSE(std::filesystem::exists(PastaEmpresa()));
    auto empresa = AgendaEmpresa(QStringLiteral("acme"));
    auto login = AgendaLogin(0, 1, QStringLiteral("ABCACME"));
    auto& j = Cria();
    EXPECT_TRUE(empresa->executada);
    ASSERT_FALSE(j.Encerrado());
    // Four letters plus CR and LF make the six bytes; the typed "acme" is stored upper-cased.
    EXPECT_EQ(LeArquivoEmpresa(), std::string("ACME\r\n"));
    EXPECT_EQ(j.FEmpresa, QStringLiteral("ACME"));
    EXPECT_EQ(j.FRaizEmpresa, QStringLiteral("FTP:\\\\ACME"));
}

TEST_F(Inicio, ExistingFolderWithoutFileIsUsed) {
    std::filesystem::create_directories(PastaEmpresa());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the start-up runs.
    std::ofstream(PastaEmpresa() / "OUTRO.TXT") << "fica";
    auto empresa = AgendaEmpresa(QStringLiteral("ACME"));
    auto login = AgendaLogin(0, 1, QStringLiteral("ABCACME"));
    auto& j = Cria();
    EXPECT_TRUE(empresa->executada);
    ASSERT_FALSE(j.Encerrado());
    EXPECT_EQ(LeArquivoEmpresa(), std::string("ACME\r\n"));
    EXPECT_TRUE(std::filesystem::exists(PastaEmpresa() / "OUTRO.TXT"));
}

TEST_F(Inicio, CancelledCompanyDialogEndsWithoutCreatingAnything) {
    auto empresa = AgendaEmpresa(QString()); // SAIR
    // Scheduled only to show, through executada, that the start-up ends before the login dialog.
    auto login = AgendaLogin(0, 1, QStringLiteral("ABCACME"));
    auto& j = Cria();
    EXPECT_TRUE(empresa->executada);
    EXPECT_FALSE(login->executada);
    EXPECT_TRUE(j.Encerrado());
    EXPECT_FALSE(j.isVisible());
    EXPECT_FALSE(std::filesystem::exists(PastaEmpresa()));
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

TEST_F(Inicio, FolderThatCannotBeCreatedShowsItsPathAndEnds) {
    // A plain file where the folder should be: the folder cannot be made, even
    // for a user the permissions would not stop.
    std::ofstream(PastaEmpresa()) << "nao sou pasta";
    auto empresa = AgendaEmpresa(QStringLiteral("ACME"));
    auto login = AgendaLogin(0, 1, QStringLiteral("ABCACME"));
    auto& j = Cria();
    EXPECT_TRUE(empresa->executada);
    // A company name was given, but without a place to store it the start-up does not go on to the
    // login.
    EXPECT_FALSE(login->executada);
    EXPECT_TRUE(j.Encerrado());
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    const CaixaMostrada& caixa = Caixas::Mostradas()[0];
    EXPECT_EQ(caixa.titulo, QStringLiteral("ZEV SISTEMAS"));
    EXPECT_EQ(caixa.icone, IconeCaixa::Erro);
    // The message and the path are separated by a lone carriage return. The folder name is
    // appended straight to the drive root, whose text must therefore end in its own separator.
    EXPECT_EQ(caixa.texto, QStringLiteral("NÃO FOI POSSÍVEL CRIAR O DIRETÓRIO\r") +
                               QString::fromStdString(plataforma.RaizUnidade()) +
                               QStringLiteral("ZEVDADOS"));
    // The file standing in the way must be left as it was, not replaced by a folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(PastaEmpresa()));
}

TEST_F(Inicio, ThreeWrongPasswordsEndTheRun) {
    GravaArquivoEmpresa("ACME\r\n");
    auto login = QuandoAparecer<TFrmLogin>([](TFrmLogin* d) {
        // The visibility check stops the attempts once the dialog has closed, so an early close
        // would show as fewer than three boxes below.
        for (int i = 0; i < 3 && d->isVisible(); ++i) {
            d->EdtSenha->setText(QStringLiteral("ERRADA%1").arg(i));
            d->BtnLoginClick();
        }
    });
    auto& j = Cria();
    EXPECT_TRUE(login->executada);
    EXPECT_TRUE(j.Encerrado());
    EXPECT_FALSE(j.FLoginOk);
    // Comparing the whole list checks the number of boxes as well as their text: one for each
    // wrong password and none for the end of the run.
    EXPECT_EQ(TextosMostrados(), std::vector<QString>(3, QStringLiteral("Senha inválida.")));
}

TEST_F(Inicio, LoginLeftBySairEndsTheRun) {
    GravaArquivoEmpresa("ACME\r\n");
    auto login = AgendaLoginSair();
    auto& j = Cria();
    EXPECT_TRUE(login->executada);
    EXPECT_TRUE(j.Encerrado());
    // Leaving by SAIR is the user's choice and ends the run silently, unlike wrong passwords.
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

struct CasoPerfil {
    int servidor;
    const char* legenda;
    QColor cor;
    // The same login entry gives "ZEVDADO" on the third profile and "ZEV SISTEMAS" on the other
    // two.
    const char* empresa;  // FEmpresa afterwards
    const char* senhaFtp; // the second profile has an account of its own
};

class InicioPerfil : public Inicio, public ::testing::WithParamInterface<CasoPerfil> {};

TEST_P(InicioPerfil, ProfileSetsTheLabelAndTheFtpClient) {
    const CasoPerfil& caso = GetParam();
    GravaArquivoEmpresa("ACME\r\n");
    config.perfis[caso.servidor].tls = ftp::TlsMode::WhenOffered;
    // Set in every case, though only the second profile may use it: cases 0 and 2 still expect
    // "senha-ftp", so a password taken from the wrong profile shows up.
    config.perfis[1].senhaFtp = QStringLiteral("senha-web");
    // Entry 0 is the firm itself. Full-rights mode comes here from that entry and the internal
    // password, not from the machine's name.
    auto login = AgendaLogin(caso.servidor, 0, QString::fromLatin1(kSenhaInterna));
    auto& j = Cria();
    ASSERT_FALSE(j.Encerrado());
    EXPECT_EQ(j.FServidor, caso.servidor);
    EXPECT_EQ(j.LblServidor->text(), QString::fromLatin1(caso.legenda));
    // The colour is read from the palette's WindowText role, the one a QLabel draws its text with.
    EXPECT_EQ(j.LblServidor->palette().color(QPalette::WindowText), caso.cor);
    EXPECT_EQ(j.FEmpresa, QString::fromLatin1(caso.empresa));
    EXPECT_TRUE(j.FModoInterno);
    const PerfilServidor& p = config.perfis[caso.servidor];
    const ftp::ClientSettings& s = j.sessao->Ajustes();
    EXPECT_EQ(s.host, p.host.toStdString());
    EXPECT_EQ(s.port, p.porta);
    EXPECT_EQ(s.user, p.usuario.toStdString());
    // Compared with the text written in the case and not with the profile, so the expected
    // password of each profile is spelled out.
    EXPECT_EQ(s.password, caso.senhaFtp);
    EXPECT_EQ(s.tls, ftp::TlsMode::WhenOffered);
    EXPECT_EQ(s.idleTimeoutSeconds, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Perfis, InicioPerfil,
    ::testing::Values(CasoPerfil{0, "SERVIDOR ZEV", QColor(0, 0, 255), "ZEV SISTEMAS", "senha-ftp"},
                      CasoPerfil{1, "SERVIDOR WEB", QColor(0, 128, 0), "ZEV SISTEMAS", "senha-web"},
                      CasoPerfil{2, "SERVIDOR JXT", QColor(255, 0, 0), "ZEVDADO", "senha-ftp"}));

TEST_F(Inicio, CustomerLoginOnTheFirstProfile) {
    GravaArquivoEmpresa("ACME\r\n");
    // Typed in lower case on purpose: the login must accept it just like "ABCACME".
    auto login = AgendaLogin(0, 1, QStringLiteral("abcacme"));
    auto& j = Cria();
    ASSERT_FALSE(j.Encerrado());
    EXPECT_EQ(j.FEmpresa, QStringLiteral("ACME"));
    EXPECT_FALSE(j.FModoInterno);
    EXPECT_EQ(j.FServidor, 0);
    EXPECT_EQ(j.LblServidor->text(), QStringLiteral("SERVIDOR ZEV"));
    EXPECT_EQ(j.sessao->Ajustes().user, "clientes");
    EXPECT_FALSE(j.isVisible()) << "the start-up never shows the window itself";
    // The start-up ends before any activation, so the first one, which connects, is still to come.
    EXPECT_FALSE(j.FAtivado);
}

} // namespace
} // namespace zev::test
