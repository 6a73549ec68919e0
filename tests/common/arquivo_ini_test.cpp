// The settings file's text: every value exactly as typed, quoted or not.

#include "ArquivoIni.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zev::test {
namespace {

TEST(ArquivoIni, ValuesReadExactlyAsTyped) {
    struct Caso {
        const char* linha;
        std::optional<std::string> valor;
    };
    const std::vector<Caso> casos = {
        {"K=valor", "valor"},
        {"K =  valor com espaços  ", "valor com espaços"},
        // Backslashes are never escapes.
        {"K=pa\\ss", "pa\\ss"},
        {"K=\"pa\\ss\"", "pa\\ss"},
        {"K=DOMINIO\\ftp-acme", "DOMINIO\\ftp-acme"},
        {"K=a\\\\b", "a\\\\b"},
        {"K=\"a\\\\b\"", "a\\\\b"},
        {"K=termina\\", "termina\\"},
        {"K=\\\"x\\\"", "\\\"x\\\""},
        {"K=\\n\\t\\x41", "\\n\\t\\x41"},
        // Quoted: everything between the first and the last quote.
        {"K=\"  s3gr,edo;#x  \"", "  s3gr,edo;#x  "},
        {"K=\"a\"b\"", "a\"b"},
        {"K=\"\"x\"\"", "\"x\""},
        {"K=\"\"", ""},
        {"K=\"valor\"   ; comentário", "valor"},
        {"K=\"valor\" # comentário", "valor"},
        // Unquoted: a ";" starts a comment; anything else is the value's own.
        {"K=valor ; comentário", "valor"},
        {"K=a,b , c", "a,b , c"},
        {"K=a\"b", "a\"b"},
        {"K=x # y", "x # y"},
        {"K=@@AB", "@@AB"},
        {"K=@ByteArray(x)", "@ByteArray(x)"},
        {"K=%41", "%41"},
        {"K=", ""},
        {"K=é ç ã", "é ç ã"},
        {"K=a=b", "a=b"},
        {"K=x\r", "x"},
    };
    for (const Caso& c : casos) {
        const ArquivoIni ini(std::string("[S]\n") + c.linha + "\n");
        EXPECT_EQ(ini.Valor("S/K"), c.valor) << c.linha;
        EXPECT_FALSE(ini.ValorInvalido("S/K")) << c.linha;
        EXPECT_EQ(ini.LinhaInvalida(), 0) << c.linha;
    }
}

TEST(ArquivoIni, UnclosedQuoteOrTextAfterItMakesTheKeyInvalid) {
    for (const char* linha : {"K=\"aberta", "K=\"", "K=\"a\" b", "K=\"a\"b"}) {
        const ArquivoIni ini(std::string("[S]\n") + linha + "\n");
        EXPECT_TRUE(ini.ValorInvalido("S/K")) << linha;
        EXPECT_FALSE(ini.ValorInvalido("S/Outra")) << linha;
        EXPECT_EQ(ini.LinhaInvalida(), 0) << linha;
    }
}

TEST(ArquivoIni, SectionsCommentsLineEndsAndRepeatedKeys) {
    const ArquivoIni ini("\xEF\xBB\xBF; cabeçalho\r\n"
                         "# outro comentário\r\n"
                         "\r\n"
                         "Solta=1\r\n"
                         "[Geral]\r\n"
                         "  Usuario = clientes\r\n"
                         ";Usuario=comentada\r\n"
                         "#Usuario=comentada\r\n"
                         "[ Perfil0 ]  ; comentário\n"
                         "Host=ftp.exemplo.com\n"
                         "Host=ftp2.exemplo.com\n"
                         "[Geral]\n"
                         "Porta=21");
    EXPECT_EQ(ini.LinhaInvalida(), 0);
    EXPECT_EQ(ini.Valor("Solta"), "1");
    EXPECT_EQ(ini.Valor("Geral/Usuario"), "clientes");
    EXPECT_EQ(ini.Valor("Perfil0/Host"), "ftp2.exemplo.com");
    EXPECT_EQ(ini.Valor("Geral/Porta"), "21");
    // Names compare exactly.
    EXPECT_EQ(ini.Valor("geral/usuario"), std::nullopt);
    EXPECT_EQ(ini.Valor("Geral/Host"), std::nullopt);
}

TEST(ArquivoIni, ALineThatIsNoSettingIsNamedByItsNumber) {
    struct Caso {
        const char* texto;
        int linha;
    };
    const Caso casos[] = {
        {"[S]\nK=1\nsem sinal de igual\nL=2\n", 3},
        {"[S\nK=1\n", 1},
        {"[S] x\n", 1},
        {"[S]\n=valor\n", 2},
        {"[S]\nK=1\n\n  \n", 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ArquivoIni(c.texto).LinhaInvalida(), c.linha) << c.texto;
}

} // namespace
} // namespace zev::test
