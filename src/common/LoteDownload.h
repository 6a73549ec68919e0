#pragma once
// The texts and checks of a download of several remote files at once into one
// local folder: where each file goes, the question that names them and the
// local files they replace, and the one box that ends the batch. Qt-free, UTF-8.

#include "NomesTransferencia.h"
#include "TextoLote.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zev {

// One remote file of the batch and the local names it takes in the folder.
struct DestinoDownload {
    std::string remoto;    // as the remote list shows it
    std::string escolhido; // the path the save dialog would have given for it
    NomesDownload nomes;   // the local names for that path
    std::string nomeLocal; // the final file's own name, without its folder
};

// The local names of each of `remotos` downloaded into `pasta`: the folder
// with the remote name's last part, as the save dialog would give it.
std::vector<DestinoDownload> DestinosDownload(const std::string& pasta,
                                              const std::vector<std::string>& remotos,
                                              EstiloCaminho estilo = kEstiloCaminhoSistema);

// The final names of `destinos` whose path, as the save dialog would give it,
// a file (not a folder) already holds, in the batch's order: each is kept
// aside until its new one is in place. `arquivoExiste` tells whether a path
// names a file.
std::vector<std::string>
NomesSubstituidos(const std::vector<DestinoDownload>& destinos,
                  const std::function<bool(const std::string&)>& arquivoExiste);

// The launcher's question: "Confirma o download dos 12 arquivos?", the names as
// the upload's question lists them, the folder, then the files it replaces.
std::string TextoConfirmaDownloadLote(const std::vector<std::string>& nomes,
                                      const std::string& pasta,
                                      const std::vector<std::string>& substituidos);

// Why a file of the batch is not in place under its final name.
enum class FalhaDownload {
    Erro,         // `detalhe` says why (empty: no more is known)
    Interrompido, // not reached: the connection was lost before it
    Cancelado     // stopped or not reached: the user cancelled
};

struct ArquivoNaoBaixado {
    std::string nome; // as the remote list shows it
    FalhaDownload falha = FalhaDownload::Erro;
    std::string detalhe;
};

// The one box at the end of a batch of `total` files.
std::string TextoResumoDownloadLote(std::size_t total,
                                    const std::vector<ArquivoNaoBaixado>& naoBaixados);

} // namespace zev
