/*
 * Makes a line edit mask its text with "*" through a proxy style that answers that one hint
 * itself.
 */
#include "CampoSenha.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace zev {

namespace {

class EstiloAsteriscos : public QProxyStyle {
public:
    int styleHint(StyleHint dica, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override {
        if (dica == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(dica, opcao, widget, retorno);
    }
};

} // namespace

void MostraAsteriscos(QLineEdit* campo) {
    auto* estilo = new EstiloAsteriscos;
    // setStyle does not take ownership; as the field's child, the style is deleted with it.
    estilo->setParent(campo);
    campo->setStyle(estilo);
    campo->setEchoMode(QLineEdit::Password);
}

} // namespace zev
