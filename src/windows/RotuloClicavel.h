#pragma once
// A label that reports double-clicks (and takes them, so its parent does not).

#include <QLabel>

namespace zev {

class RotuloClicavel : public QLabel {
    Q_OBJECT
public:
    explicit RotuloClicavel(const QString& texto, QWidget* parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

} // namespace zev
