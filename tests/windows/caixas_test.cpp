// The box service, the window conventions and the settings file.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "Configuracao.h"
#include "TempDir.h"
#include "Unitfunc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace zev::test {
namespace {

// Real boxes for one test; the test answers them itself.
class CaixasReais {
public:
    // Test mode comes back in the destructor, so it is restored even when an ASSERT leaves the
    // test early. It is set to true, not to its earlier value, so this class expects to start from
    // test mode.
    CaixasReais() { Caixas::ModoTeste(false); }
    ~CaixasReais() { Caixas::ModoTeste(true); }
};

// One kind of box and the answer that Enter must give on it. `padraoNao` makes No the default of a
// Yes/No box; the box with only OK answers Ok.
struct CasoEnter {
    BotoesCaixa botoes;
    bool padraoNao;
    RespostaCaixa esperada;
};

class CaixasEnter : public ::testing::TestWithParam<CasoEnter> {};

TEST_P(CaixasEnter, EnterGivesTheRealBoxsDefaultButton) {
    const CasoEnter& c = GetParam();
    // The first call below needs an empty queue, because it checks what an unanswered box gives.
    // The second queues Enter explicitly, and both must agree: a Yes/No box with No as default
    // gives Nao twice.
    Caixas::Limpa();
    EXPECT_EQ(Caixas::Mensagem(nullptr, QStringLiteral("T"), QStringLiteral("x"),
                               IconeCaixa::Pergunta, c.botoes, c.padraoNao),
              c.esperada);
    Caixas::ProximaResposta(RespostaCaixa::Enter);
    EXPECT_EQ(Caixas::Mensagem(nullptr, QStringLiteral("T"), QStringLiteral("x"),
                               IconeCaixa::Pergunta, c.botoes, c.padraoNao),
              c.esperada);
}

INSTANTIATE_TEST_SUITE_P(Casos, CaixasEnter,
                         ::testing::Values(CasoEnter{BotoesCaixa::SimNao, true, RespostaCaixa::Nao},
                                           CasoEnter{BotoesCaixa::SimNao, false,
                                                     RespostaCaixa::Sim},
                                           CasoEnter{BotoesCaixa::Ok, false, RespostaCaixa::Ok}));

TEST(Caixas, TestModeRecordsEveryBoxAndAnswersFromTheQueues) {
    Caixas::Limpa();
    // Sim is queued for a box whose default is No, so getting Sim back proves that the answer came
    // from the queue and not from the default.
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaEntrada(QStringLiteral("NOVO"));
    Caixas::ProximoArquivo(QStringLiteral("/tmp/x.txt"));
    EXPECT_EQ(Caixas::Mensagem(nullptr, QStringLiteral("APAGAR"), QStringLiteral("Apagar?"),
                               IconeCaixa::Pergunta, BotoesCaixa::SimNao, true),
              RespostaCaixa::Sim);
    EXPECT_EQ(Caixas::Entrada(nullptr, QStringLiteral("RENOMEAR"), QStringLiteral("Nome:")),
              QStringLiteral("NOVO"));
    EXPECT_EQ(Caixas::SalvarArquivo(nullptr, QStringLiteral("x.txt")),
              std::optional<QString>(QStringLiteral("/tmp/x.txt")));
    // Nothing queued: Cancel for the input and the save dialog.
    EXPECT_EQ(Caixas::Entrada(nullptr, QStringLiteral("R"), QStringLiteral("N")), QString());
    // A cancelled save dialog gives nullopt, while the cancelled input box above gives an empty
    // text, which a caller cannot tell from an empty entry.
    EXPECT_EQ(Caixas::SalvarArquivo(nullptr, QStringLiteral("y")), std::nullopt);
    MsgErro(QStringLiteral("Informe a senha."));
    ErroPadrao(QStringLiteral("falhou"));

    const auto& m = Caixas::Mostradas();
    // Three answered boxes, two cancelled ones and the two error helpers make seven. The indexes
    // follow the order of the calls, so 5 is MsgErro and 6 is ErroPadrao.
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[0].tipo, CaixaMostrada::Tipo::Mensagem);
    EXPECT_EQ(m[0].titulo, QStringLiteral("APAGAR"));
    EXPECT_TRUE(m[0].padraoNao);
    EXPECT_EQ(m[1].tipo, CaixaMostrada::Tipo::Entrada);
    EXPECT_EQ(m[1].texto, QStringLiteral("Nome:"));
    EXPECT_EQ(m[2].tipo, CaixaMostrada::Tipo::SalvarArquivo);
    // For the save dialog the recorded text is the suggested file name, not the path that was
    // answered.
    EXPECT_EQ(m[2].texto, QStringLiteral("x.txt"));
    EXPECT_EQ(m[5].titulo, QStringLiteral("ZEV SISTEMAS"));
    EXPECT_EQ(m[5].icone, IconeCaixa::Erro);
    EXPECT_EQ(m[5].botoes, BotoesCaixa::Ok);
    EXPECT_EQ(m[6].titulo, QStringLiteral("ZEV SISTEMAS - FTP"));
    Caixas::Limpa();
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

TEST(Caixas, RealConfirmationBoxReadsSimNaoWithNoAsDefault) {
    CaixasReais reais;
    QString sim, nao;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    bool padraoNao = false;
    QString texto;
    // Scheduled before the box opens, because Mensagem does not return until the box is answered.
    // The captures by reference hold because these locals outlive that call.
    auto agenda = QuandoAparecer<QMessageBox>([&](QMessageBox* box) {
        texto = box->text();
        sim = box->button(QMessageBox::Yes)->text();
        nao = box->button(QMessageBox::No)->text();
        icone = box->icon();
        padraoNao = box->defaultButton() == box->button(QMessageBox::No);
        // Return presses the default button, so the answer Nao below shows that `padraoNao`
        // reached the real box as well as its look.
        QTest::keyClick(box, Qt::Key_Return);
    });
    const auto r =
        Caixas::Mensagem(nullptr, QStringLiteral("CONCLUÍDO"), QStringLiteral("Fim\rda linha"),
                         IconeCaixa::Exclamacao, BotoesCaixa::SimNao, true);
    // The values compared below are filled in only by the handler, so the test stops here if it
    // did not run.
    ASSERT_TRUE(agenda->executada);
    EXPECT_EQ(r, RespostaCaixa::Nao);
    // The ampersand marks the shortcut letter and is not part of the visible word, so it is taken
    // out before comparing.
    EXPECT_EQ(sim.remove(QLatin1Char('&')), QStringLiteral("Sim"));
    EXPECT_EQ(nao.remove(QLatin1Char('&')), QStringLiteral("Não"));
    EXPECT_EQ(icone, QMessageBox::Warning);
    EXPECT_TRUE(padraoNao);
    EXPECT_EQ(texto, QStringLiteral("Fim\nda linha")) << "CR breaks the line on screen";
}

TEST(Caixas, RealInputBoxCancelGivesEmptyText) {
    CaixasReais reais;
    QString ok, cancelar;
    auto agenda = QuandoAparecer<QDialog>([&](QDialog* d) {
        // The first button found goes into `ok` and a later one into `cancelar`, whatever they
        // say. The order of the buttons is not fixed here, so the checks below accept either
        // arrangement.
        for (auto* b : d->findChildren<QPushButton*>())
            (ok.isEmpty() ? ok : cancelar) = b->text();
        if (auto* campo = d->findChild<QLineEdit*>())
            QTest::keyClicks(campo, QStringLiteral("abc"));
        // The text typed just before makes this a real check: Cancel must drop "abc" and not
        // return it.
        d->reject();
    });
    EXPECT_EQ(Caixas::Entrada(nullptr, QStringLiteral("T"), QStringLiteral("Nome:")), QString());
    ASSERT_TRUE(agenda->executada);
    EXPECT_TRUE(QStringList({ok, cancelar}).contains(QStringLiteral("Cancelar")));
    EXPECT_TRUE(QStringList({ok, cancelar}).contains(QStringLiteral("OK")));
}

TEST(Caixas, RealPasswordBoxNeverShowsWhatIsTyped) {
    CaixasReais reais;
    // The first round accepts with Return and the second cancels; echo mode, title and label are
    // checked in both.
    for (const bool aceita : {true, false}) {
        QLineEdit::EchoMode eco = QLineEdit::Normal;
        QString titulo, rotulo, mostrado;
        auto agenda = QuandoAparecer<QInputDialog>([&](QInputDialog* d) {
            titulo = d->windowTitle();
            rotulo = d->labelText();
            auto* campo = d->findChild<QLineEdit*>();
            ASSERT_NE(campo, nullptr);
            eco = campo->echoMode();
            QTest::keyClicks(campo, QStringLiteral("Se\\gredo"));
            // displayText gives the characters as painted, where text() would give the password
            // itself. The eight characters typed, the backslash being one of them, must show as
            // eight asterisks.
            mostrado = campo->displayText();
            if (aceita)
                QTest::keyClick(campo, Qt::Key_Return);
            else
                d->reject();
        });
        const auto r =
            Caixas::Senha(nullptr, QStringLiteral("SENHA"), QStringLiteral("Informe a senha"));
        ASSERT_TRUE(agenda->executada);
        EXPECT_EQ(eco, QLineEdit::Password);
        // A "*" for each character, as the login's password field shows.
        EXPECT_EQ(mostrado, QStringLiteral("********"));
        EXPECT_EQ(titulo, QStringLiteral("SENHA"));
        EXPECT_EQ(rotulo, QStringLiteral("Informe a senha"));
        // The backslash must come back as typed. Cancel gives nullopt although the field already
        // held the whole password.
        if (aceita)
            EXPECT_EQ(r, std::optional<QString>(QStringLiteral("Se\\gredo")));
        else
            EXPECT_EQ(r, std::nullopt) << "Cancel";
    }
}

TEST(Caixas, TestModeAnswersThePasswordBoxFromItsOwnQueue) {
    Caixas::Limpa();
    // Queued first but meant for the input box: the four password calls below must leave it alone,
    // and Entrada still finds it at the end.
    Caixas::ProximaEntrada(QStringLiteral("NOME"));
    // An empty password that was confirmed and a cancelled box are different answers: the first
    // comes back as an empty QString, the second as nullopt.
    Caixas::ProximaSenha(QString());
    Caixas::ProximaSenha(std::nullopt);
    Caixas::ProximaSenha(QStringLiteral("S"));
    EXPECT_EQ(Caixas::Senha(nullptr, QStringLiteral("T"), QStringLiteral("R")), QString());
    EXPECT_EQ(Caixas::Senha(nullptr, QStringLiteral("T"), QStringLiteral("R")), std::nullopt);
    EXPECT_EQ(Caixas::Senha(nullptr, QStringLiteral("T"), QStringLiteral("R")),
              std::optional<QString>(QStringLiteral("S")));
    // Nothing queued: Cancel.
    EXPECT_EQ(Caixas::Senha(nullptr, QStringLiteral("T"), QStringLiteral("R")), std::nullopt);
    EXPECT_EQ(Caixas::Entrada(nullptr, QStringLiteral("T"), QStringLiteral("R")),
              QStringLiteral("NOME"));
    // Four password boxes, the one without a queued answer included, and one input box.
    ASSERT_EQ(Caixas::Mostradas().size(), 5u);
    EXPECT_EQ(Caixas::Mostradas()[0].tipo, CaixaMostrada::Tipo::Senha);
    EXPECT_EQ(Caixas::Mostradas()[0].titulo, QStringLiteral("T"));
    EXPECT_EQ(Caixas::Mostradas()[0].texto, QStringLiteral("R"));
}

// A window size before AjustaTela, the frame size expected after it, and whether the size must
// then be locked.
struct CasoTela {
    QSize tamanho;
    QSize esperado;
    bool fixo;
};

class AjustaTelaTamanho : public ::testing::TestWithParam<CasoTela> {};

TEST_P(AjustaTelaTamanho, OversizedWindowsAreCutAndCentred) {
    const CasoTela& c = GetParam();
    QDialog d;
    d.resize(c.tamanho);
    AjustaTela(&d);
    EXPECT_EQ(d.frameGeometry().size(), c.esperado);
    // Qt fixes a size by making minimum and maximum equal. An untouched dialog has them far apart,
    // so the comparison tells whether AjustaTela locked it.
    EXPECT_EQ(d.minimumSize() == d.maximumSize(), c.fixo);
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    // The centre of a rectangle is rounded to whole pixels, so a pixel or so of difference on each
    // axis is allowed.
    EXPECT_LE((d.frameGeometry().center() - tela.center()).manhattanLength(), 2);
}

// 400x300 fits and stays resizable. 1200x800 is cut on both sides to 1025x726, while 800x750 keeps
// its width and loses only height. 1001x700 shows that the width can also grow: it becomes 1025
// with the height unchanged. Each size that was altered is locked too.
INSTANTIATE_TEST_SUITE_P(Casos, AjustaTelaTamanho,
                         ::testing::Values(CasoTela{QSize(400, 300), QSize(400, 300), false},
                                           CasoTela{QSize(1200, 800), QSize(1025, 726), true},
                                           CasoTela{QSize(800, 750), QSize(800, 726), true},
                                           CasoTela{QSize(1001, 700), QSize(1025, 700), true}));

TEST(AjustaTela, CentresOnTheMainWindowOnceItIsShown) {
    QMainWindow principal;
    // Leaving the frame aside, this window's centre is at about (349, 289), so the 400x300 dialog
    // should land near (150, 140).
    principal.setGeometry(50, 40, 600, 500);
    principal.show();
    // The dialog is centred on the main window only once that one is shown, so the test waits
    // until it really is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
    QDialog d;
    d.resize(400, 300);
    AjustaTela(&d);
    EXPECT_LE((d.frameGeometry().center() - principal.frameGeometry().center()).manhattanLength(),
              2);
}

// Notes the key presses that reach it.
class Registra : public QLineEdit {
public:
    // Key and modifiers of each F4 press that got past the filter, in order of arrival.
    std::vector<std::pair<int, Qt::KeyboardModifiers>> teclas;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // QTest also sends presses of the modifier keys themselves, such as Alt and Shift, which
        // would spoil the count; only F4 is noted.
        if (e->key() == Qt::Key_F4)
            teclas.emplace_back(e->key(), e->modifiers());
        QLineEdit::keyPressEvent(e);
    }
};

