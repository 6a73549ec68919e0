/*
 * Shows the regular files of one folder, hidden ones included, and turns entries back into full
 * paths. setPasta checks and reads the folder before it replaces the entries and pasta_, and
 * Atualiza repeats it on the same folder. The paths are built from pasta_ and an entry's text, so
 * that text must stay the bare file name.
 */
#include "ListaArquivos.h"

#include "ListaDiretorios.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>

namespace zev {

ListaArquivos::ListaArquivos(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void ListaArquivos::setPasta(const QString& pasta) {
    const QFileInfo info(pasta);
    if (pasta.trimmed().isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        throw ErroPasta(pasta);
    const QString limpo = QDir::cleanPath(info.absoluteFilePath());
    const QFileInfoList arquivos =
        QDir(limpo).entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                  QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    QFileIconProvider icones;
    clear();
    for (const QFileInfo& a : arquivos) {
        // Regular files only: the system filter also lets through pipes,
        // sockets and devices, which are no files to send or show.
        if (!a.isFile())
            continue;
        new QListWidgetItem(icones.icon(a), a.fileName(), this);
    }
    pasta_ = QDir::toNativeSeparators(limpo);
}

void ListaArquivos::Atualiza() {
    // Does nothing until a folder has been listed. Rebuilding drops the selection, and ErroPasta
    // reaches the caller if the folder has gone meanwhile.
    if (!pasta_.isEmpty())
        setPasta(pasta_);
}

QString ListaArquivos::CaminhoSelecionado() const {
    const QListWidgetItem* item = currentItem();
    // With extended selection the current entry can be unselected, for instance after Ctrl+click.
    if (!item || !item->isSelected())
        return {};
    return Caminho(*item);
}

QList<QListWidgetItem*> ListaArquivos::Selecionados() const {
    QList<QListWidgetItem*> itens;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            itens.append(item(i));
    return itens;
}

QString ListaArquivos::Caminho(const QListWidgetItem& item) const {
    return QDir::toNativeSeparators(QDir(pasta_).filePath(item.text()));
}

} // namespace zev
