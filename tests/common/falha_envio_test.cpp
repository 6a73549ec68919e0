/*
 * Checks two decisions taken after a failed upload: whether the leftover file is to be deleted,
 * and what the user reads when it is uncertain that the previous file was deleted. The first
 * depends on a name alone, the second on which of the two names a listing showed. Messages are
 * compared whole, so a changed word or punctuation mark fails a test.
 */
#include "FalhaEnvio.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zev {
namespace {

// The leftover name goes after any failure but that of an upload replacing a
// file of that very name.
TEST(FalhaEnvio, RestoApagadoSalvoQuandoEOProprioArquivo) {
    EXPECT_TRUE(ApagaRestoAposFalha("NOTA.TXT"));
    EXPECT_TRUE(ApagaRestoAposFalha("PRFTP.SUB"));
    EXPECT_TRUE(ApagaRestoAposFalha("PRFTP.SSS.TXT"));
    // Case and spaces at the ends are ignored, but the whole name counts: PRFTP.SSS.TXT merely
    // begins with it and still gives true.
    for (const char* proprio : {"PRFTP.SSS", "prftp.sss", " PRFTP.SSS "})
        EXPECT_FALSE(ApagaRestoAposFalha(proprio)) << proprio;
}

TEST(FalhaEnvio, ExclusaoIncertaDizOQueOServidorMostrou) {
    struct Caso {
        const char* nome;
        // The first flag stands for the previous file, the second for the new content; no value
        // means no listing, which must not read like one that showed neither.
        std::optional<ArquivosVistos> visto;
        std::string texto;
    };
    const Caso casos[] = {
        {"a exclusão não chegou a ser feita", ArquivosVistos{true, true},
         "O conteúdo novo ficou no servidor como \"PEDIDO.SUB\"; \"PEDIDO.TXT\" não foi "
         "alterado."},
        {"a exclusão foi feita", ArquivosVistos{false, true},
         "O conteúdo novo ficou no servidor como \"PEDIDO.SUB\"; o arquivo anterior "
         "\"PEDIDO.TXT\" foi apagado."},
        {"sem listagem", std::nullopt,
         "O conteúdo novo ficou no servidor como \"PEDIDO.SUB\"; não foi possível verificar se "
         "o arquivo anterior \"PEDIDO.TXT\" foi apagado."},
        // Someone else moved the files meanwhile: only what is there is said.
        {"só o anterior", ArquivosVistos{true, false},
         "O arquivo \"PEDIDO.TXT\" está no servidor, mas o conteúdo novo não foi encontrado "
         "como \"PEDIDO.SUB\"."},
        {"nenhum", ArquivosVistos{false, false},
         "Nem \"PEDIDO.TXT\" nem \"PEDIDO.SUB\" foram encontrados no servidor."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TextoExclusaoIncerta("PEDIDO.TXT", "PEDIDO.SUB", c.visto), c.texto);
    }
}

} // namespace
} // namespace zev
