/*
 * Checks how errno values are sorted into the local failures a user can resolve, and the sentence
 * shown for each, without touching a disk.
 */
#include "FalhasLocais.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zev {
namespace {

TEST(FalhasLocais, ClassificaOsErrosQueOUsuarioResolve) {
    EXPECT_EQ(ClassificaErroLocal(ENAMETOOLONG), FalhaLocal::NomeLongo);
    EXPECT_EQ(ClassificaErroLocal(ENOSPC), FalhaLocal::DiscoCheio);
#ifdef EDQUOT
    // Not every platform defines EDQUOT; where it exists, an exhausted quota counts as a full
    // disk.
    EXPECT_EQ(ClassificaErroLocal(EDQUOT), FalhaLocal::DiscoCheio);
#endif
    // Access denied may be a program holding the file, or no right at all.
    for (int outro : {0, EACCES, EPERM, EIO, ENOENT})
        EXPECT_EQ(ClassificaErroLocal(outro), FalhaLocal::Outra) << outro;
}

TEST(FalhasLocais, Textos) {
    EXPECT_EQ(TextoFalhaLocal(FalhaLocal::NomeLongo, "NOTA.PDF"),
              "O nome do arquivo \"NOTA.PDF\" é longo demais para este disco.");
    EXPECT_EQ(TextoFalhaLocal(FalhaLocal::DiscoCheio, "NOTA.PDF"),
              "Não há espaço suficiente no disco para gravar o arquivo \"NOTA.PDF\".");
    EXPECT_EQ(TextoFalhaLocal(FalhaLocal::EmUso, "C:\\DADOS\\PLANILHA.XLS"),
              "O arquivo \"C:\\DADOS\\PLANILHA.XLS\" está aberto em outro programa. Feche o "
              "arquivo e tente novamente.");
    // An empty text means there is no specific sentence for this failure, so a caller has to
    // handle that case itself.
    EXPECT_EQ(TextoFalhaLocal(FalhaLocal::Outra, "NOTA.PDF"), "");
}

} // namespace
} // namespace zev