TEST(Convencoes, AltF4IsSwallowedOnlyWithAltAlone) {
    QDialog d;
    auto* campo = new Registra;
    // The dialog owns the field from here on and deletes it. The parent is set before EngoleAltF4,
    // so the field is already a child when the filter goes in.
    campo->setParent(&d);
    EngoleAltF4(&d);
    d.show();
    campo->setFocus();
    // Alt+F4 goes once to the field and once to the dialog itself, since the keys must be
    // swallowed wherever the focus is.
    QTest::keyClick(campo, Qt::Key_F4, Qt::AltModifier);
    QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(campo, Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(campo, Qt::Key_F4);
    // Only the last two clicks may arrive, Alt+Shift+F4 and then plain F4. A third entry would
    // mean that Alt+F4 reached the field.
    ASSERT_EQ(campo->teclas.size(), 2u);
    EXPECT_EQ(campo->teclas[0].second, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(campo->teclas[1].second, Qt::NoModifier);
}

TEST(Convencoes, CloseButtonGoesAndTheWindowStaysOpen) {
    QDialog antes, depois;
    // One dialog is changed before it is shown and the other while it is visible, because the two
    // cases behave differently in Qt.
    DesabilitaFechar(&antes);
    depois.show();
    DesabilitaFechar(&depois);
    for (QDialog* d : {&antes, &depois}) {
        EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(d->windowFlags() & Qt::WindowTitleHint);
    }
    // Changing the window flags of a visible widget hides it in Qt, so DesabilitaFechar has to
    // leave the window shown again.
    EXPECT_TRUE(depois.isVisible());
}

TEST(Convencoes, QtTextsInPortuguese) {
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(pasta + QStringLiteral("/qtbase_pt_BR.qm")))
        GTEST_SKIP() << "qtbase_pt_BR.qm is not installed";
    // Loaded before the button box is built, so that its standard button takes the Portuguese
    // text.
    CarregaTraducoes(*qApp);
    QDialogButtonBox caixa(QDialogButtonBox::Cancel);
    EXPECT_EQ(caixa.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("Cancelar"));
}

// The save dialog speaks Portuguese whatever the system's language: its
// buttons and captions, the type of a folder, and dates with Portuguese
// months, not "Folder" and "18 Dec".
TEST(Convencoes, TheSaveDialogInPortuguese) {
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(pasta + QStringLiteral("/qtbase_pt_BR.qm")))
        GTEST_SKIP() << "qtbase_pt_BR.qm is not installed";
    CarregaTraducoes(*qApp);
    test::TempDir dir("zev-salvar");
    // One folder and one file are enough: the folder supplies the type "Pasta", the file the date
    // and the size looked for below.
    dir.WriteFile("SUBPASTA/x.txt", "x");
    const QDateTime quando(QDate(2026, 12, 18), QTime(6, 38));
    {
        QFile arquivo(QString::fromStdString(dir.WriteFile("LEIA.TXT", "x").string()));
        ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
        // The 1500 bytes overwrite the single one already there. 1500 / 1024 is 1.4648, which the
        // dialog must show as "1,46 KiB", with a decimal comma.
        arquivo.write(QByteArray(1500, 'x'));
        // Without the flush the buffered bytes would be written on closing, after setFileTime, and
        // the modification time would become the current one.
        arquivo.flush();
        ASSERT_TRUE(arquivo.setFileTime(quando, QFileDevice::FileModificationTime));
    }
    const QString raiz = QString::fromStdString(dir.path().string());
    CaixasReais reais;
    QStringList botoes, tipos, datas, tamanhos;
    QString nome;
    auto agenda = QuandoAparecer<QFileDialog>([&](QFileDialog* d) {
        for (auto* b : d->findChildren<QPushButton*>())
            botoes << b->text().remove(QLatin1Char('&'));
        auto* vista = d->findChild<QTreeView*>();
        ASSERT_NE(vista, nullptr);
        QAbstractItemModel* modelo = vista->model();
        // Qt's file model reads the folder in the background, so the rows come in later. If they
        // do not arrive within 5 seconds the loop finds too few of them and the checks on the
        // lists fail.
        QTest::qWaitFor([&] { return modelo->rowCount(vista->rootIndex()) >= 2; }, 5000);
        for (int i = 0; i < modelo->rowCount(vista->rootIndex()); ++i) {
            // In Qt's file model column 1 is the size, 2 the type and 3 the modification date;
            // column 0, the name, is not needed.
            tamanhos << modelo->index(i, 1, vista->rootIndex()).data().toString();
            tipos << modelo->index(i, 2, vista->rootIndex()).data().toString();
            datas << modelo->index(i, 3, vista->rootIndex()).data().toString();
        }
        // "fileNameEdit" is the object name Qt gives the field in its own file dialog. If it is
        // not found, `nome` stays empty and the check on it fails.
        if (auto* campo = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nome = campo->text();
        d->reject();
    });
    EXPECT_EQ(Caixas::SalvarArquivo(nullptr, QStringLiteral("PEDIDO.TXT"), raiz), std::nullopt);
    ASSERT_TRUE(agenda->executada);
    EXPECT_TRUE(botoes.contains(QStringLiteral("Salvar"))) << botoes.join(',').toStdString();
    EXPECT_TRUE(botoes.contains(QStringLiteral("Cancelar"))) << botoes.join(',').toStdString();
    EXPECT_EQ(nome, QStringLiteral("PEDIDO.TXT"));
    EXPECT_TRUE(tipos.contains(QStringLiteral("Pasta"))) << tipos.join(',').toStdString();
    EXPECT_TRUE(datas.contains(QStringLiteral("18/12/2026 06:38")))
        << datas.join(',').toStdString();
    EXPECT_TRUE(tamanhos.contains(QStringLiteral("1,46 KiB"))) << tamanhos.join(',').toStdString();
}

// --- settings ---------------------------------------------------------------

class Config : public ::testing::Test {
protected:
    QString Grava(const std::string& texto) {
        // The name is the same each time, so a later call in the same test replaces the earlier
        // file. The error tests rely on "ftpzev.ini" appearing in the message.
        const auto p = dir.WriteFile("ftpzev.ini", texto);
        return QString::fromStdString(p.string());
    }
    test::TempDir dir{"zev-config"};
};

const std::string kCompleta = R"([Geral]
PrefixoMaquina=ZEV
SenhaFtp="s3gr,edo;#x"
SenhaInterna=pbkdf2-sha256$1000$00$11
PrefixoSenha=ABC
[Perfil0]
Host=ftp.exemplo.com
Porta=2121
Usuario=clientes
Tls=auto
[Perfil1]
Usuario=web
[Perfil2]
Host=outro.exemplo.com
Usuario=zev
Tls=required
)";

