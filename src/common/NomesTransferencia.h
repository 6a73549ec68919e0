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
// name counts as taken as the lists show names (case and outer spaces aside),
// since a server on Windows would take either spelling for the same file. Never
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

} // namespace zev
