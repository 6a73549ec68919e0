#pragma once
// What the launcher asks of a transfer window when it makes it, and what the
// window hands back when it closes. The window moves only the file it was
// given; the user's own files beside it (a local file being replaced, its
// backup) are the launcher's, which acts on the result.
//
// One file's names are a type of their own, apart from the request and the
// result as a whole, so that a request for several files is a list of them.

#include <QString>

#include <vector>

namespace zev {

// One file of an upload.
struct ArquivoEnvio {
    QString caminhoLocal; // folder and name as the local pane lists them
    QString nomeFinal;    // remote name once sent: upper case, trimmed
};

struct PedidoEnvio {
    // One file, or the files of a batch in the order they are sent.
    std::vector<ArquivoEnvio> arquivos;
};

// One file of a download.
struct ArquivoDownload {
    QString nomeRemoto; // as the remote list shows it: upper case, trimmed
    QString temporario; // received into this local file (a free variant when taken)
    QString final;      // and renamed to this one
    // The selected row's own entry as the server spells it (empty: unknown):
    // of two entries shown as one name, the one the user picked.
    QString grafiaNoServidor;
};

struct PedidoDownload {
    // The file; of a batch, the one under way.
    ArquivoDownload arquivo;
    // The files of a batch in the order they are received; empty for one file.
    std::vector<ArquivoDownload> lote;
};

enum class Desfecho {
    NadaFeito, // the window closed without transferring
    Concluido, // the file is in place under its final name
    Falhou,    // it is not; `motivo` says why
    Cancelado  // the user stopped it; nothing of it is in place
};

struct ResultadoTransferencia {
    Desfecho desfecho = Desfecho::NadaFeito;
    // What the user was told of a failure, in Portuguese.
    QString motivo;
    // An upload's own temporary remote file (of a batch, the file under way),
    // which the window could not remove
    // (the cancel took the connection with it), and the server's folder it is
    // in. Empty when nothing of the program's own is left on the server.
    QString restoRemoto;
    QString pastaRemota;
    // The user cancelled: the engine refuses every call on this connection
    // until it connects again.
    bool conexaoCancelada = false;
    // Of a download batch, which files of the request are in place under their
    // final names (the others' user files are the launcher's to put back).
    std::vector<bool> emLugar;
};

} // namespace zev
