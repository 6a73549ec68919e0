/*
 * Pins down the exact results of small helpers that trim text, format and round numbers, and
 * convert sizes, clock times and file stamps. Most tests run a table of inputs and expected
 * outputs, so a new edge case is one more row. The helpers do not share one rounding rule or one
 * idea of blank space, and the tables record where they differ. Text is counted in UTF-8
 * characters, and several results stop at 255 of them.
 */
#include "Funcoes.h"

#include "DateTime.h"
#include "Plataforma.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

TEST(AparaTexto, ModosComEspaco) {
    struct Caso {
        std::string texto;
        int modo;
        std::string esperado;
    };
    // The first two modes touch one end only, and kAparaTodos also removes the character inside
    // the text. Empty and all-blank texts must come back empty.
    const std::vector<Caso> casos = {
        {"  ab  ", kAparaInicio, "ab  "},
        {"  ab  ", kAparaFim, "  ab"},
        {"  ab  ", kAparaAmbos, "ab"},
        {" x y z ", kAparaTodos, "xyz"},
        {"", kAparaInicio, ""},
        {"", kAparaFim, ""},
        {"", kAparaAmbos, ""},
        {"", kAparaTodos, ""},
        {"    ", kAparaAmbos, ""},
        {"    ", kAparaInicio, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(AparaTexto(c.texto, U' ', c.modo), c.esperado)
            << "'" << c.texto << "' modo " << c.modo;
    }
}

TEST(AparaTexto, OutroCaractere) {
    EXPECT_EQ(AparaTexto("xxaxbxx", U'x', kAparaAmbos), "axb");
    EXPECT_EQ(AparaTexto("ééaé", U'é', kAparaTodos), "a");
}

TEST(Apara, RemoveSoEspacosECortaEm255) {
    const std::string letras300(300, 'a');
    const std::string espacos255(255, ' ');
    struct Caso {
        std::string texto;
        std::string apara;
        std::string direita;
    };
    // Only the space is trimmed, so a tab or line feed stays and also shields the spaces behind
    // it. The cut to 255 characters comes before the trim: in the last row the leading space uses
    // one place, 254 letters b fill the rest, and "cd" is lost even though trimming then frees a
    // place.
    const std::vector<Caso> casos = {
        {"    ", "", ""},
        {"\tab ", "\tab", "\tab"},
        {" ab\n", "ab\n", " ab\n"},
        {" ab ", "ab", " ab"},
        {letras300, std::string(255, 'a'), std::string(255, 'a')},
        // What lies beyond the 255th character never reaches the trim.
        {espacos255 + "xyz", "", ""},
        {" " + std::string(254, 'b') + "cd", std::string(254, 'b'), " " + std::string(254, 'b')},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Apara(c.texto), c.apara) << "'" << c.texto << "'";
        EXPECT_EQ(AparaDireita(c.texto), c.direita) << "'" << c.texto << "'";
    }
}

TEST(Apara, ContaCaracteresNaoBytes) {
    // 300 two-byte characters: the cut keeps 255 characters, 510 bytes, and
    // never splits a sequence.
    std::string acentos;
    for (int i = 0; i < 300; ++i) {
        acentos += "ç";
    }
    const std::string r = Apara(acentos);
    EXPECT_EQ(r.size(), 510u);
    EXPECT_EQ(r.substr(508), "ç");
    EXPECT_EQ(Apara("  ÁRVORE "), "ÁRVORE");
}