TEST_F(Config, ReadsEveryKeyAndAppliesTheDefaults) {
    const Configuracao c = Configuracao::Carrega(Grava(kCompleta));
    EXPECT_EQ(c.prefixoMaquina, QStringLiteral("ZEV"));
    EXPECT_EQ(c.senhaFtp, QStringLiteral("s3gr,edo;#x"));
    EXPECT_EQ(c.senhaInterna, QStringLiteral("pbkdf2-sha256$1000$00$11"));
    EXPECT_EQ(c.prefixoSenha, QStringLiteral("ABC"));
    // The file has no TempoOcioso, raizUnidade is empty and ConfereHash is missing too, so these
    // three checks see the defaults.
    EXPECT_EQ(c.tempoOciosoSegundos, 60);
    EXPECT_TRUE(c.raizUnidade.isEmpty());
    EXPECT_EQ(c.confereHash, HashPolicy::WhenOffered);
    EXPECT_EQ(c.perfis[0].host, QStringLiteral("ftp.exemplo.com"));
    EXPECT_EQ(c.perfis[0].porta, 2121);
    EXPECT_EQ(c.perfis[0].tls, TlsMode::WhenOffered);
    // The second profile is another account on the first profile's host.
    EXPECT_EQ(c.perfis[1].host, QStringLiteral("ftp.exemplo.com"));
    EXPECT_EQ(c.perfis[1].porta, 2121);
    EXPECT_EQ(c.perfis[1].usuario, QStringLiteral("web"));
    // Port 21 is the default here: the third profile names its own host and does not take over
    // 2121. The second one, without a host, takes host and port together from the first.
    EXPECT_EQ(c.perfis[2].porta, 21);
    EXPECT_EQ(c.perfis[2].tls, TlsMode::Required);
}

