/*
 * Words the outcome of a failed upload and decides whether the old leftover name may be deleted.
 * Nothing here contacts the server: the caller passes in what it saw there.
 */
#include "FalhaEnvio.h"

#include "Funcoes.h"
#include "TextoAscii.h"

namespace zev {

namespace {

std::string Aspas(std::string_view nome) {
    return "\"" + std::string(nome) + "\"";
}

} // namespace

bool ApagaRestoAposFalha(std::string_view nomeFinal) {
    // Apara drops surrounding spaces first, so a final name of " PRFTP.SSS " still matches and
    // blocks the delete.
    return !IguaisSemCaixaAscii(Apara(nomeFinal), kRestoEnvioFalho);
}

std::string TextoExclusaoIncerta(std::string_view final, std::string_view temporario,
                                 const std::optional<ArquivosVistos>& visto) {
    const std::string novo = "O conteúdo novo ficou no servidor como " + Aspas(temporario);
    if (!visto)
        return novo + "; não foi possível verificar se o arquivo anterior " + Aspas(final) +
               " foi apagado.";
    // Both names must be tested together first, since each single test below takes the other name
    // as absent.
    if (visto->temporario && visto->final)
        return novo + "; " + Aspas(final) + " não foi alterado.";
    if (visto->temporario)
        return novo + "; o arquivo anterior " + Aspas(final) + " foi apagado.";
    if (visto->final)
        return "O arquivo " + Aspas(final) +
               " está no servidor, mas o conteúdo novo não foi "
               "encontrado como " +
               Aspas(temporario) + ".";
    return "Nem " + Aspas(final) + " nem " + Aspas(temporario) + " foram encontrados no servidor.";
}

} // namespace zev
