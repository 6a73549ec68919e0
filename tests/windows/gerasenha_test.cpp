// The password tool's window: the firm types its password twice and takes the
// SenhaInterna line from it.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "SenhaHash.h"
#include "UntGeraSenha.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zev::test {
namespace {

// Drives the password tool's real window through its own widgets. Each test starts with a fresh,
// active window and an empty record of message boxes, types or clicks as a user would, then checks
// the SenhaInterna line, the fields, the focus, the clipboard and the boxes recorded. An accepted
// pair of passwords must give a line that SenhaHash::Verifica confirms, and a refused pair must
// leave no line behind.
class GeraSenha : public ::testing::Test {
protected:
    // The record of boxes is static and outlives a test, so it is emptied before the window
    // exists. The window must be active because a Qt widget reports hasFocus() only inside the
    // active window; if the wait fails, the ASSERT keeps the test body from running.
    void SetUp() override {
        Caixas::Limpa();
        janela = std::make_unique<TFrmGeraSenha>();
        janela->show();
        QApplication::setActiveWindow(janela.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }

    // Types both fields and presses Enter in each, as a user does.
    void DigitaSenhas(const QString& senha, const QString& confirma) {
        janela->EdtSenha->setFocus();
        Digita(janela->EdtSenha, senha);
        QTest::keyClick(janela->EdtSenha, Qt::Key_Return);
        // QTest sends the next Enter to the field it is given, whatever holds the focus, so only
        // this check proves that the first Enter moved on to the confirmation.
        EXPECT_TRUE(janela->EdtConfirma->hasFocus());
        Digita(janela->EdtConfirma, confirma);
        QTest::keyClick(janela->EdtConfirma, Qt::Key_Return);
    }

    std::unique_ptr<TFrmGeraSenha> janela;
};

TEST_F(GeraSenha, LooksAsDesigned) {
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("SENHA INTERNA"));
    EXPECT_EQ(janela->LblSenha->text(), QStringLiteral("SENHA:"));
    EXPECT_EQ(janela->LblConfirma->text(), QStringLiteral("CONFIRME A SENHA:"));
    EXPECT_EQ(janela->BtnGerar->text(), QStringLiteral("GERAR"));
    EXPECT_EQ(janela->BtnCopiar->text(), QStringLiteral("Copiar"));
    EXPECT_EQ(janela->BtnSair->text(), QStringLiteral("SAIR"));
    EXPECT_TRUE(janela->EdtSenha->hasFocus());
    for (QLineEdit* campo : {janela->EdtSenha, janela->EdtConfirma}) {
        EXPECT_EQ(campo->echoMode(), QLineEdit::Password) << campo->objectName().toStdString();
        // Qt takes the mask character from the style and not from the echo mode, so it is asked
        // for separately, with the field itself as the widget.
        EXPECT_EQ(campo->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, campo),
                  '*');
    }
    EXPECT_TRUE(janela->EdtLinha->isReadOnly());
    EXPECT_TRUE(janela->EdtLinha->text().isEmpty());
    EXPECT_FALSE(janela->BtnCopiar->isEnabled());
    for (const char* nome :
         {"EdtSenha", "EdtConfirma", "EdtLinha", "BtnGerar", "BtnCopiar", "BtnSair"})
        EXPECT_NE(janela->findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
}

// The line holds the password as the login takes it (upper-cased, trimmed),
// shown selected; Copiar puts it on the clipboard, and the password fields
// are emptied.
TEST_F(GeraSenha, TheLineIsShownSelectedAndCopied) {
    // The two entries differ in case and in outer spaces but must still agree: both come down to
    // "SEGREDO".
    DigitaSenhas(QStringLiteral(" segredo "), QStringLiteral("SEGREDO"));
    EXPECT_TRUE(Caixas::Mostradas().empty());
    const QString linha = janela->EdtLinha->text();
    ASSERT_TRUE(linha.startsWith(QStringLiteral("SenhaInterna=pbkdf2-sha256$")))
        << linha.toStdString();
    // "SenhaInterna=" is 13 characters long, so mid(13) leaves the hash from "pbkdf2-sha256$" on.
    const std::string hash = linha.mid(13).toStdString();
    EXPECT_TRUE(SenhaHash::Verifica("SEGREDO", hash));
    // Verifica does not fold case by itself: the hash was made from the upper-cased text, so the
    // password as typed must fail.
    EXPECT_FALSE(SenhaHash::Verifica("segredo", hash));
    EXPECT_EQ(janela->EdtLinha->selectedText(), linha);
    // With the whole line selected, a cursor at 0 means the selection runs backwards, from the end
    // to the start. QLineEdit::selectAll() would leave the cursor at the end.
    EXPECT_EQ(janela->EdtLinha->cursorPosition(), 0); // its start in view
    EXPECT_TRUE(janela->EdtLinha->hasFocus());
    EXPECT_TRUE(janela->EdtSenha->text().isEmpty());
    EXPECT_TRUE(janela->EdtConfirma->text().isEmpty());
    ASSERT_TRUE(janela->BtnCopiar->isEnabled());

    // Emptied first, so the text found afterwards can only come from this click.
    QApplication::clipboard()->clear();
    QTest::mouseClick(janela->BtnCopiar, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), linha);
    EXPECT_EQ(janela->EdtLinha->selectedText(), linha);

