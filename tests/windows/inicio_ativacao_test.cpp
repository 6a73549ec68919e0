// The first activation of the main window connects; later ones do not.

#include "FixturePrincipal.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace zev::test {
namespace {

TEST(InicioAtivacao, OnlyTheFirstActivationConnects) {
    FixturePrincipal f; // shown and activated: the first activation connected
    ASSERT_TRUE(f.Conectado());
    f->BtnDesconectarClick();
    ASSERT_TRUE(f.EsperaOcioso());
    ASSERT_FALSE(f.Conectado());

    // Another window takes the activation and gives it back, as when a
    // transfer window closes.
    {
        QDialog outra;
        outra.show();
        outra.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&outra));
    }
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f.Janela()));
    f->FormActivate();
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_FALSE(f.Conectado());
    EXPECT_TRUE(f->FAtivado);
}

} // namespace
} // namespace zev::test
