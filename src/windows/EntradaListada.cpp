/*
 * Linear searches over a listing the caller owns; the pointers handed back point into that vector,
 * so they hold only while it is neither changed nor destroyed.
 */
#include "EntradaListada.h"

#include "RegrasListagem.h"

namespace zev {

const ftp::ListEntry* EntradaListada(const std::vector<ftp::ListEntry>& listagem,
                                     std::string_view mostrado, ftp::ItemType tipo) {
    for (const ftp::ListEntry& e : listagem) {
        // The type test keeps a folder from answering for a file shown under the same name.
        if (e.Type == tipo && MostradoComo(e.FileName, mostrado))
            return &e;
    }
    return nullptr;
}

std::string NomeNoServidor(const std::vector<ftp::ListEntry>& listagem, std::string_view mostrado,
                           ftp::ItemType tipo) {
    const ftp::ListEntry* e = EntradaListada(listagem, mostrado, tipo);
    return e ? e->FileName : std::string(mostrado);
}

const ftp::ListEntry* Ocupante(const std::vector<ftp::ListEntry>& listagem, std::string_view nome,
                               std::string_view exceto) {
    for (const ftp::ListEntry& e : listagem) {
        // `exceto` is compared exactly: with "a.txt" excepted, that entry never blocks "A.TXT",
        // but a separate entry "A.txt" is still checked by key.
        if (e.FileName != exceto && ChaveNoServidor(e.FileName) == ChaveNoServidor(nome))
            return &e;
    }
    return nullptr;
}

} // namespace zev
