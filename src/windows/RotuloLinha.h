#pragma once
// A label of one line that shows a text too long for it with its middle left
// out ("C:\PASTA\...\NOTAS"), the whole text in its tooltip; text() stays whole.

#include <QLabel>

namespace zev {

class RotuloLinha : public QLabel {
    Q_OBJECT
public:
    explicit RotuloLinha(QWidget* parent = nullptr);

    // What the line shows, for the text as it stands.
    QString TextoMostrado() const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

} // namespace zev
