/*
 * Shows a folder as an indented chain from the root, followed by its subfolders, and moves to
 * whichever entry the user opens. Double-click and Enter both lead through AbreItem to
 * setDiretorio, which rebuilds the list, updates atual_ and then emits alterado. Each entry
 * carries its full path as item data, because its text is only an indented name.
 */
#include "ListaDiretorios.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace zev {

namespace {
constexpr int kCaminho = Qt::UserRole;
constexpr int kRecuoPorNivel = 2; // spaces per level, as the classic list indents
} // namespace

ErroPasta::ErroPasta(const QString& pasta)
    : std::runtime_error(
          ("Não foi possível abrir a pasta " + QDir::toNativeSeparators(pasta)).toStdString()) {}

ListaDiretorios::ListaDiretorios(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, &ListaDiretorios::AbreItem);
}

QString ListaDiretorios::CaminhoDe(const QListWidgetItem* item) {
    return item ? item->data(kCaminho).toString() : QString();
}

void ListaDiretorios::setDiretorio(const QString& pasta) {
    const QFileInfo info(pasta);
    // Every check that throws comes before clear(), so a refused folder leaves entries and atual_
    // untouched.
    if (pasta.trimmed().isEmpty() || !info.exists() || !info.isDir() || !info.isReadable() ||
        !info.isExecutable())
        throw ErroPasta(pasta);
    QDir dir(info.absoluteFilePath());
    if (!dir.isReadable())
        throw ErroPasta(pasta);
    const QString limpo = QDir::cleanPath(dir.absolutePath());
    const QStringList subpastas = QDir(limpo).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);

    // The chain of folders from the root down to this one.
    QStringList cadeia;
    // Climbs to the root, prepending each step: /home/ana gives "/", "/home", "/home/ana".
    for (QDir d(limpo);;) {
        cadeia.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }

    const QIcon aberta = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon fechada = style()->standardIcon(QStyle::SP_DirClosedIcon);
    clear();
    // For /home/ana the indents are 0, 2 and 4 spaces, and its subfolders get 6.
    int nivel = 0;
    QListWidgetItem* corrente = nullptr;
    for (const QString& c : cadeia) {
        const QString nome =
            QDir(c).isRoot() ? QDir::toNativeSeparators(c) : QFileInfo(c).fileName();
        auto* item = new QListWidgetItem(aberta, QString(nivel * kRecuoPorNivel, ' ') + nome, this);
        item->setData(kCaminho, c);
        corrente = item;
        ++nivel;
    }
    for (const QString& s : subpastas) {
        auto* item = new QListWidgetItem(fechada, QString(nivel * kRecuoPorNivel, ' ') + s, this);
        item->setData(kCaminho, QDir(limpo).filePath(s));
    }
    // The chain holds at least the folder itself, so corrente is not null here; it is the last
    // link, the open folder.
    setCurrentItem(corrente);
    atual_ = QDir::toNativeSeparators(limpo);
    emit alterado(atual_);
}

void ListaDiretorios::AbreItem(QListWidgetItem* item) {
    if (!item)
        return;
    // The path is copied out first, since setDiretorio deletes the item when it clears the list.
    const QString alvo = CaminhoDe(item);
    if (QDir::toNativeSeparators(alvo) == atual_)
        return;
    try {
        setDiretorio(alvo);
    } catch (const ErroPasta&) {
        // An unreadable subfolder just does not open; the list stays where it is.
    }
}

void ListaDiretorios::keyPressEvent(QKeyEvent* e) {
    // Enter is consumed here, or a surrounding dialog could take it as a press of its default
    // button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        AbreItem(currentItem());
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

} // namespace zev
