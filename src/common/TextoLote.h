#pragma once
// What the batch texts of both directions share: the names a question lists,
// the count of files, and the one box that ends a batch. Qt-free, UTF-8.

#include <cstddef>
#include <string>
#include <vector>

namespace zev {

// The most names the question lists; the rest are counted.
inline constexpr std::size_t kNomesNaPergunta = 10;

// The parts one after the other, `entre` between each two.
std::string Junta(const std::vector<std::string>& partes, const std::string& entre);

// "1 arquivo", "12 arquivos".
std::string QuantosArquivos(std::size_t n);

// The names one a line: every name up to eleven, beyond that the first ten and
// "e mais N" for the rest.
std::string NomesDaPergunta(const std::vector<std::string>& nomes);

// A file of a batch that is not in place, and why, as the user reads it.
struct NaoTransferido {
    std::string nome;
    std::string motivo;
    bool cancelado = false; // the user's own cancel: set apart from the names it stopped
};

// The words by which the two directions' closing boxes differ.
struct PalavrasResumo {
    std::string sucesso;    // "Atualização concluída com êxito."
    std::string participio; // "enviado": "foram enviados", "Não foram enviados:"
};

// The one box at the end of a batch of `total` files: how many arrived and,
// for each file that did not, its name and why. Files with the same reason
// are named together under it, in the order the reasons first came.
std::string TextoResumo(std::size_t total, const std::vector<NaoTransferido>& naoFeitos,
                        const PalavrasResumo& palavras);

} // namespace zev
