// The names the windows send and compare: only a..z change case (the server
// matches names byte for byte, so an accented letter must go as it was typed)
// and only spaces are cut.

#include "TextoQt.h"

#include <gtest/gtest.h>

namespace zev::test {
namespace {

struct CasoTexto {
    const char* entrada; // UTF-8
    const char* maiusculoAparado;
    const char* aparado;
    bool emBranco;
};

TEST(TextoQt, SoAsLetrasAsciiEOsEspacos) {
    const CasoTexto casos[] = {
        {"  novo dir  ", "NOVO DIR", "novo dir", false},
        {"ação.txt", "AçãO.TXT", "ação.txt", false},
        {"\tnome\t", "\tNOME\t", "\tnome\t", false},
        {"   ", "", "", true},
        {"", "", "", true},
        {"\t", "\t", "\t", false},
    };
    for (const CasoTexto& c : casos) {
        SCOPED_TRACE(c.entrada);
        const QString entrada = QString::fromUtf8(c.entrada);
        EXPECT_EQ(MaiusculoAparado(entrada).toStdString(), c.maiusculoAparado);
        EXPECT_EQ(Aparado(entrada).toStdString(), c.aparado);
        EXPECT_EQ(EmBranco(entrada), c.emBranco);
    }
}

} // namespace
} // namespace zev::test
