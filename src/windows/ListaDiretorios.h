#pragma once
// A directory list in the classic style: the path from the drive root down to
// the current folder, one entry per level, then the current folder's subfolders.
// Double-click or Enter on an entry opens it.

#include <QListWidget>
#include <QString>

#include <stdexcept>

namespace zev {

class ErroPasta : public std::runtime_error {
public:
    explicit ErroPasta(const QString& pasta);
};

class ListaDiretorios : public QListWidget {
    Q_OBJECT
public:
    explicit ListaDiretorios(QWidget* parent = nullptr);

    // Opens a folder. Throws ErroPasta, leaving the list as it was, when the
    // folder does not exist or cannot be read.
    void setDiretorio(const QString& pasta);
    // The current folder, absolute, with the system's separators.
    QString Diretorio() const { return atual_; }

    // Full path of an entry.
    static QString CaminhoDe(const QListWidgetItem* item);

signals:
    // Every change of the current folder, by the user or by the program.
    void alterado(const QString& pasta);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void AbreItem(QListWidgetItem* item);

    QString atual_;
};

} // namespace zev