// No character is an escape: what is typed, backslashes included, is the value.
TEST_F(Config, QuotedBackslashAndAtSignValuesReadExactlyAsWritten) {
    std::string texto = kCompleta;
    // The first SenhaFtp= is the one in [Geral]. In the file the value has two backslashes and a
    // quote in the middle; only the outer pair of quotes may go.
    texto.replace(texto.find("SenhaFtp="), std::strlen("SenhaFtp=\"s3gr,edo;#x\""),
                  "SenhaFtp=\"a\\\\b; \"c\"");
    // QSettings would read a leading "@@" as an escaped "@" and give "@AB", so this value tells a
    // plain reader from that one.
    texto.replace(texto.find("Usuario=zev"), std::strlen("Usuario=zev"), "Usuario=@@AB");
    // The new text adds a second line, which gives the first profile its own password, unquoted
    // and with a backslash.
    texto.replace(texto.find("Usuario=clientes"), std::strlen("Usuario=clientes"),
                  "Usuario=DOMINIO\\ftp-acme\nSenhaFtp=pa\\ss");
    const Configuracao c = Configuracao::Carrega(Grava(texto));
    EXPECT_EQ(c.senhaFtp, QStringLiteral("a\\\\b; \"c"));
    EXPECT_EQ(c.perfis[2].usuario, QStringLiteral("@@AB"));
    EXPECT_EQ(c.perfis[0].usuario, QStringLiteral("DOMINIO\\ftp-acme"));
    EXPECT_EQ(c.SenhaFtpDoPerfil(0), QStringLiteral("pa\\ss"));
}

