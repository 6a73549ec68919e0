#pragma once
// The remote lists show names upper-cased, while a server that tells case apart
// wants its own spelling back: these find, in the listing the client keeps, the
// entry behind a name a list shows.

#include "FtpTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace zev {

// The first entry of type `tipo` in listing order that a list shows as
// `mostrado`; null when there is none.
const ftp::ListEntry* EntradaListada(const std::vector<ftp::ListEntry>& listagem,
                                     std::string_view mostrado, ftp::ItemType tipo);

// The name to send for what a list shows as `mostrado`: the server's own
// spelling of that entry, or `mostrado` itself when the listing has none.
std::string NomeNoServidor(const std::vector<ftp::ListEntry>& listagem, std::string_view mostrado,
                           ftp::ItemType tipo);

// An entry of any type, other than the one the server spells `exceto`, that a
// server which does not tell case apart would take for `nome` (ChaveNoServidor);
// null when the name is free.
const ftp::ListEntry* Ocupante(const std::vector<ftp::ListEntry>& listagem, std::string_view nome,
                               std::string_view exceto);

} // namespace zev
