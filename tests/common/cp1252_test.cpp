#include "Cp1252.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

TEST(Cp1252, IdaEVolta) {
    struct Caso {
        std::string cp1252;
        std::string utf8;
    };
    const std::vector<Caso> casos = {
        {"", ""},
        {"ACME\r\n", "ACME\r\n"},
        {"S\xC3O JOS\xC9", "SÃO JOSÉ"},
        {"\xE7\xE3\xF5\xFF", "çãõÿ"},
        {"\x80", "€"},
        {"\x8A\x8C\x8E\x9A\x9C\x9E\x9F", "ŠŒŽšœžŸ"},
        {"\x91\x92\x93\x94\x96\x97\x85", "‘’“”–—…"},
        {"\x99", "™"},
        {"\xA0\xA9\xB5", "\u00A0©µ"},
        {std::string("\0", 1), std::string("\0", 1)},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Cp1252ParaUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ParaCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Cp1252, BytesIndefinidosPassamComoControlesC1) {
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Cp1252ParaUtf8(byte);
        ASSERT_EQ(utf8.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(utf8[0]), 0xC2);
        EXPECT_EQ(static_cast<unsigned char>(utf8[1]), b);
        EXPECT_EQ(Utf8ParaCp1252(utf8), byte);
    }
}

TEST(Cp1252, TodoByteVoltaIgual) {
    std::string todos;
    for (int b = 0; b < 256; ++b) {
        todos += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ParaCp1252(Cp1252ParaUtf8(todos)), todos);
}

TEST(Cp1252, ForaDoCodigoOuUtf8Invalido) {
    const std::vector<std::string> casos = {
        "Ω",                // no byte for it
        "日本",             // nor for these
        "\xC3",             // cut sequence
        "\xC3(",            // bad continuation
        "\xFF",             // not a lead byte
        "\x80",             // stray continuation
        "\xF0\x9F\x98\x80", // outside the plane
        "\xC2\x80",         // U+0080 is not one of the undefined bytes
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Utf8ParaCp1252(c), std::nullopt) << c;
    }
}

TEST(Cp1252, SoCp1252DeixaOQueOCodigoNaoTem) {
    struct Caso {
        std::string utf8;
        std::string resto;
    };
    const std::vector<Caso> casos = {
        {"ACME", "ACME"},
        {"AÇÃO€Ÿ", "AÇÃO€Ÿ"},
        {"ŁÓDŹ", "ÓD"},
        {"A日本B", "AB"},
        {"A\xF0\x9F\x98\x80"
         "B",
         "AB"},
        {"A\xC3"
         "(B",
         "A(B"},
        {"\x80"
         "A",
         "A"},
        {"", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(SoCp1252(c.utf8), c.resto) << c.utf8;
    }
}

// Decides whether a settings file is UTF-8 or the code page: a code-page text
// must never pass for UTF-8.
TEST(Utf8Valido, Tabela) {
    struct Caso {
        std::string bytes;
        bool valido;
    };
    const std::vector<Caso> casos = {
        {"", true},
        {"ACME", true},
        {"demç €", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF
        {"dem\xE7", false},         // ç in the code page
        {"\xE7\xE3o", false},
        {"\xC3", false},                 // cut short
        {"\xC3(", false},                // no continuation byte
        {"\x80", false},                 // a lone continuation byte
        {"\xC0\xAF", false},             // overlong "/"
        {"\xE0\x80\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false}, // five bytes
        {"\xFF\xFE", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Utf8Valido(c.bytes), c.valido) << c.bytes;
    }
}

} // namespace
} // namespace zev