TEST_F(Config, EachProfileMayHaveItsOwnAccountInTheCompanyFolder) {
    std::string texto = kCompleta;
    // The spaces around the slash must not matter: " / " still means that the company folder is
    // the account's initial folder.
    texto.replace(texto.find("Usuario=clientes\n"), std::strlen("Usuario=clientes\n"),
                  "Usuario=acme\nSenhaFtp=\"so da acme\"\nPastaEmpresa= / \n");
    // The key is present but empty, which must count the same as the third profile, where it is
    // left out.
    texto.replace(texto.find("Usuario=web\n"), std::strlen("Usuario=web\n"),
                  "Usuario=web\nPastaEmpresa=\n");
    const Configuracao c = Configuracao::Carrega(Grava(texto));
    EXPECT_TRUE(c.perfis[0].empresaNaPastaInicial);
    EXPECT_EQ(c.SenhaFtpDoPerfil(0), QStringLiteral("so da acme"));
    // The second profile takes the first one's host, not its account.
    EXPECT_EQ(c.perfis[1].host, QStringLiteral("ftp.exemplo.com"));
    EXPECT_FALSE(c.perfis[1].empresaNaPastaInicial);
    // Without a password of its own the second profile takes the general one, not the one just
    // given to the first profile.
    EXPECT_EQ(c.SenhaFtpDoPerfil(1), QStringLiteral("s3gr,edo;#x"));
    EXPECT_FALSE(c.perfis[2].empresaNaPastaInicial);
    EXPECT_EQ(c.SenhaFtpDoPerfil(2), QStringLiteral("s3gr,edo;#x"));

    // With a password in every profile the general one may be left out; an
    // empty one is a password too.
    std::string semGeral = kCompleta;
    // The line break is erased with the line. Without the general password, a profile lacking its
    // own would have none to fall back on.
    semGeral.erase(semGeral.find("SenhaFtp="), std::strlen("SenhaFtp=\"s3gr,edo;#x\"\n"));
    const std::pair<const char*, const char*> proprias[] = {
        {"Usuario=clientes\n", "SenhaFtp=p0\n"},
        {"Usuario=web\n", "SenhaFtp=\n"},
        {"Usuario=zev\n", "SenhaFtp=p2\n"},
    };
    // Each password goes right after its profile's user line and so into that section. The
    // position is searched again every time, so earlier insertions do not disturb it.
    for (const auto& [usuario, senha] : proprias)
        semGeral.insert(semGeral.find(usuario) + std::strlen(usuario), senha);
    const Configuracao d = Configuracao::Carrega(Grava(semGeral));
    EXPECT_EQ(d.SenhaFtpDoPerfil(0), QStringLiteral("p0"));
    // An empty SenhaFtp in the profile counts as given, so no error is raised for the missing
    // general password.
    EXPECT_EQ(d.SenhaFtpDoPerfil(1), QString());
    EXPECT_EQ(d.SenhaFtpDoPerfil(2), QStringLiteral("p2"));
}

