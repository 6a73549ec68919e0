#include "CampoMaiusculas.h"

#include "Cp1252.h"
#include "RegrasAcesso.h"

#include <QLineEdit>

namespace zev {

void LigaMaiusculas(QLineEdit* campo, CaracteresCampo aceitos) {
    const auto transforma = [aceitos](const QString& texto) {
        std::string s = MaiusculasSistema(texto.toStdString());
        if (aceitos == CaracteresCampo::CodigoAnsi)
            s = SoCp1252(s);
        return QString::fromStdString(s);
    };
    // textEdited covers typing and pasting, and not the program's own setText.
    QObject::connect(
        campo, &QLineEdit::textEdited, campo, [campo, transforma](const QString& texto) {
            const QString novo = transforma(texto);
            if (novo == texto)
                return;
            // The cursor stays after the same character, even when some before it
            // were dropped.
            const int cursor =
                static_cast<int>(transforma(texto.left(campo->cursorPosition())).size());
            campo->setText(novo);
            campo->setCursorPosition(cursor);
        });
}

} // namespace zev