    // Each line has a salt of its own.
    DigitaSenhas(QStringLiteral("segredo"), QStringLiteral("segredo"));
    EXPECT_NE(janela->EdtLinha->text(), linha);
    EXPECT_TRUE(SenhaHash::Verifica("SEGREDO", janela->EdtLinha->text().mid(13).toStdString()));
}

// A refused password gives its box, empties both fields for a new try and
// leaves no line to copy, not even one made before.
TEST_F(GeraSenha, RefusedPasswordsEmptyTheFieldsAndLeaveNoLine) {
    struct Caso {
        const char* senha;
        const char* confirma;
        const char* mensagem;
    };
    // An empty password is reported before a mismatch: "" against "SEGREDO" also differs, yet asks
    // for the password. Three spaces count as empty, because the password is trimmed.
    const Caso casos[] = {
        {"", "", "Informe a senha."},
        {"   ", "   ", "Informe a senha."},
        {"", "SEGREDO", "Informe a senha."},
        {"SEGREDO", "SEGREDA", "As senhas digitadas não conferem."},
        {"SEGREDO", "", "As senhas digitadas não conferem."},
        {"SEGREDO", "SEGREDO2", "As senhas digitadas não conferem."},
    };
    for (const Caso& c : casos) {
        // Each round first makes a good line, so that the empty EdtLinha at the end proves the
        // refusal removed it.
        DigitaSenhas(QStringLiteral("BOA"), QStringLiteral("BOA"));
        ASSERT_FALSE(janela->EdtLinha->text().isEmpty());
        Caixas::Limpa();
        // The fields are set directly and GERAR is clicked, which covers the button; DigitaSenhas
        // covers the way through Enter.
        janela->EdtSenha->setText(QString::fromUtf8(c.senha));
        janela->EdtConfirma->setText(QString::fromUtf8(c.confirma));
        QTest::mouseClick(janela->BtnGerar, Qt::LeftButton);
        // Stops here unless there is exactly one box, since the next lines read element 0.
        ASSERT_EQ(Caixas::Mostradas().size(), 1u) << c.senha << "/" << c.confirma;
        EXPECT_EQ(Caixas::Mostradas()[0].texto, QString::fromUtf8(c.mensagem)) << c.senha;
        EXPECT_EQ(Caixas::Mostradas()[0].icone, IconeCaixa::Erro);
        EXPECT_TRUE(janela->EdtSenha->text().isEmpty());
        EXPECT_TRUE(janela->EdtConfirma->text().isEmpty());
        EXPECT_TRUE(janela->EdtSenha->hasFocus());
        EXPECT_TRUE(janela->EdtLinha->text().isEmpty());
        EXPECT_FALSE(janela->BtnCopiar->isEnabled());
        EXPECT_TRUE(janela->isVisible());
    }
}

TEST_F(GeraSenha, EscAndSairClose) {
    QTest::keyClick(janela->EdtSenha, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    // Closing must only hide the window: the same object, still owned by the fixture, is shown
    // again to try the second way out.
    janela->show();
    QTest::mouseClick(janela->BtnSair, Qt::LeftButton);
    EXPECT_FALSE(janela->isVisible());
}

} // namespace
} // namespace zev::test
