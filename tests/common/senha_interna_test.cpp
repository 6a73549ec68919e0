/*
 * Checks that a typed internal password becomes a SenhaInterna= line whose hash SenhaHash accepts,
 * that blank input throws instead, and that two typings compare in one trimmed, upper-case form.
 */
#include "SenhaHash.h"
#include "SenhaInterna.h"

#include <gtest/gtest.h>

#include <string>

namespace zev {
namespace {

TEST(SenhaInterna, LinhaGuardaASenhaComoOLoginALe) {
    const std::string linha = LinhaSenhaInterna("  segredo ");
    ASSERT_TRUE(linha.starts_with("SenhaInterna=pbkdf2-sha256$")) << linha;
    // The prefix "SenhaInterna=" is 13 characters long, so hash starts at "pbkdf2-sha256$".
    const std::string hash = linha.substr(13);
    EXPECT_TRUE(SenhaHash::Verifica("SEGREDO", hash));
    // Verifica neither trims nor changes case: its caller must pass the normalized form.
    EXPECT_FALSE(SenhaHash::Verifica("segredo", hash));
    EXPECT_FALSE(SenhaHash::Verifica("  SEGREDO ", hash));
    EXPECT_NE(LinhaSenhaInterna("segredo"), LinhaSenhaInterna("segredo"));
}

TEST(SenhaInterna, SenhaEmBrancoNaoFazLinha) {
    for (const char* senha : {"", " ", "   "})
        EXPECT_THROW(LinhaSenhaInterna(senha), SenhaInternaVazia) << '"' << senha << '"';
}

TEST(SenhaInterna, DuasDigitacoesIguaisNaFormaDoLogin) {
    EXPECT_TRUE(SenhasInternasIguais("segredo", " SEGREDO "));
    EXPECT_TRUE(SenhasInternasIguais("ação", "AÇÃO"));
    EXPECT_FALSE(SenhasInternasIguais("segredo", "segredo2"));
    EXPECT_FALSE(SenhasInternasIguais("seg redo", "segredo"));
    EXPECT_FALSE(SenhasInternasIguais("segredo", ""));
}

} // namespace
} // namespace zev
