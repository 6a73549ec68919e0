// The company-name dialog inside a real first start-up: its look, its checks
// and its keys.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixtureInicio.h"
#include "UntChecaSenha.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace zev::test {
namespace {

class ChecaSenha : public FixtureInicio {
protected:
    // Runs `passos` inside the dialog; leaves it by SAIR if still open. An
    // accepted name goes on to the login, which is left by SAIR.
    void NoDialogo(std::function<void(TFrmChecaSenha*)> passos) {
        auto agenda = QuandoAparecer<TFrmChecaSenha>([passos](TFrmChecaSenha* d) {
            passos(d);
            if (d->isVisible())
                QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
        });
        auto login = AgendaLoginSair();
        Cria();
        EXPECT_TRUE(agenda->executada);
    }
};

TEST_F(ChecaSenha, LooksAsDesigned) {
    NoDialogo([](TFrmChecaSenha* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("NOME DA EMPRESA"));
        EXPECT_EQ(d->size(), QSize(193, 76));
        EXPECT_TRUE(d->EdtSenha->hasFocus());
        EXPECT_EQ(d->BitBtn1->text(), QStringLiteral("OK"));
        EXPECT_EQ(d->BitBtn2->text(), QStringLiteral("SAIR"));
        EXPECT_FALSE(d->BitBtn1->icon().isNull());
        EXPECT_EQ(d->EdtSenha->palette().color(QPalette::Text), QColor(128, 0, 0));
        EXPECT_EQ(d->EdtSenha->palette().color(QPalette::Base),
                  QApplication::palette().color(QPalette::ToolTipBase));
        EXPECT_TRUE(d->EdtSenha->font().bold());
    });
}

TEST_F(ChecaSenha, RefusedNamesEmptyTheFieldAndKeepTheFocus) {
    struct Caso {
        const char* digitado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"", "Informe a empresa."},
        {"    ", "Informe a empresa."},
        {"ACME LTDA", "Empresa inválida."},
        {" ACME", "Empresa inválida."},
        {"ACME ", "Empresa inválida."},
        {"xzevy", "Empresa inválida."},
        {"zev", "Empresa inválida."},
        // Not one folder name: the code is sent in a change of directory.
        {"acme/..", "Empresa inválida."},
        {"..", "Empresa inválida."},
        {".", "Empresa inválida."},
        {"..\\OUTRA", "Empresa inválida."},
        {"/", "Empresa inválida."},
    };
    NoDialogo([&](TFrmChecaSenha* d) {
        for (const Caso& c : casos) {
            Caixas::Limpa();
            d->EdtSenha->setFocus();
            Digita(d->EdtSenha, QString::fromUtf8(c.digitado));
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
            ASSERT_EQ(Caixas::Mostradas().size(), 1u) << c.digitado;
            EXPECT_EQ(Caixas::Mostradas()[0].texto, QString::fromUtf8(c.mensagem)) << c.digitado;
            EXPECT_TRUE(d->EdtSenha->text().isEmpty());
            EXPECT_TRUE(d->EdtSenha->hasFocus());
            EXPECT_TRUE(d->isVisible());
        }
        // A second OK at once finds the field empty.
        Caixas::Limpa();
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        ASSERT_EQ(Caixas::Mostradas().size(), 1u);
        EXPECT_EQ(Caixas::Mostradas()[0].texto, QStringLiteral("Informe a empresa."));
    });
    EXPECT_TRUE(janela->Encerrado());
    EXPECT_FALSE(std::filesystem::exists(PastaEmpresa()));
}

TEST_F(ChecaSenha, AccentedNameIsAcceptedUpperCasedAndWrittenInTheAnsiCodePage) {
    NoDialogo([](TFrmChecaSenha* d) {
        Digita(d->EdtSenha, QStringLiteral("ação"));
        EXPECT_EQ(d->EdtSenha->text(), QStringLiteral("AÇÃO"));
        QTest::keyClick(d->EdtSenha, Qt::Key_Return); // Enter presses OK
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(LeArquivoEmpresa(), std::string("A\xC7\xC3O\r\n"));
}

TEST_F(ChecaSenha, PastedTextIsUpperCasedToo) {
    NoDialogo([](TFrmChecaSenha* d) {
        QApplication::clipboard()->setText(QStringLiteral("acme"));
        d->EdtSenha->setFocus();
        d->EdtSenha->paste();
        EXPECT_EQ(d->EdtSenha->text(), QStringLiteral("ACME"));
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(LeArquivoEmpresa(), std::string("ACME\r\n"));
}

TEST_F(ChecaSenha, CharactersTheAnsiCodePageLacksAreDroppedAsTyped) {
    // The name is stored in the company file in the ANSI code page: a name the
    // file cannot hold would be asked for again at every start.
    NoDialogo([](TFrmChecaSenha* d) {
        d->EdtSenha->setFocus();
        Digita(d->EdtSenha, QStringLiteral("łódź"));
        EXPECT_EQ(d->EdtSenha->text(), QStringLiteral("ÓD"));
        // Pasted in the middle: the cursor stays after what was kept.
        d->EdtSenha->setCursorPosition(1);
        QApplication::clipboard()->setText(QStringLiteral("日a€"));
        d->EdtSenha->paste();
        EXPECT_EQ(d->EdtSenha->text(), QStringLiteral("ÓA€D"));
        EXPECT_EQ(d->EdtSenha->cursorPosition(), 3);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(janela->FEmpresa, QStringLiteral("ÓA€D"));
    EXPECT_EQ(LeArquivoEmpresa(), std::string("\xD3"
                                              "A\x80"
                                              "D\r\n"));
}

TEST_F(ChecaSenha, EscInTheFieldCancelsButNotOnAButton) {
    NoDialogo([](TFrmChecaSenha* d) {
        QTest::keyClicks(d->EdtSenha, QStringLiteral("ACME"));
        d->BitBtn1->setFocus();
        QTest::keyClick(d->BitBtn1, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible()) << "Esc on a button does nothing";
        d->EdtSenha->setFocus();
        QTest::keyClick(d->EdtSenha, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(d->EdtSenha->text().isEmpty());
    });
    EXPECT_TRUE(janela->Encerrado());
    EXPECT_TRUE(janela->FEmpresa.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(PastaEmpresa()));
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

TEST_F(ChecaSenha, ClosingTheDialogCancels) {
    NoDialogo([](TFrmChecaSenha* d) {
        QTest::keyClicks(d->EdtSenha, QStringLiteral("ACME"));
        d->close();
    });
    EXPECT_TRUE(janela->Encerrado());
    EXPECT_FALSE(std::filesystem::exists(PastaEmpresa()));
}

// The close box and Alt+F4 reach the dialog as a close request through the
// window system's queue.
TEST_F(ChecaSenha, AQueuedCloseRequestCancelsToo) {
    NoDialogo([](TFrmChecaSenha* d) {
        QTest::keyClicks(d->EdtSenha, QStringLiteral("ACME"));
        QCoreApplication::postEvent(d->windowHandle(), new QCloseEvent);
        QCoreApplication::processEvents();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(janela->Encerrado());
    EXPECT_FALSE(std::filesystem::exists(PastaEmpresa()));
}

} // namespace
} // namespace zev::test
