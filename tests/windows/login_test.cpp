// The login dialog driven as a user drives it: keys, list choices and the
// checks of CONECTAR-SE, inside a real start-up.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixtureInicio.h"
#include "UntLogin.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace zev::test {
namespace {

// Each test hands its steps to NoDialogo, which runs them while Cria is starting the program with
// the dialog on screen. Checks on the dialog therefore belong inside the steps, and checks on
// `janela`, which tell how the start-up ended, come after NoDialogo returns.
class Login : public FixtureInicio {
protected:
    // Written in the constructor so that the file is there before any test calls Cria. In the
    // company list ACME is then entry 1, the one selected at opening, and entry 0 logs in as ZEV
    // SISTEMAS.
    Login() { GravaArquivoEmpresa("ACME\r\n"); }

    // Runs `passos` inside the dialog, then leaves it by SAIR if still open.
    void NoDialogo(std::function<void(TFrmLogin*)> passos) {
        // The schedule has to exist before Cria, since the steps run before Cria returns. An
        // ASSERT that fails in `passos` returns from `passos` alone, so the click on SAIR below
        // still happens and the dialog does not stay open.
        auto agenda = QuandoAparecer<TFrmLogin>([passos](TFrmLogin* d) {
            passos(d);
            if (d->isVisible())
                QTest::mouseClick(d->BtnSair, Qt::LeftButton);
        });
        Cria();
        // Without this check a start-up that never showed the dialog would pass, with none of the
        // steps run.
        EXPECT_TRUE(agenda->executada);
    }

    // Sends real key events, so what the field does to typed text is tested too: "xyz" arrives as
    // "XYZ". Focus stays on the password afterwards, and tests that go on with a list must move
    // it.
    static void Digita(TFrmLogin* d, const QString& texto) {
        d->EdtSenha->setFocus();
        QTest::keyClicks(d->EdtSenha, texto);
    }
};

TEST_F(Login, OpensReadyForTheInstallationsCompany) {
    NoDialogo([](TFrmLogin* d) {
        EXPECT_EQ(d->size(), QSize(284, 422));
        EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint);
        ASSERT_EQ(d->ComboServ->count(), 3);
        EXPECT_EQ(d->ComboServ->itemText(0), QStringLiteral("SERVIDOR ZEV"));
        EXPECT_EQ(d->ComboServ->itemText(1), QStringLiteral("SERVIDOR WEB"));
        EXPECT_EQ(d->ComboServ->itemText(2), QStringLiteral("SERVIDOR JXT"));
        EXPECT_EQ(d->ComboServ->currentIndex(), 0);
        EXPECT_TRUE(d->ComboServ->isEnabled());
        EXPECT_EQ(d->ComboEmp->currentText(), QStringLiteral("ACME"));
        EXPECT_TRUE(d->ComboEmp->isEnabled());
        EXPECT_TRUE(d->EdtSenha->text().isEmpty());
        EXPECT_TRUE(d->EdtSenha->hasFocus());
        EXPECT_EQ(d->EdtSenha->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d->EdtSenha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                  d->EdtSenha),
                  '*');
        for (QWidget* w : {static_cast<QWidget*>(d->ComboServ), static_cast<QWidget*>(d->ComboEmp),
                           static_cast<QWidget*>(d->EdtSenha)}) {
            EXPECT_EQ(w->width(), 161);
            // This reads only the palette; a style may still paint something else.
            EXPECT_EQ(w->palette().color(QPalette::Base), QColor(213, 216, 255));
        }
        for (QPushButton* b : {d->BtnLogin, d->BtnSair}) {
            EXPECT_EQ(b->size(), QSize(124, 52));
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
            EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
        }
        EXPECT_EQ(d->BtnLogin->text(), QStringLiteral("CONECTAR-SE"));
        EXPECT_EQ(d->BtnSair->text(), QStringLiteral("SAIR"));
    });
}

TEST_F(Login, OtherServersTakeTheFirmsEntryAndKeepThePassword) {
    NoDialogo([this](TFrmLogin* d) {
        Digita(d, QStringLiteral("xyz"));
        EXPECT_EQ(d->EdtSenha->text(), QStringLiteral("XYZ"));
        // Each turn starts where the last one ended: Down goes from 0 to 1, then from 1 to 2. The
        // company list opened on entry 1, so finding entry 0 shows that the change of server moved
        // it.
        for (int servidor : {1, 2}) {
            d->ComboServ->setFocus();
            QTest::keyClick(d->ComboServ, Qt::Key_Down);
            EXPECT_EQ(d->ComboServ->currentIndex(), servidor);
            EXPECT_EQ(d->ComboEmp->currentIndex(), 0);
            EXPECT_FALSE(d->ComboEmp->isEnabled());
            EXPECT_EQ(d->EdtSenha->text(), QStringLiteral("XYZ"));
        }
        // Back on the first server: the list comes back, the firm's entry stays.
        QTest::keyClick(d->ComboServ, Qt::Key_Up);
        // The second Up is needed because the loop ended on server 2: 2 to 1, then 1 to 0.
        QTest::keyClick(d->ComboServ, Qt::Key_Up);
        EXPECT_EQ(d->ComboServ->currentIndex(), 0);
        EXPECT_TRUE(d->ComboEmp->isEnabled());
        EXPECT_EQ(d->ComboEmp->currentIndex(), 0);
        EXPECT_EQ(d->EdtSenha->text(), QStringLiteral("XYZ"));
    });
}

