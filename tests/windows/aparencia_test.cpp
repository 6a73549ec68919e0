// Looks that a user reads state from, checked on the painted pixels.

#include "RegrasAcesso.h"
#include "RotuloLinha.h"
#include "UntLogin.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace zev::test {
namespace {

// How many pixels of the painted widget have exactly this colour.
int Pixels(QWidget* w, const QColor& cor) {
    const QImage imagem = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            n += imagem.pixelColor(x, y).rgb() == cor.rgb();
    return n;
}

// On the firm's machines the company list holds one entry and is disabled: it
// must not look like the list a customer chooses from.
TEST(Aparencia, TheDisabledCompanyListLooksDisabled) {
    const QColor campo(213, 216, 255);
    const SenhasLogin senhas{"x", "ABC"};
    TFrmLogin cliente(QStringLiteral("ACME"), senhas);
    cliente.show();
    TFrmLogin firma(QStringLiteral("ZEVDADOS"), senhas);
    firma.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&firma));
    ASSERT_TRUE(cliente.ComboEmp->isEnabled());
    ASSERT_FALSE(firma.ComboEmp->isEnabled());
    const int habilitada = Pixels(cliente.ComboEmp, campo);
    EXPECT_GT(habilitada, cliente.ComboEmp->width() * cliente.ComboEmp->height() / 2);
    EXPECT_LT(Pixels(firma.ComboEmp, campo), habilitada / 10) << "painted as the enabled one";
    // The text greyed as well.
    EXPECT_NE(firma.ComboEmp->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QColor(Qt::black));
    // The enabled fields keep their colour.
    EXPECT_GT(Pixels(firma.ComboServ, campo), habilitada / 2);
}

// The folder of the information panel is one line: a long one shows its start
// and its end, never a line cut in half, and the whole of it in the tooltip.
TEST(Aparencia, ALongFolderShowsOnOneLine) {
    RotuloLinha linha;
    linha.resize(286, 22);
    const QString longa = QStringLiteral(
        "/TMP/ZEV-PLATAFORMA/PASTA COM UM NOME MUITO LONGO DE CLIENTE/SUBPASTA DE DOCUMENTOS 2026");
    linha.setText(longa);
    const QString mostrado = linha.TextoMostrado();
    EXPECT_EQ(linha.text(), longa);
    EXPECT_TRUE(mostrado.startsWith(QStringLiteral("/TMP/"))) << mostrado.toStdString();
    EXPECT_TRUE(mostrado.endsWith(QStringLiteral("2026"))) << mostrado.toStdString();
    EXPECT_LE(linha.fontMetrics().horizontalAdvance(mostrado), linha.contentsRect().width());
    QHelpEvent dica(QEvent::ToolTip, QPoint(4, 4), linha.mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(&linha, &dica);
    EXPECT_EQ(linha.toolTip(), longa);

    linha.setText(QStringLiteral("C:\\DADOS"));
    EXPECT_EQ(linha.TextoMostrado(), QStringLiteral("C:\\DADOS"));
    QCoreApplication::sendEvent(&linha, &dica);
    EXPECT_TRUE(linha.toolTip().isEmpty());
}

} // namespace
} // namespace zev::test
