#pragma once
// The names a transfer uses besides the file's own: the remote name an upload
// is sent under before its final rename, and the local names of a download.

#include <string>
#include <string_view>

namespace zev {

// The final name up to and including its first ".", then "SUB":
// RELATORIO.PDF -> RELATORIO.SUB. The temporary name never is the final name
// itself, or the file on the server would be gone before the new one arrived:
// a name without a dot, or one that is already its own temporary name, gets
// ".SUB" after it (LEIAME -> LEIAME.SUB, NOTAS.SUB -> NOTAS.SUB.SUB).
std::string NomeTemporarioRemoto(std::string_view nomeFinal);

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