TEST_F(Config, MissingFileNamesTheFile) {
    const QString caminho = QString::fromStdString((dir.path() / "nada.ini").string());
    try {
        Configuracao::Carrega(caminho);
        FAIL() << "no error";
    } catch (const ErroConfiguracao& e) {
        // The fault is in the file as a whole, so no key is named.
        EXPECT_TRUE(e.chave.isEmpty());
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("nada.ini")));
    }
}

// The program looks beside itself first, then in the user's configuration
// folder; when neither holds the file, the box names both places, in that
// order, one per line, so the firm finds where to put it.
TEST_F(Config, NoFileInEitherPlaceNamesBoth) {
#ifndef Q_OS_WIN
    const QByteArray antes = qgetenv("XDG_CONFIG_HOME");
    // Points the user's configuration folder at the temporary one, so that settings of whoever
    // runs the test are not found. It must come before LugaresPadrao, which works out the places.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.path().string()));
    struct Restaura {
        QByteArray valor;
        // Runs on every way out, the early returns of ASSERT and GTEST_SKIP included. A null value
        // means that the variable was not set, which differs from set but empty, so it is removed
        // again.
        ~Restaura() {
            if (valor.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", valor);
        }
    } restaura{antes};
#endif
    const QStringList lugares = Configuracao::LugaresPadrao();
    ASSERT_EQ(lugares.size(), 2);
    for (const QString& l : lugares) {
        // A settings file that really exists in either place would be loaded, and the error
        // expected below would not come.
        if (QFileInfo(l).exists())
            GTEST_SKIP() << "this machine has " << l.toStdString();
    }
    // Both paths are built here again rather than taken from `lugares`, so the message is compared
    // with an independent result.
    const QString aoLado = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                    QStringLiteral("/ftpzev.ini"));
    const QString doUsuario = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/ZEV/ftpzev.ini"));
    try {
        Configuracao::CarregaPadrao();
        FAIL() << "no error";
    } catch (const ErroConfiguracao& e) {
        EXPECT_TRUE(e.chave.isEmpty());
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Arquivo de configuração não encontrado:\r") + aoLado +
                      QStringLiteral("\r") + doUsuario);
    }
#ifndef Q_OS_WIN
    // The second place alone is enough.
    dir.WriteFile("ZEV/ftpzev.ini", kCompleta);
    // Nothing lies beside the program, so the search goes on to the second place, and `arquivo`
    // tells which file was read.
    EXPECT_EQ(Configuracao::CarregaPadrao().arquivo, doUsuario);
#endif
}

TEST_F(Config, ConfereHashTakesItsThreeValues) {
    // Letter case and surrounding spaces do not count, and an empty value means the same as
    // leaving the key out.
    const std::pair<const char*, HashPolicy> casos[] = {
        {"auto", HashPolicy::WhenOffered},
        {" Off ", HashPolicy::Off},
        {"REQUIRED", HashPolicy::Required},
        {"", HashPolicy::WhenOffered},
    };
    for (const auto& [valor, politica] : casos) {
        std::string texto = kCompleta;
        // Inserted just before [Perfil0], the line becomes the last one of [Geral].
        texto.insert(texto.find("[Perfil0]"), std::string("ConfereHash=") + valor + "\n");
        EXPECT_EQ(Configuracao::Carrega(Grava(texto)).confereHash, politica) << valor;
    }
}