TEST_F(Login, UsersChoiceOfCompanyEmptiesThePassword) {
    NoDialogo([this](TFrmLogin* d) {
        Digita(d, QStringLiteral("ABC"));
        d->ComboEmp->setFocus();
        QTest::keyClick(d->ComboEmp, Qt::Key_Up);
        EXPECT_EQ(d->ComboEmp->currentIndex(), 0);
        EXPECT_TRUE(d->EdtSenha->text().isEmpty());
        // The program's own selections leave the field alone.
        Digita(d, QStringLiteral("ABC"));
        // The key press above left the list on entry 0, so this is a real change of selection,
        // made by code instead of by a key.
        d->ComboEmp->setCurrentIndex(1);
        EXPECT_EQ(d->EdtSenha->text(), QStringLiteral("ABC"));
    });
}

TEST_F(Login, ListsDiscardTypedCharactersAndEnterMovesOn) {
    NoDialogo([](TFrmLogin* d) {
        d->ComboServ->setFocus();
        // A plain QComboBox jumps to the entry that starts with the typed letter. All three
        // servers start with "S", so an undiscarded "S" would move the selection off entry 0.
        QTest::keyClicks(d->ComboServ, QStringLiteral("wjx S"));
        EXPECT_EQ(d->ComboServ->currentIndex(), 0);
        d->ComboEmp->setFocus();
        QTest::keyClicks(d->ComboEmp, QStringLiteral("zZ"));
        EXPECT_EQ(d->ComboEmp->currentIndex(), 1);

        d->ComboServ->setFocus();
        QTest::keyClick(d->ComboServ, Qt::Key_Return);
        EXPECT_TRUE(d->ComboEmp->hasFocus());
        // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as
        // different keys, so both are pressed in this test.
        QTest::keyClick(d->ComboEmp, Qt::Key_Enter);
        EXPECT_TRUE(d->EdtSenha->hasFocus());
        // With the company list disabled, Enter goes straight to the password.
        d->ComboServ->setFocus();
        QTest::keyClick(d->ComboServ, Qt::Key_Down);
        ASSERT_FALSE(d->ComboEmp->isEnabled());
        QTest::keyClick(d->ComboServ, Qt::Key_Return);
        EXPECT_TRUE(d->EdtSenha->hasFocus());
        // The password is empty throughout, so an Enter that had pressed CONECTAR-SE would have
        // left "Informe a senha." here.
        EXPECT_TRUE(Caixas::Mostradas().empty());
    });
}

