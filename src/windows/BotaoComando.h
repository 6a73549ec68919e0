#pragma once
// A command button of the main window: flat, never takes the focus, and carries
// the program's own active/inactive marker next to the platform's enabled state.

#include <QToolButton>

namespace zev {

class BotaoComando : public QToolButton {
    Q_OBJECT
public:
    BotaoComando(const QString& nome, const QString& legenda, QWidget* parent = nullptr);

    // 0 = active (black caption), 1 = inactive (gray caption): a click on an
    // inactive button is received, but its handler ends at once.
    int Tag = 0;

    // Sets the marker and the caption colour together, so they never disagree.
    void DefineTag(int tag);
    // The caption colour as a Windows colour value (0 black, 0x8D8D8D gray).
    unsigned CorLegenda() const;
    // Sets only the caption colour (SAIR keeps Tag 1 with a black caption).
    void DefineCor(unsigned corRgb);
};

} // namespace zev
