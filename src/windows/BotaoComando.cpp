/*
 * Builds the flat command button and ties its marker to its caption colour. DefineTag sets both,
 * through DefineCor, which writes the colour into the palette; CorLegenda reads it back from
 * there, so no second copy is kept.
 */
#include "BotaoComando.h"

#include <QColor>
#include <QPalette>

namespace zev {

namespace {
constexpr unsigned kPreto = 0x000000;
constexpr unsigned kCinza = 0x8D8D8D; // RGB(141,141,141)
} // namespace

BotaoComando::BotaoComando(const QString& nome, const QString& legenda, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(nome);
    setText(legenda);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
    DefineTag(0);
}

void BotaoComando::DefineTag(int tag) {
    Tag = tag;
    // Only 1 gives gray; any other value gives black.
    DefineCor(tag == 1 ? kCinza : kPreto);
}

void BotaoComando::DefineCor(unsigned corRgb) {
    // Starts from the current palette so that its other colours survive.
    QPalette p = palette();
    // Disabled buttons keep the platform's greyed look; only the active and
    // inactive colour groups carry the program's caption colour.
    const QColor cor((corRgb >> 16) & 0xFF, (corRgb >> 8) & 0xFF, corRgb & 0xFF);
    p.setColor(QPalette::Active, QPalette::ButtonText, cor);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, cor);
    setPalette(p);
}

unsigned BotaoComando::CorLegenda() const {
    // Reading the active group is enough, since DefineCor gives both groups the same colour.
    const QColor c = palette().color(QPalette::Active, QPalette::ButtonText);
    return (unsigned(c.red()) << 16) | (unsigned(c.green()) << 8) | unsigned(c.blue());
}

} // namespace zev