TEST_F(Config, MissingOrBadKeyIsNamedAndNoValueIsShown) {
    struct Caso {
        const char* linha;      // removed from the complete file
        const char* substituta; // written in its place
        const char* chave;
    };
    const Caso casos[] = {
        {"PrefixoMaquina=ZEV\n", "", "Geral/PrefixoMaquina"},
        {"SenhaFtp=\"s3gr,edo;#x\"\n", "", "Geral/SenhaFtp"},
        {"SenhaInterna=pbkdf2-sha256$1000$00$11\n", "", "Geral/SenhaInterna"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=   \n", "Geral/PrefixoSenha"},
        {"Host=ftp.exemplo.com\n", "", "Perfil0/Host"},
        {"Usuario=zev\n", "", "Perfil2/Usuario"},
        {"Porta=2121\n", "Porta=abc\n", "Perfil0/Porta"},
        {"Tls=required\n", "Tls=talvez\n", "Perfil2/Tls"},
        // The engine reads 0 as no idle limit at all: a call could then wait for ever.
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABC\nTempoOcioso=0\n", "Geral/TempoOcioso"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABC\nTempoOcioso=86401\n", "Geral/TempoOcioso"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABC\nConfereHash=sim\n", "Geral/ConfereHash"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABC\nConexoesSimultaneas=0\n",
         "Geral/ConexoesSimultaneas"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABC\nConexoesSimultaneas=9\n",
         "Geral/ConexoesSimultaneas"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABC\nConexoesSimultaneas=tres\n",
         "Geral/ConexoesSimultaneas"},
        {"Usuario=web\n", "Usuario=web\nPastaEmpresa=/ACME\n", "Perfil1/PastaEmpresa"},
        // A quote left open, and a line that is no setting (named by its number).
        {"SenhaFtp=\"s3gr,edo;#x\"\n", "SenhaFtp=\"s3gr,edo;#x\n", "Geral/SenhaFtp"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABC\nclientes s3gr\n", "linha 6"},
        // A prefix the login's field can never show: every customer refused.
        {"PrefixoSenha=ABC\n", "PrefixoSenha=abc\n", "Geral/PrefixoSenha"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABCD\n", "Geral/PrefixoSenha"},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=\"AB \"\n", "Geral/PrefixoSenha"},
    };
    for (const Caso& c : casos) {
        std::string texto = kCompleta;
        const auto pos = texto.find(c.linha);
        // Catches a case that no longer matches kCompleta; replace would otherwise throw for a
        // position of npos.
        ASSERT_NE(pos, std::string::npos) << c.linha;
        texto.replace(pos, std::strlen(c.linha), c.substituta);
        try {
            Configuracao::Carrega(Grava(texto));
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test at the
            // first one.
            ADD_FAILURE() << "no error for " << c.chave;
        } catch (const ErroConfiguracao& e) {
            EXPECT_EQ(e.chave, QString::fromLatin1(c.chave));
            const QString msg = QString::fromUtf8(e.what());
            EXPECT_TRUE(msg.contains(QString::fromLatin1(c.chave))) << msg.toStdString();
            EXPECT_TRUE(msg.contains(QStringLiteral("ftpzev.ini"))) << msg.toStdString();
            // Pieces of the password, of the password hash and of a user name in the file. For the
            // line "clientes s3gr", which has no key, the message may therefore give only its
            // number.
            for (const char* segredo : {"s3gr", "pbkdf2", "clientes"})
                EXPECT_FALSE(msg.contains(QString::fromLatin1(segredo))) << msg.toStdString();
        }
    }
}

// A key the program does not read, out of its section or given twice would
// be ignored or pick one of two values without a word (tls=required ignored:
// the password in clear). Each stops the start with the file, the line and
// the key; never the value.
TEST_F(Config, AKeyOutOfPlaceIsNamedWithItsLine) {
    using Falha = ErroConfiguracao::Falha;
    struct Caso {
        const char* linha;      // in the complete file
        const char* substituta; // written in its place
        Falha falha;
        const char* chave;
        int numero;
        const char* frase;
    };
    const Caso casos[] = {
        {"Tls=auto\n", "Tlss=required\n", Falha::ChaveDesconhecida, "Perfil0/Tlss", 10,
         "Configuração desconhecida: Perfil0/Tlss\rna linha 10 do arquivo "},
        {"Tls=auto\n", "Tls=required\nTls=off\n", Falha::ChaveRepetida, "Perfil0/Tls", 11,
         "Configuração repetida: Perfil0/Tls\rna linha 11 do arquivo "},
        {"Tls=auto\n", "Tls=required\ntls=off\n", Falha::ChaveRepetida, "Perfil0/tls", 11,
         "Configuração repetida: Perfil0/tls\rna linha 11 do arquivo "},
        {"PrefixoSenha=ABC\n", "PrefixoSenha=ABC\nHost=s3gr.exemplo.com\n", Falha::ChaveForaDaSecao,
         "Geral/Host", 6, "Configuração fora da sua seção: Geral/Host\rna linha 6 do arquivo "},
        {"[Geral]\n", "SenhaFtp=s3gr\n[Geral]\n", Falha::ChaveForaDaSecao, "SenhaFtp", 1,
         "Configuração fora da sua seção: SenhaFtp\rna linha 1 do arquivo "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.substituta);
        std::string texto = kCompleta;
        texto.replace(texto.find(c.linha), std::strlen(c.linha), c.substituta);
        const QString caminho = Grava(texto);
        try {
            Configuracao::Carrega(caminho);
            ADD_FAILURE() << "no error";
        } catch (const ErroConfiguracao& e) {
            EXPECT_EQ(e.falha, c.falha);
            EXPECT_EQ(e.chave, QString::fromUtf8(c.chave));
            EXPECT_EQ(e.linha, c.numero);
            // The whole message is compared, so it must end with the absolute path in native
            // separators and can hold no value from the file.
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QString::fromUtf8(c.frase) +
                          QDir::toNativeSeparators(QFileInfo(caminho).absoluteFilePath()));
        }
    }
}

