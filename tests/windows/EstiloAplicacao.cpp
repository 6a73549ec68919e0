/*
 * Saves the current style's name before switching; the destructor restores it only if the switch
 * succeeded.
 */
#include "EstiloAplicacao.h"

#include <QApplication>
#include <QStyle>

namespace zev::test {

EstiloAplicacao::EstiloAplicacao(const QString& nome) : anterior_(QApplication::style()->name()) {
    existe_ = QApplication::setStyle(nome) != nullptr;
}

EstiloAplicacao::~EstiloAplicacao() {
    if (existe_)
        QApplication::setStyle(anterior_);
}

} // namespace zev::test
