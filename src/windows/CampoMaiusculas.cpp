#include "CampoMaiusculas.h"

#include "RegrasAcesso.h"

#include <QLineEdit>

namespace zev {

void LigaMaiusculas(QLineEdit* campo) {
    // textEdited covers typing and pasting, and not the program's own setText.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
        const QString maiusculo = QString::fromStdString(MaiusculasSistema(texto.toStdString()));
        if (maiusculo == texto)
            return;
        const int cursor = campo->cursorPosition();
        campo->setText(maiusculo);
        campo->setCursorPosition(qMin(cursor, static_cast<int>(maiusculo.size())));
    });
}

} // namespace zev
