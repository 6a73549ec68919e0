#include "SeloEmpresa.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>

namespace zev {

void DesenhaSelo(QPainter& g) {
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setPen(QPen(Qt::white, 3));
    g.setBrush(QColor(0x0B, 0x2E, 0x6F));
    g.drawEllipse(QRectF(2, 2, kLadoSelo - 4, kLadoSelo - 4));
    g.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(22);
    f.setBold(true);
    g.setFont(f);
    g.drawText(QRect(0, 0, kLadoSelo, kLadoSelo), Qt::AlignCenter, QStringLiteral("Z"));
}

QPixmap SeloEmpresa() {
    QPixmap p(kLadoSelo, kLadoSelo);
    p.fill(Qt::transparent);
    QPainter g(&p);
    DesenhaSelo(g);
    return p;
}

QImage SeloEmpresaIcone(int lado) {
    QImage imagem(lado, lado, QImage::Format_ARGB32_Premultiplied);
    // 96 dots per inch: the point size of the initial is then the same number
    // of pixels as in the header on a usual screen.
    constexpr int kPontosPorMetro = 3780;
    imagem.setDotsPerMeterX(kPontosPorMetro);
    imagem.setDotsPerMeterY(kPontosPorMetro);
    imagem.fill(Qt::transparent);
    QPainter g(&imagem);
    g.scale(static_cast<qreal>(lado) / kLadoSelo, static_cast<qreal>(lado) / kLadoSelo);
    DesenhaSelo(g);
    return imagem;
}

} // namespace zev
