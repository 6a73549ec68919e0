#pragma once
// The texts and checks of an upload of several local files at once: the
// question that names them, the names that would meet on the server, which
// file of how many is on its way, and the one box that ends the batch. Qt-free,
// UTF-8.

#include "TextoLote.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zev {

// The launcher's question for `nomes` (as the local pane lists them) going to
// `pastaRemota` (the remote folder label): "Confirma o envio dos 12
// arquivos?", the first names one a line, "e mais N" for the rest, then the
// folder as the question for one file shows it.
std::string TextoConfirmaLote(const std::vector<std::string>& nomes,
                              const std::string& pastaRemota);

// The upload window's own question before it sends the batch.
std::string TextoConfirmaEnvioLote(std::size_t quantidade);

// One selected file: its local name and the name it would take on the server.
struct NomeDoLote {
    std::string local;
    std::string final;
};

// Local names that would take one and the same name on the server.
struct NomesRepetidos {
    std::string final;
    std::vector<std::string> locais; // two or more, in the order given
};

// The groups of `arquivos` whose final names a server that does not tell case
// apart takes for one (ChaveNoServidor: "AçãO.TXT" and "AÇÃO.TXT"), in the order
// of each group's first file, named by its first file's final name; empty when
// every final name is its own.
std::vector<NomesRepetidos> NomesFinaisRepetidos(const std::vector<NomeDoLote>& arquivos);

// The error box that refuses such a selection, naming every group; `onde` is
// where the names would meet.
std::string TextoNomesRepetidos(const std::vector<NomesRepetidos>& grupos,
                                const std::string& onde = "no servidor");

// "ARQUIVO 3 DE 12": the file on its way (counted from 1) of the batch.
std::string TextoArquivoDoLote(std::size_t numero, std::size_t total);

// Why a file of the batch is not in place under its final name.
enum class FalhaLote {
    Erro,          // not sent: `detalhe` says why
    TamanhoDifere, // sent, but the server holds another size: not renamed
    NaoRenomeado,  // complete under `temporario`; the final name untouched
    FinalApagado,  // complete under `temporario`; the old final file deleted
    Incerto,       // the session ended during the rename: under either name
    Interrompido,  // not reached: the connection was lost before it
    Cancelado      // stopped or not reached: the user cancelled
};

struct ArquivoNaoEnviado {
    std::string nome; // its final name
    FalhaLote falha = FalhaLote::Erro;
    std::string detalhe;    // the failure as the user reads it (may be empty)
    std::string temporario; // where its content stayed on the server
};

// The one box at the end of a batch of `total` files: how many arrived and,
// for each file that did not, its name and why. Files with the same reason
// are named together under it.
std::string TextoResumoLote(std::size_t total, const std::vector<ArquivoNaoEnviado>& naoEnviados);

} // namespace zev
