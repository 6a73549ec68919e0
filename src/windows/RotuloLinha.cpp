/*
 * Paints the label's text itself, cut to the width at hand, and settles the tooltip only when one
 * is asked for. Both go by TextoMostrado, so they agree on what is left out.
 */
#include "RotuloLinha.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace zev {

RotuloLinha::RotuloLinha(QWidget* parent) : QLabel(parent) {
    setWordWrap(false);
}

QString RotuloLinha::TextoMostrado() const {
    // The margin comes off both sides, as in paintEvent: 100 pixels with margin 4 leave 92.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width() - 2 * margin());
}

bool RotuloLinha::event(QEvent* e) {
    // The whole text when the line leaves part of it out.
    if (e->type() == QEvent::ToolTip)
        setToolTip(TextoMostrado() == text() ? QString() : text());
    return QLabel::event(e);
}

void RotuloLinha::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    drawFrame(&pintor);
    style()->drawItemText(&pintor, contentsRect().adjusted(margin(), 0, -margin(), 0),
                          static_cast<int>(alignment()), palette(), isEnabled(), TextoMostrado(),
                          foregroundRole());
}

} // namespace zev
