#pragma once
// The names a transfer uses besides the file's own: the remote name an upload
// is sent under before its final rename, and the local names of a download.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

// The final name up to and including its first ".", then "SUB":
// RELATORIO.PDF -> RELATORIO.SUB. The temporary name never is the final name
// itself, or the file on the server would be gone before the new one arrived:
// a name without a dot, or one that is already its own temporary name, gets
// ".SUB" after it (LEIAME -> LEIAME.SUB, NOTAS.SUB -> NOTAS.SUB.SUB).
std::string NomeTemporarioRemoto(std::string_view nomeFinal);

// The temporary remote name an upload of `nomeFinal` may use in a folder whose
// listing holds `listados` (every entry, as the server spells it): the name of
// NomeTemporarioRemoto, or where an entry takes it, the first free variant with
// a number before "SUB" (PEDIDO.SUB taken: PEDIDO.1.SUB, PEDIDO.2.SUB...). A
// name counts as taken when ChaveNoServidor finds it among them (case, accented
// letters included, and outer spaces aside), since a server on Windows would
// take either spelling for the same file. Never
// the final name itself; nullopt when the first thousand are all taken.
std::optional<std::string> TemporarioRemotoLivre(std::string_view nomeFinal,
                                                 const std::vector<std::string>& listados);

enum class EstiloCaminho {
    Windows, // case-insensitive names: the whole path is upper-cased
    Posix    // case-sensitive names: only the file name is upper-cased
};

#ifdef _WIN32
inline constexpr EstiloCaminho kEstiloCaminhoSistema = EstiloCaminho::Windows;
#else
inline constexpr EstiloCaminho kEstiloCaminhoSistema = EstiloCaminho::Posix;
#endif

struct NomesDownload {
    std::string temporario; // received into this file: the final path + ".ZEV"
    std::string final;      // renamed to this one afterwards
    std::string backup;     // a replaced file is kept here: the path as chosen + ".Old"
};

// Local names for the path chosen in the save dialog. Upper-cased and trimmed
// of spaces at both ends; on Windows the folders are upper-cased too, which
// names the same folders there, while on POSIX only the file name is.
NomesDownload NomesLocaisDownload(std::string_view caminhoEscolhido,
                                  EstiloCaminho estilo = kEstiloCaminhoSistema);

// The most a single name (a file or a folder) may hold on the file systems the
// program meets: 255 UTF-8 bytes on POSIX, 255 UTF-16 units on Windows.
inline constexpr std::size_t kLimiteNomeLocal = 255;

// The length of one name as the file system counts it.
std::size_t TamanhoNomeLocal(std::string_view nome, EstiloCaminho estilo = kEstiloCaminhoSistema);

// Whether the last name of `caminho` fits the limit: when it does not, the
// file cannot exist on this disk under that name.
bool NomeLocalCabe(std::string_view caminho, EstiloCaminho estilo = kEstiloCaminhoSistema);

// `caminho` with `sufixo` after its last name, that name first shortened by
// whole characters off its end as far as the limit asks.
std::string ComSufixoNoLimite(std::string_view caminho, std::string_view sufixo,
                              EstiloCaminho estilo = kEstiloCaminhoSistema);

// The temporary file of try `tentativa` of a download into `caminhoFinal`:
// FINAL.ZEV, then FINAL.1.ZEV, FINAL.2.ZEV..., each within the limit, so that a
// final name near the limit still has one. A shortened name may be another
// download's too: the window creates it exclusively and, while a file has the
// name, goes on to the next try.
std::string TemporarioLocal(std::string_view caminhoFinal, int tentativa,
                            EstiloCaminho estilo = kEstiloCaminhoSistema);

} // namespace zev
