#pragma once
// The remote listing on its way to the main window's two lists. The FTP thread
// filters each piece as it arrives and turns it into the lists' texts; the
// window's thread inserts whatever has arrived when it gets to it. A folder of
// many thousand files is then never inserted in one long stop of the window,
// and no second copy of the whole listing is kept. The lists are not redrawn
// until the listing is complete: redrawing them on every insert would take
// processor time from the server that is still producing the listing.
//
// A server that sends the whole listing at once (it builds it first) hands on
// thousands of entries in a few milliseconds: those are inserted at once, on
// the window's thread while the FTP thread reads the rest, rather than all
// together after the last byte. A listing that trickles in is inserted by the
// caller's timer.

#include "FtpTypes.h"

#include <QListWidget>
#include <QPointer>
#include <QStringList>

#include <cstddef>
#include <mutex>
#include <string>

namespace zev {

// The role under which each row of the remote lists keeps its own entry's
// name as the server spells it: two entries may show as one name ("A.TXT" and
// "a.txt"), and a command on a row means that row's entry.
inline constexpr int kGrafiaNoServidor = Qt::UserRole;

// The server's spelling of a remote list's row; the shown text where the row
// has none (the ".." the window adds).
QString GrafiaNoServidor(const QListWidgetItem& item);

// The row a command for one entry acts on: the one under the cursor when it is
// selected, else the first selected in the list's order; null when none is.
// With one row selected, that row.
QListWidgetItem* EntradaDoComando(const QListWidget& lista);

// The selected rows in the list's order.
QList<QListWidgetItem*> SelecionadasEmOrdem(const QListWidget& lista);

// Made and destroyed on the window's thread; the wake-ups posted to it go with it.
class ChegadaListagem : public QObject {
    Q_OBJECT
public:
    // Holds the lists' redrawing until it goes.
    ChegadaListagem(QListWidget& diretorios, QListWidget& arquivos, std::string dirAtual,
                    std::string raizEmpresa, bool modoInterno);
    ~ChegadaListagem() override;

    // FTP thread: the next entries of the listing. Wakes the window's thread
    // when many are waiting.
    void Recebe(const ftp::ListEntry* primeira, std::size_t quantas);
    // Window's thread: appends to the lists what arrived since the last call.
    Q_INVOKABLE void Insere();
    // Window's thread, once the listing is complete: the rest, and ".." first
    // where the way up is offered and the server did not list it.
    void Conclui();

private:
    QPointer<QListWidget> diretorios_;
    QPointer<QListWidget> arquivos_;
    const std::string dirAtual_;
    const std::string raizEmpresa_;
    const bool modoInterno_;
    const bool mostraPai_;
    std::mutex m_;
    QStringList novosDiretorios_;   // guarded by m_
    QStringList novosArquivos_;     // guarded by m_
    QStringList grafiasDiretorios_; // the server's spelling of each (guarded by m_)
    QStringList grafiasArquivos_;   // guarded by m_
    bool despertado_ = false;       // a wake-up is on its way (guarded by m_)
    qsizetype inseridos_ = 0;       // entries in the lists so far (guarded by m_)
    bool pai_ = false;              // ".." already in the list (window's thread)
};

} // namespace zev