TEST(Apara, BytesSoltosContamComoCaracteres) {
    // A broken sequence ends where its next byte is not a continuation: the
    // spaces around it are removed, its own bytes kept, and each piece counts as
    // one of the 255 characters.
    struct Caso {
        std::string texto;
        std::string apara;
        std::string semEspacos;
    };
    // With 254 stray bytes, the first space is character 255 and gets trimmed, while the x is
    // already cut off. With 254 spaces, the four-byte character is number 255 and survives whole.
    // The literal is split before "a" because a hex escape would otherwise take that letter as
    // another digit.
    const std::vector<Caso> casos = {
        {" \xC3 ", "\xC3", "\xC3"},
        {"  \xE2\x82 a \x80  ", "\xE2\x82 a \x80",
         "\xE2\x82"
         "a\x80"},
        {std::string(254, '\x80') + "  x", std::string(254, '\x80'), std::string(254, '\x80')},
        {std::string(254, ' ') + "\xF0\x9F\x98\x80 x", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Apara(c.texto), c.apara);
        EXPECT_EQ(AparaTexto(c.texto, U' ', kAparaTodos), c.semEspacos);
    }
}

TEST(Inverte, Casos) {
    EXPECT_EQ(Inverte("abc"), "cba");
    EXPECT_EQ(Inverte(""), "");
    // Reversal goes by character; reversing bytes would break the two-byte é.
    EXPECT_EQ(Inverte("aéb"), "béa");
}

TEST(FormataNumero, Tabela) {
    struct Caso {
        unsigned decimais;
        double valor;
        std::string esperado;
    };
    // Halves round away from zero, so 2.5 gives 3 and 0.125 gives 0,13. The doubles nearest to
    // 1.005 and 2.675 lie just below the half and therefore go down. Rounding comes before
    // grouping, since 999.5 must gain a separator as 1.000, and a negative value keeps its sign
    // even when its digits round to zero.
    const std::vector<Caso> casos = {
        {2, 1234567.891, "1.234.567,89"},
        {0, 1000, "1.000"},
        {0, 999, "999"},
        {0, 123456, "123.456"},
        {2, -1234.5, "-1.234,50"},
        {2, 0, "0,00"},
        {0, 2.5, "3"},
        {0, -2.5, "-3"},
        {0, 0.5, "1"},
        {0, 999.5, "1.000"},
        {2, 0.125, "0,13"},
        {2, 0.245, "0,25"},
        {2, 1.005, "1,00"},
        {2, 2.675, "2,67"},
        {2, -0.001, "-0,00"},
        {1, 999999.96, "1.000.000,0"},
        {2, 9.996, "10,00"},
        {0, 0.4, "0"},
        {0, 1234567890123.0, "1.234.567.890.123"},
        {2, 12.345, "12,35"},
        {0, 1e20, "100.000.000.000.000.000.000"},
        {3, 1.0, "1,000"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FormataNumero(c.decimais, c.valor), c.esperado)
            << c.decimais << " decimais, " << c.valor;
    }
}

TEST(FormataNumero, ResultadoCurto) {
    // An excessive number of decimals is cut at 255 characters: "1,50" followed by 251 zeros.
    const std::string r = FormataNumero(60000, 1.5);
    EXPECT_EQ(r.size(), 255u);
    EXPECT_EQ(r.substr(0, 4), "1,50");
    EXPECT_EQ(r.find_first_not_of('0', 4), std::string::npos);
}

