#pragma once
// How the main window turns the server's answers into what it shows: the
// remote directory label and the filtered listing that keeps a customer inside
// the company folder. Qt-free, UTF-8 texts.

#include "RegrasAcesso.h" // MaiusculasAscii

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

// The directory label of a server path: "FTP:\\" followed by the path upper-cased
// and trimmed, with "\" separators. "/" gives "FTP:\\", "/zevdados/Notas" gives
// "FTP:\\ZEVDADOS\NOTAS".
std::string RotuloDiretorio(std::string_view caminhoServidor);

// The label of the server root.
inline constexpr std::string_view kRaizServidor = "FTP:\\\\";

// Whether ".." is offered in this folder: everywhere but the server root and,
// outside full-rights mode, the company root, which keep a customer inside the
// company folder.
bool MostraPai(std::string_view dirAtual, std::string_view raizEmpresa, bool modoInterno);

// The name a list shows for an entry the server listed under `listado`:
// upper-cased and trimmed, or nothing for "." and, where `mostraPai` is false,
// for "..". The type of the entry is the caller's to judge.
std::optional<std::string> NomeMostrado(std::string_view listado, bool mostraPai);

// Whether a list shows the entry listed under `listado` as `mostrado`. Several
// entries may show as one name on a server that tells case apart: the first in
// listing order is the one a command on that name means.
bool MostradoComo(std::string_view listado, std::string_view mostrado);

// The entry of `listados` (names as the server spells them, in listing order)
// that a download of a row shown as `mostrado` means: the row's own entry,
// spelled exactly `grafia`, where it is still listed; else the first whose name
// upper-cased is `mostrado`; else the first whose name upper-cased and trimmed
// is (a name with spaces at its ends, which the list shows trimmed). nullopt
// when none is.
std::optional<std::size_t> EntradaParaBaixar(const std::vector<std::string>& listados,
                                             std::string_view grafia, std::string_view mostrado);

// The names of `listados` (as the server spells them) that a server which does
// not tell case apart takes for `final`, spelled otherwise than `final`: where
// the server tells case apart, an upload under `final` leaves them beside it.
std::vector<std::string> OutrasGrafias(std::string_view final,
                                       const std::vector<std::string>& listados);

// The line the upload question gains for such names: "Já existe no servidor:
// a.txt" (several separated by ", "); empty when there are none.
std::string TextoOutrasGrafias(const std::vector<std::string>& grafias);

// A name as a server that does not tell letter case apart sees it, outer
// spaces aside as the lists drop them: two names with one key may be one file
// on the server ("ação.txt", " AÇÃO.TXT"). For every check of "is this name
// taken there?"; the names shown and sent stay as NomeMostrado makes them.
std::string ChaveNoServidor(std::string_view nome);

} // namespace zev