TEST_F(Login, ChecksRunInOrderAndDoNotCountAsAttempts) {
    struct Caso {
        int servidor, empresa;
        const char* senha;
        const char* mensagem;
        const char* foco;
    };
    // Rows go from the first check to the last. The second row has everything wrong and still
    // expects only the server's message, which fixes the order; the last shows that a password of
    // spaces counts as empty.
    const Caso casos[] = {
        {-1, 1, "X", "Servidor inválido.", "ComboServ"},
        {-1, -1, "", "Servidor inválido.", "ComboServ"},
        {1, 1, "X", "Empresa inválida para este servidor.", "ComboEmp"},
        {0, -1, "X", "Empresa inválida.", "ComboEmp"},
        {0, 1, "", "Informe a senha.", "EdtSenha"},
        {0, 1, "   ", "Informe a senha.", "EdtSenha"},
    };
    NoDialogo([&](TFrmLogin* d) {
        for (const Caso& c : casos) {
            Caixas::Limpa();
            d->ComboServ->setCurrentIndex(c.servidor);
            // Another server chosen by key disables this list and puts it on entry 0. The server
            // is therefore set first, then the list is enabled and given its entry; a disabled
            // list could not take the focus that the third row expects.
            d->ComboEmp->setEnabled(true);
            d->ComboEmp->setCurrentIndex(c.empresa);
            d->EdtSenha->setText(QString::fromUtf8(c.senha));
            // Starting from the password makes a later focus on a list the work of the failed
            // check. The button cannot disturb this, as its focus policy is NoFocus.
            d->EdtSenha->setFocus();
            QTest::mouseClick(d->BtnLogin, Qt::LeftButton);
            // Exactly one box means the checks stop at the first that fails.
            ASSERT_EQ(Caixas::Mostradas().size(), 1u) << c.mensagem;
            EXPECT_EQ(Caixas::Mostradas()[0].texto, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(Caixas::Mostradas()[0].titulo, QStringLiteral("ZEV SISTEMAS"));
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.foco))
                << c.mensagem;
            EXPECT_TRUE(d->isVisible());
        }
        EXPECT_EQ(TFrmLogin::Tentativas, 0);
        // Two wrong passwords, then the right one typed with spaces around it.
        d->ComboServ->setCurrentIndex(0);
        d->ComboEmp->setCurrentIndex(1);
        // Drops the box of the last row, so that the count after the dialog closes covers the two
        // wrong passwords alone.
        Caixas::Limpa();
        for (const char* errada : {"ABC", "ACME"}) {
            d->EdtSenha->setText(QString::fromLatin1(errada));
            QTest::mouseClick(d->BtnLogin, Qt::LeftButton);
            EXPECT_TRUE(d->EdtSenha->hasFocus());
            // The refused text stays in the field, selected, so typing replaces it.
            EXPECT_EQ(d->EdtSenha->selectedText(), QString::fromLatin1(errada));
        }
        EXPECT_EQ(TFrmLogin::Tentativas, 2);
        d->EdtSenha->setText(QStringLiteral("  ABCACME "));
        QTest::mouseClick(d->BtnLogin, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(TextosMostrados(), std::vector<QString>(2, QStringLiteral("Senha inválida.")));
    ASSERT_FALSE(janela->Encerrado());
    EXPECT_TRUE(janela->FLoginOk);
    EXPECT_EQ(janela->FEmpresa, QStringLiteral("ACME"));
}

TEST_F(Login, EnterInThePasswordPressesConectar) {
    NoDialogo([this](TFrmLogin* d) {
        Digita(d, QString::fromLatin1(kSenhaInterna).toLower());
        // Selecting by code after typing keeps the password; the same choice made with a key would
        // empty it.
        d->ComboEmp->setCurrentIndex(0);
        QTest::keyClick(d->EdtSenha, Qt::Key_Return);
    });
    ASSERT_FALSE(janela->Encerrado());
    EXPECT_EQ(janela->FEmpresa, QStringLiteral("ZEV SISTEMAS"));
    EXPECT_TRUE(janela->FModoInterno);
    EXPECT_EQ(janela->FServidor, 0);
}

TEST_F(Login, EscAnywhereLeavesAndAltF4IsSwallowed) {
    for (const char* onde : {"EdtSenha", "ComboServ", "ComboEmp"}) {
        Caixas::Limpa();
        auto agenda = QuandoAparecer<TFrmLogin>([onde](TFrmLogin* d) {
            auto* w = d->findChild<QWidget*>(QString::fromLatin1(onde));
            ASSERT_NE(w, nullptr);
            w->setFocus();
            // Sent to the field and then to the dialog itself, so that neither route closes it.
            QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier);
            QTest::keyClick(d, Qt::Key_F4, Qt::AltModifier);
            EXPECT_TRUE(d->isVisible()) << "Alt+F4 closed the dialog from " << onde;
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible()) << "Esc did not leave from " << onde;
            // If Esc failed, this still ends the dialog and lets Cria return.
            if (d->isVisible())
                d->reject();
        });
        auto& j = Cria();
        EXPECT_TRUE(agenda->executada);
        EXPECT_TRUE(j.Encerrado());
        // Esc ended this start-up, so the next field needs a new one.
        janela.reset();
    }
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

// Alt+F4 reaches the program as a close request from the window system, not as
// a key: the dialog refuses it, whether asked directly or through the queue.
TEST_F(Login, CloseRequestsAreRefused) {
    NoDialogo([](TFrmLogin* d) {
        EXPECT_FALSE(d->close());
        EXPECT_TRUE(d->isVisible());
        // The event goes to the QWindow, where the window system would deliver it. The queue takes
        // ownership of it, and processEvents delivers it before the next check.
        QCoreApplication::postEvent(d->windowHandle(), new QCloseEvent);
        QCoreApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        // Refusing to close must not block the proper way out: SAIR still ends the program.
        QTest::mouseClick(d->BtnSair, Qt::LeftButton);
    });
    EXPECT_TRUE(janela->Encerrado());
}

} // namespace
} // namespace zev::test