TEST(Vazio, Tabela) {
    EXPECT_TRUE(Vazio(""));
    EXPECT_TRUE(Vazio(std::string("    ")));
    EXPECT_TRUE(Vazio(std::string_view("")));
    EXPECT_TRUE(Vazio(std::nullopt));
    EXPECT_TRUE(Vazio(std::monostate{}));
    EXPECT_TRUE(Vazio(nullptr));
    EXPECT_TRUE(Vazio(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(Vazio(std::optional<std::string>{}));
    EXPECT_FALSE(Vazio(std::string(" a")));
    EXPECT_FALSE(Vazio(std::string("\t")));
    EXPECT_TRUE(Vazio(0.0));
    EXPECT_TRUE(Vazio(0));
    EXPECT_FALSE(Vazio(0.5));
    // The same 255-character limit applies here: the x letters start at character 256 and are not
    // seen, while in the next line the x is character 255 and counts.
    EXPECT_TRUE(Vazio(std::string(255, ' ') + std::string(45, 'x')));
    EXPECT_FALSE(Vazio(std::string(254, ' ') + "x"));
}

TEST(ArredondaInteiro, Tabela) {
    struct Caso {
        double valor;
        std::int32_t esperado;
    };
    // The sign is dropped, so -7.6 rounds to 8; a caller that needs negative results cannot use
    // this function.
    const std::vector<Caso> casos = {
        {2.5, 3}, {2.4, 2}, {-7.6, 8}, {0.4, 0}, {1234567.4, 1234567}, {2147483647.0, 2147483647},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ArredondaInteiro(c.valor), c.esperado) << c.valor;
    }
}

TEST(ArredondaInteiro, ForaDaFaixaLevantaErroDeConversao) {
    // The range is checked on the rounded value: 2147483647.5 becomes 2147483648, one above the
    // 32-bit maximum. The dropped sign does not bring -3000000000 into range.
    for (double v : {2147483648.0, 2147483647.5, -3000000000.0}) {
        try {
            ArredondaInteiro(v);
            ADD_FAILURE() << v << " should not convert";
        } catch (const ErroConversao& e) {
            const std::string esperado = "'" + e.Texto() + "' is not a valid integer value";
            EXPECT_STREQ(e.what(), esperado.c_str());
            // The text in the error is a whole number, without a decimal point.
            EXPECT_EQ(e.Texto().find('.'), std::string::npos) << e.Texto();
        }
    }
    try {
        ArredondaInteiro(2147483648.0);
    } catch (const ErroConversao& e) {
        EXPECT_STREQ(e.what(), "'2147483648' is not a valid integer value");
    }
}

TEST(Zeros, Tabela) {
    struct Caso {
        std::string texto;
        std::uint8_t n;
        std::string esperado;
    };
    // Longer texts keep their last n characters, so 123 with n = 2 gives 23. Tabs and line feeds
    // are trimmed here too, unlike in Apara.
    const std::vector<Caso> casos = {
        {"7", 2, "07"},      {"123", 2, "23"}, {" 5 ", 4, "0005"},  {"", 2, "00"},
        {"2024", 4, "2024"}, {"7", 0, ""},     {"\t7\n", 3, "007"}, {"-1", 2, "-1"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Zeros(c.texto, c.n), c.esperado) << "'" << c.texto << "' " << int(c.n);
    }
}

TEST(Arredonda2, Tabela) {
    struct Caso {
        double valor;
        double esperado;
    };
    // Halves go to the even digit, unlike in FormataNumero: 0.125 is 12.5 hundredths and becomes
    // 0.12, while 0.375 is 37.5 and becomes 0.38.
    const std::vector<Caso> casos = {
        {0.125, 0.12}, {0.375, 0.38},       {0.025, 0.02},      {12.345, 12.34}, {2.675, 2.68},
        {1.005, 1.0},  {1023.994, 1023.99}, {1023.995, 1024.0}, {-0.125, -0.12}, {5.0, 5.0},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Arredonda2(c.valor), c.esperado) << c.valor;
    }
}

