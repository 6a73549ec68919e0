// The settings file's text: every value exactly as typed, quoted or not.

#include "ArquivoIni.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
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
                         "[Geral]\n"
                         "Porta=21");
    EXPECT_EQ(ini.LinhaInvalida(), 0);
    EXPECT_EQ(ini.Valor("Solta"), "1");
    EXPECT_EQ(ini.Valor("Geral/Usuario"), "clientes");
    EXPECT_EQ(ini.Valor("Perfil0/Host"), "ftp.exemplo.com");
    EXPECT_EQ(ini.Valor("Geral/Porta"), "21");
    EXPECT_EQ(ini.Valor("Geral/Host"), std::nullopt);
    // Every key, where it was written, named as typed.
    const std::vector<std::tuple<int, std::string, std::string>> esperadas = {
        {4, "", "Solta"}, {6, "Geral", "Usuario"}, {10, "Perfil0", "Host"}, {12, "Geral", "Porta"}};
    std::vector<std::tuple<int, std::string, std::string>> chaves;
    for (const ArquivoIni::Chave& c : ini.Chaves())
        chaves.emplace_back(c.linha, c.secao, c.nome);
    EXPECT_EQ(chaves, esperadas);
}

// As in Windows' own INI files, letter case never matters in a name.
TEST(ArquivoIni, SectionAndKeyNamesMatchRegardlessOfLetterCase) {
    const ArquivoIni ini("[perfil0]\ntls=required\n[GERAL]\nsenhaFTP=\"Abc\"\n");
    EXPECT_EQ(ini.Valor("Perfil0/Tls"), "required");
    EXPECT_EQ(ini.Valor("Geral/SenhaFtp"), "Abc");
    EXPECT_EQ(ini.Valor("PERFIL0/TLS"), "required");
    // The value keeps its own letter case.
    EXPECT_EQ(ini.Valor("geral/senhaftp"), "Abc");
}

// A file saved in UTF-8 (with or without a byte-order mark) or in the Windows
// ANSI code page gives the same text; the code page is recognised by bytes
// that are no UTF-8.
TEST(ArquivoIni, ReadsUtf8AndTheAnsiCodePage) {
    struct Caso {
        const char* nome;
        std::string bytes;
        std::string senha; // UTF-8
    };
    const Caso casos[] = {
        {"UTF-8", "[S]\nK=dem\xC3\xA7\n", "demç"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[S]\nK=dem\xC3\xA7\n", "demç"},
        {"code page", "[S]\nK=dem\xE7\n", "demç"},
        {"code page, quoted", "[S]\nK=\"a\xE7\xE3o \x80\"\n", "ação €"},
        // One byte that is no UTF-8 anywhere makes the whole file code page.
        {"code page after UTF-8 look-alikes", "[S]\nK=\xC3\xA7\nL=\xE7\n", "Ã§"},
        {"a BOM, then the code page", "\xEF\xBB\xBF[S]\nK=dem\xE7\n", "demç"},
        {"ASCII", "[S]\nK=demc\n", "demc"},
    };
    for (const Caso& c : casos) {
        const ArquivoIni ini(c.bytes);
        EXPECT_EQ(ini.Valor("S/K"), c.senha) << c.nome;
        EXPECT_EQ(ini.LinhaInvalida(), 0) << c.nome;
    }
}

// A NUL would end a value wherever it reaches a C string: "6<NUL>000" read
// as 6, a password cut short. Wherever it stands, its line is refused.
TEST(ArquivoIni, ANulByteAnywhereMakesItsLineInvalid) {
    using namespace std::string_literals;
    struct Caso {
        std::string texto;
        int linha;
    };
    const Caso casos[] = {
        {"[S]\nTempoOcioso=6\0"s
         "000\n",
         2},
        {"[S]\nK=\"se\0nha\"\n"s, 2},
        {"[S]\nK=1\n; coment\0rio\n"s, 3},
        {"[S\0]\n"s, 1},
        {"[S]\nK=1\n\0\n"s, 3},
        {"[S]\nK=1\nL=2\0"s, 3},
        // A file saved as UTF-16: NUL after every ASCII character.
        {"\xFF\xFE[\0S\0]\0\n\0"s, 1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ArquivoIni(c.texto).LinhaInvalida(), c.linha) << c.linha;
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