// Windows' own INI files ignore letter case, and so do the users who write
// them: a lower-case tls=required in the profile is TLS required.
TEST_F(Config, NamesInAnyLetterCaseAreRead) {
    std::string texto = kCompleta;
    // The three changes cover a section name, a key inside that section and a key of [Geral].
    texto.replace(texto.find("[Perfil0]"), std::strlen("[Perfil0]"), "[perfil0]");
    texto.replace(texto.find("Tls=auto"), std::strlen("Tls=auto"), "tls=required");
    texto.replace(texto.find("PrefixoSenha="), std::strlen("PrefixoSenha="), "PREFIXOSENHA=");
    const Configuracao c = Configuracao::Carrega(Grava(texto));
    EXPECT_EQ(c.perfis[0].tls, TlsMode::Required);
    // The host stands under the section renamed to lower case, so finding it shows that the whole
    // section was recognised and not just the altered key.
    EXPECT_EQ(c.perfis[0].host, QStringLiteral("ftp.exemplo.com"));
    EXPECT_EQ(c.prefixoSenha, QStringLiteral("ABC"));
}

// A file saved in the Windows ANSI code page (Notepad's old default) is read
// as such: the password reaches the server as typed, not as a replacement
// character. UTF-8, with or without a byte-order mark, is read as UTF-8.
TEST_F(Config, TheAnsiCodePageAndUtf8AreBothRead) {
    // In the Windows code page "ç" is the single byte E7; in UTF-8 it is C3 A7. E7 followed by a
    // quote is not valid UTF-8, which lets a reader tell the two apart without being told.
    const std::pair<const char*, std::string> formas[] = {
        {"code page", "SenhaFtp=\"dem\xE7\""},
        {"UTF-8", "SenhaFtp=\"dem\xC3\xA7\""},
        {"UTF-8 with BOM", "SenhaFtp=\"dem\xC3\xA7\""},
    };
    for (const auto& [nome, linha] : formas) {
        SCOPED_TRACE(nome);
        std::string texto = kCompleta;
        texto.replace(texto.find("SenhaFtp="), std::strlen("SenhaFtp=\"s3gr,edo;#x\""), linha);
        if (std::string(nome) == "UTF-8 with BOM")
            texto.insert(0, "\xEF\xBB\xBF");
        EXPECT_EQ(Configuracao::Carrega(Grava(texto)).senhaFtp, QStringLiteral("demç"));
    }
}

// "TempoOcioso=6<NUL>000" read as 6, a NUL in a password that silently stops
// the login: the line is named instead.
TEST_F(Config, ANulByteIsNamedByItsLine) {
    std::string texto = kCompleta;
    // The length is given because a string built from the literal alone would end at the NUL. The
    // literal is split because "\0" directly followed by more zeros would be read as one longer
    // octal escape.
    const std::string comNul("TempoOcioso=6\0"
                             "000\n",
                             17);
    texto.insert(texto.find("[Perfil0]"), comNul);
    try {
        Configuracao::Carrega(Grava(texto));
        FAIL() << "no error";
    } catch (const ErroConfiguracao& e) {
        EXPECT_EQ(e.chave, QStringLiteral("linha 6"));
    }
}

// A file that is there but cannot be read is not "not found": the box says
// what is wrong with the file it names.
TEST_F(Config, AnUnreadableFileIsToldApart) {
    QString caminho = Grava(kCompleta);
    // Takes away every permission, the owner's reading too, while the file itself stays in place.
    QFile::setPermissions(caminho, QFileDevice::Permissions());
    // Opening it can still succeed, for instance for root, and then the file proves nothing and
    // another has to be found.
    if (QFile arquivo(caminho); arquivo.open(QIODevice::ReadOnly)) {
        // Permissions do not stop the administrator: a file that not even the
        // administrator may read stands in.
        caminho = QStringLiteral("/proc/sys/vm/drop_caches");
        if (QFile outro(caminho); !QFileInfo(caminho).isFile() || outro.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "no unreadable file here";
    }
    try {
        Configuracao::Carrega(caminho);
        FAIL() << "no error";
    } catch (const ErroConfiguracao& e) {
        // The kind of failure is checked besides the text, so that a caller can tell this case
        // from a missing file without reading the message.
        EXPECT_EQ(e.falha, ErroConfiguracao::Falha::ArquivoIlegivel);
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Não foi possível ler o arquivo de configuração:\r") +
                      QDir::toNativeSeparators(QFileInfo(caminho).absoluteFilePath()));
    }
    QFile::setPermissions(Grava(kCompleta), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
} // namespace zev::test
