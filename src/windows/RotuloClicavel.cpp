/*
 * Passes a label's double-click on as a signal, without calling QLabel's own handler.
 */
#include "RotuloClicavel.h"

#include <QMouseEvent>

namespace zev {

RotuloClicavel::RotuloClicavel(const QString& texto, QWidget* parent) : QLabel(texto, parent) {}

void RotuloClicavel::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    emit doubleClicked();
}

} // namespace zev
