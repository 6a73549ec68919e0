#pragma once
// The files of one local folder with their icons; several may be selected, and
// the current entry is the one under the list's cursor.

#include <QListWidget>
#include <QString>

namespace zev {

class ListaArquivos : public QListWidget {
    Q_OBJECT
public:
    explicit ListaArquivos(QWidget* parent = nullptr);

    // Lists the files of a folder. Throws ErroPasta (ListaDiretorios.h), leaving
    // the list as it was, when the folder cannot be read.
    void setPasta(const QString& pasta);
    // The folder listed, absolute, with the system's separators.
    QString Pasta() const { return pasta_; }
    // Full path of the current entry when it is selected, else empty.
    QString CaminhoSelecionado() const;
    // The selected entries, in the list's order.
    QList<QListWidgetItem*> Selecionados() const;
    // Full path of an entry.
    QString Caminho(const QListWidgetItem& item) const;
    // Reads the folder again.
    void Atualiza();

private:
    QString pasta_;
};

} // namespace zev
