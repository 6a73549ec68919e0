/*
 * Sorts errno values into the few failures a user can act on and words each one.
 */
#include "FalhasLocais.h"

#include <cerrno>

namespace zev {

FalhaLocal ClassificaErroLocal(int numeroErro) {
    switch (numeroErro) {
    case ENAMETOOLONG:
        return FalhaLocal::NomeLongo;
    case ENOSPC:
#ifdef EDQUOT
    // Not every platform defines this code, hence the guard; a spent quota reads as a full disk.
    case EDQUOT:
#endif
        return FalhaLocal::DiscoCheio;
    default:
        return FalhaLocal::Outra;
    }
}

std::string TextoFalhaLocal(FalhaLocal falha, std::string_view arquivo) {
    const std::string nome(arquivo);
    switch (falha) {
    case FalhaLocal::NomeLongo:
        return "O nome do arquivo \"" + nome + "\" é longo demais para este disco.";
    case FalhaLocal::DiscoCheio:
        return "Não há espaço suficiente no disco para gravar o arquivo \"" + nome + "\".";
    case FalhaLocal::EmUso:
        return "O arquivo \"" + nome +
               "\" está aberto em outro programa. Feche o arquivo e tente novamente.";
    case FalhaLocal::Outra:
        break;
    }
    // Reached for Outra, so callers must expect an empty text.
    return {};
}

} // namespace zev
