/*
 * Checks that a password turned into a stored line can be verified from that line alone, since it
 * carries the scheme, rounds, salt and hash, separated by "$". Generated lines cover the round
 * trip, a fixed vector ties the result to the standard algorithm, and damaged lines must yield
 * false rather than an exception.
 */
#include "SenhaHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

TEST(SenhaHash, FormatoDaLinhaEVerificacao) {
    const std::string linha = SenhaHash::Gera("SEGREDO");
    ASSERT_TRUE(linha.starts_with("pbkdf2-sha256$200000$")) << linha;
    // The search starts at 21, the length of the prefix just asserted, where the salt begins.
    const auto d2 = linha.find('$', 21);
    ASSERT_NE(d2, std::string::npos);
    EXPECT_EQ(d2 - 21, 32u);               // 16-byte salt in hex
    EXPECT_EQ(linha.size() - d2 - 1, 64u); // 32-byte hash in hex
    EXPECT_TRUE(SenhaHash::Verifica("SEGREDO", linha));
    // No trimming happens at this level: a trailing space makes a different password. SenhaConfere
    // accepts surrounding spaces because it trims first.
    EXPECT_FALSE(SenhaHash::Verifica("SEGREDO ", linha));
    EXPECT_FALSE(SenhaHash::Verifica("segredo", linha));
    EXPECT_FALSE(SenhaHash::Verifica("", linha));
}

TEST(SenhaHash, SalNovoACadaGeracao) {
    const auto a = SenhaHash::Gera("X", 1000);
    const auto b = SenhaHash::Gera("X", 1000);
    EXPECT_NE(a, b);
    EXPECT_TRUE(SenhaHash::Verifica("X", a));
    EXPECT_TRUE(SenhaHash::Verifica("X", b));
}

// A round trip would also pass if both directions shared the same mistake; fixed values would not.
// The four-byte salt shows that verification accepts salts shorter than the 16 bytes Gera writes.
TEST(SenhaHash, VetorConhecido) {
    // PBKDF2-HMAC-SHA256, P = "password", S = "salt", c = 1000 (published
    // test vector), written as a stored line with hex salt.
    const std::string linha = "pbkdf2-sha256$1000$73616c74$"
                              "632c2812e46d4604102ba7618e9d6d7d2f8128f6266b4a03264d2a0460b7dcb3";
    EXPECT_TRUE(SenhaHash::Verifica("password", linha));
    EXPECT_FALSE(SenhaHash::Verifica("Password", linha));
}

TEST(SenhaHash, LinhaMalformadaNuncaConfere) {
    const std::string boa = SenhaHash::Gera("X", 1000);
    // Index 14 is just past the first "$", so this finds the one after the rounds, at 18 for
    // "1000". The salt runs from 19 up to the next "$".
    const auto d1 = boa.find('$', 14);
    const auto d2 = boa.find('$', d1 + 1);
    const std::string sal = boa.substr(d1 + 1, d2 - d1 - 1);
    const std::string hash = boa.substr(d2 + 1);
    const std::vector<std::string> ruins = {
        "",
        "X",
        "pbkdf2-sha256$",
        "pbkdf2-sha256$1000$" + sal,
        "pbkdf2-sha1$1000$" + sal + "$" + hash,
        "pbkdf2-sha256$$" + sal + "$" + hash,
        "pbkdf2-sha256$-1000$" + sal + "$" + hash,
        "pbkdf2-sha256$1000x$" + sal + "$" + hash,
        "pbkdf2-sha256$10$" + sal + "$" + hash,        // too few rounds
        "pbkdf2-sha256$999999999$" + sal + "$" + hash, // too many
        "pbkdf2-sha256$1000$$" + hash,
        "pbkdf2-sha256$1000$" + sal + "$",
        "pbkdf2-sha256$1000$" + sal + "$" + hash.substr(1),     // odd length
        "pbkdf2-sha256$1000$" + sal + "$" + hash.substr(0, 16), // too short
        "pbkdf2-sha256$1000$zz" + sal + "$" + hash,
        "pbkdf2-sha256$1000$" + sal + "$" + hash + "$",
        " " + boa,
    };
    for (const auto& r : ruins) {
        EXPECT_FALSE(SenhaHash::Verifica("X", r)) << r;
    }
    // The undamaged line still verifies, so the refusals above come from the damage and not from
    // the password.
    EXPECT_TRUE(SenhaHash::Verifica("X", boa));
    EXPECT_THROW(SenhaHash::Gera("X", 1), std::invalid_argument);
}

} // namespace
} // namespace zev
