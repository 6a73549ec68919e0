// The colour a user sees in the three fields of the login dialog: the pale blue
// of the fields, in the closed lists, in their drop-down lists and in the
// password field, read from what the widgets paint under each style the
// program may run with.

#include "EstiloAplicacao.h"
#include "UntLogin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zev::test {
namespace {

const QColor kCampo(213, 216, 255);

std::string Texto(const QColor& c) {
    return "RGB(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " +
           std::to_string(c.blue()) + ")";
}

// The colour that covers most of `area`: the background, whatever text is on it.
QColor Fundo(const QImage& imagem, const QRect& area) {
    QHash<QRgb, int> contagem;
    const QRect r = area.intersected(imagem.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++contagem[imagem.pixel(x, y)];
    QRgb maisVisto = 0;
    int vezes = -1;
    for (auto it = contagem.cbegin(); it != contagem.cend(); ++it) {
        if (it.value() > vezes) {
            maisVisto = it.key();
            vezes = it.value();
        }
    }
    return QColor(maisVisto);
}

// What the widget shows, at one pixel per logical pixel.
QImage Tela(QWidget* w) {
    QPixmap p = w->grab();
    p.setDevicePixelRatio(1);
    return p.toImage().scaled(w->size());
}

// Inside the frame, away from the drop-down button at the right.
QRect CampoFechado(const QWidget* w) {
    return w->rect().adjusted(5, 5, -w->width() / 3, -5);
}

void ListaAbertaTemACor(QComboBox* lista) {
    lista->showPopup();
    QAbstractItemView* vista = lista->view();
    QWidget* janela = vista->parentWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    const QImage imagem = Tela(janela);
    const QPoint origem = vista->viewport()->mapTo(janela, QPoint(0, 0));
    int vistas = 0;
    for (int i = 0; i < lista->count(); ++i) {
        if (i == lista->currentIndex())
            continue; // the highlighted entry
        const QRect linha = vista->visualRect(lista->model()->index(i, 0)).translated(origem);
        ASSERT_FALSE(linha.isEmpty());
        EXPECT_EQ(Fundo(imagem, linha), kCampo) << lista->objectName().toStdString() << " entry "
                                                << i << ": " << Texto(Fundo(imagem, linha));
        ++vistas;
    }
    EXPECT_GT(vistas, 0);
    lista->hidePopup();
}

class CoresLogin : public ::testing::TestWithParam<const char*> {};

TEST_P(CoresLogin, TheThreeFieldsShowThePaleBlue) {
    EstiloAplicacao estilo(QString::fromLatin1(GetParam()));
    if (!estilo.Existe())
        GTEST_SKIP() << "no " << GetParam() << " style in this Qt";
    TFrmLogin d(QStringLiteral("ACME"), SenhasLogin{"", "ABC"});
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_TRUE(d.ComboEmp->isEnabled());

    for (QWidget* campo : {static_cast<QWidget*>(d.ComboServ), static_cast<QWidget*>(d.ComboEmp),
                           static_cast<QWidget*>(d.EdtSenha)}) {
        const QColor visto = Fundo(Tela(campo), CampoFechado(campo));
        EXPECT_EQ(visto, kCampo) << campo->objectName().toStdString() << ": " << Texto(visto);
    }
    ListaAbertaTemACor(d.ComboServ);
    ListaAbertaTemACor(d.ComboEmp);
    d.hide();
}

INSTANTIATE_TEST_SUITE_P(Estilos, CoresLogin, ::testing::Values("fusion", "windows"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param);
                         });

} // namespace
} // namespace zev::test