TEST(QtdeBytes, Tabela) {
    struct Caso {
        double bytes;
        std::string esperado;
    };
    // The unit is chosen after rounding to two decimals: 1048570 / 1024 is about 1023.994, stays
    // below 1024 and shows as 1024 KBytes, while 1048571 / 1024 is about 1023.995, reaches 1024.00
    // and moves to MBytes. Negative sizes stay in Bytes, and MBytes is the largest unit, with a
    // decimal point instead of a comma.
    const std::vector<Caso> casos = {
        {0, "0 Bytes"},
        {1000, "1000 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1 KBytes"},
        {1536, "2 KBytes"},
        {2560, "3 KBytes"},
        {12345, "12 KBytes"},
        {1048064, "1024 KBytes"},
        {1048570, "1024 KBytes"},
        {1048571, "1.00 MBytes"},
        {1048576, "1.00 MBytes"},
        {1234567890, "1177.38 MBytes"},
        {10485760000.0, "10000.00 MBytes"},
        {-1, "-1 Bytes"},
        {-5000, "-5000 Bytes"},
        {5368709120.0, "5120.00 MBytes"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(QtdeBytes(c.bytes), c.esperado) << c.bytes;
    }
}

TEST(Hora_Seg, Tabela) {
    struct Caso {
        std::string relogio;
        std::int32_t esperado;
    };
    // Only two characters are read after the second colon, so "PM" and a fourth part are ignored:
    // 2:05:09 PM is 7200 + 300 + 9 = 7509.
    const std::vector<Caso> casos = {
        {"00:00:00", 0},    {"14:05:09", 50709},  {"9:05:09", 32709},   {"23:59:59", 86399},
        {"14:05:9", 50709}, {"2:05:09 PM", 7509}, {"1:02:03:04", 3723}, {" 1:+2:03", 3723},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Hora_Seg(c.relogio), c.esperado) << c.relogio;
    }
}

TEST(Hora_Seg, ParteInvalidaLevantaErroComAParte) {
    struct Caso {
        std::string relogio;
        std::string parte;
    };
    // A space before a number is accepted but one after it is not, and a missing part is reported
    // as empty text. In "1:02:3 PM" the two characters taken for the seconds are "3 ", which
    // fails.
    const std::vector<Caso> casos = {
        {"aa:05:09", "aa"}, {"14::09", ""}, {"14:05:", ""},      {"14:05:9x", "9x"},
        {"14:5 :09", "5 "}, {"14", ""},     {"1:02:3 PM", "3 "},
    };
    for (const auto& c : casos) {
        try {
            Hora_Seg(c.relogio);
            ADD_FAILURE() << c.relogio << " should not convert";
        } catch (const ErroConversao& e) {
            EXPECT_EQ(e.Texto(), c.parte) << c.relogio;
            EXPECT_EQ(std::string(e.what()), "'" + c.parte + "' is not a valid integer value");
        }
    }
}

TEST(Seg_Hora, Tabela) {
    struct Caso {
        std::int32_t segundos;
        std::string esperado;
    };
    // Hours keep their last two digits: 450000 seconds are 125 hours and show as 25. Negative
    // input gives zero time.
    const std::vector<Caso> casos = {
        {0, "00:00:00"},      {59, "00:00:59"},     {61, "00:01:01"},
        {3661, "01:01:01"},   {86399, "23:59:59"},  {359999, "99:59:59"},
        {360000, "00:00:00"}, {450000, "25:00:00"}, {-5, "00:00:00"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Seg_Hora(c.segundos), c.esperado) << c.segundos;
    }
}

TEST(Carimbos, LocalMostraMinutosERemotoSegundos) {
    CarimboArquivo local;
    local.ano = 2024;
    local.mes = 3;
    local.dia = 5;
    local.hora = 9;
    local.minuto = 7;
    local.segundo = 45;
    // Larger than 32 bits can hold, so a narrowing of the size on the way would show.
    local.tamanho = 3'000'000'000LL;
    const auto l = CarimboLocal(local);
    EXPECT_EQ(l.data, "05/03/2024");
    EXPECT_EQ(l.hora, "09:07");
    EXPECT_EQ(l.tamanho, 3'000'000'000LL);

    DateTime remoto{2024, 3, 5, 9, 7, 45};
    const auto r = CarimboRemoto(remoto);
    EXPECT_EQ(r.data, "05/03/2024");
    EXPECT_EQ(r.hora, "09:07:45");

    const auto meiaNoite = CarimboRemoto(DateTime{999, 12, 31, 0, 0, 0});
    EXPECT_EQ(meiaNoite.data, "31/12/0999");
    EXPECT_EQ(meiaNoite.hora, "00:00:00");

    // A default DateTime gives an empty date instead of a row of zeros.
    EXPECT_EQ(CarimboRemoto(DateTime{}).data, "");
}

} // namespace
} // namespace zev
