#include "TextoAscii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zev {
namespace {

// Only a..z and A..Z change case: the bytes of accented letters (UTF-8 or
// code page 1252) and the neighbours of the letter ranges stay.
TEST(TextoAscii, CaixaSoDeAaZ) {
    EXPECT_EQ(MaiusculasAscii("`az{@AZ["), "`AZ{@AZ[");
    EXPECT_EQ(MaiusculasAscii("S\xe3o"), "S\xe3O");
    EXPECT_EQ(MinusculaAscii('@'), '@');
    EXPECT_EQ(MinusculaAscii('['), '[');
    EXPECT_EQ(MinusculaAscii('Q'), 'q');
    EXPECT_EQ(MinusculaAscii('\xc9'), '\xc9');

    EXPECT_TRUE(IguaisSemCaixaAscii("type", "TYPE"));
    EXPECT_TRUE(IguaisSemCaixaAscii("", ""));
    EXPECT_FALSE(IguaisSemCaixaAscii("type", "types"));
    EXPECT_FALSE(IguaisSemCaixaAscii("é", "É"));
    EXPECT_FALSE(IguaisSemCaixaAscii("@", "`")); // one case bit apart, not letters
}

TEST(TextoAscii, NumeroDecimal) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> casos = {
        {"0", 0},
        {"007", 7},
        {"123456789012345678", 123456789012345678LL},   // eighteen digits
        {"9223372036854775807", 9223372036854775807LL}, // the largest
        {"0000000000000000001", 1},                     // nineteen digits, small
        {"9223372036854775808", std::nullopt},
        {"9999999999999999999", std::nullopt},
        {"10000000000000000000", std::nullopt}, // twenty digits
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12a", std::nullopt},
        {"1/", std::nullopt}, // the bytes just below and above the digits
        {"1:", std::nullopt},
        {"922337203685477580:", std::nullopt},
    };
    for (const auto& [texto, numero] : casos) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(NumeroDecimal(texto), numero);
    }
}

} // namespace
} // namespace zev
