/*
 * Checks the access rules as plain function calls: text and list positions go in, and an
 * upper-cased text, a yes or no, or a refusal with its message comes out. Tables carry the cases
 * where the order of checks or a boundary matters, and a failing row prints its input or message
 * to identify it. Company position 0 has rules of its own, both in the choice of server and in how
 * the password is compared. The password tests share one set of credentials, built once for the
 * suite and only read.
 */
#include "RegrasAcesso.h"

#include "SenhaHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

// The bytes of "ã", "é" and "ç" must pass through untouched, or the UTF-8 text would break. "{"
// follows "z" directly in ASCII, so it catches a range that runs one too far.
TEST(Maiusculas, AsciiMudaSoAaZ) {
    EXPECT_EQ(MaiusculasAscii("acme ltda"), "ACME LTDA");
    EXPECT_EQ(MaiusculasAscii("são josé ç"), "SãO JOSé ç");
    EXPECT_EQ(MaiusculasAscii("a1-b_z{"), "A1-B_Z{");
}

// A fixed offset between cases is not enough here: "ÿ" becomes "Ÿ", far from it in Unicode, while
// "÷" sits among the accented small letters and would turn into "×" if it were shifted like them.
TEST(Maiusculas, SistemaIncluiAcentuadas) {
    struct Caso {
        std::string texto;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"acme", "ACME"},
        {"são josé", "SÃO JOSÉ"},
        {"açaí ü ñ ø þ", "AÇAÍ Ü Ñ Ø Þ"},
        {"ÿ œ š ž", "Ÿ Œ Š Ž"},
        // Not letters with an upper-case form in the range: unchanged.
        {"÷ ß µ € 1", "÷ ß µ € 1"},
        {"ÁÉ", "ÁÉ"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(MaiusculasSistema(c.texto), c.esperado) << c.texto;
    }
}

// The result holds either the accepted code or a refusal, never both. Spaces are not trimmed away:
// " ACME" is refused, yet a field of nothing but spaces gets the message for a missing name, so
// that check comes before the one for spaces. "ZEV" is refused anywhere in the name, as AZEVEDO
// shows, and 300 characters are cut to 255 rather than refused.
TEST(ValidaNomeEmpresa, Tabela) {
    struct Caso {
        std::string campo; // as the field shows it (already upper-cased)
        std::string mensagem;
        std::string codigo;
    };
    const std::vector<Caso> casos = {
        {"ACME", "", "ACME"},
        {"SÃO PAULO", kMsgEmpresaInvalida, ""},
        {"AÇÚCAR", "", "AÇÚCAR"},
        {"ACME LTDA", kMsgEmpresaInvalida, ""},
        {" ACME", kMsgEmpresaInvalida, ""},
        {"ACME ", kMsgEmpresaInvalida, ""},
        {"", kMsgInformeEmpresa, ""},
        {"    ", kMsgInformeEmpresa, ""},
        {"ZEV", kMsgEmpresaInvalida, ""},
        {"AZEVEDO", kMsgEmpresaInvalida, ""},
        // "ZEV" is checked before the space.
        {"ZEV SISTEMAS", kMsgEmpresaInvalida, ""},
        // The dialog shows upper case; a raw lower-case text is upper-cased
        // (a..z) when accepted.
        {"acme", "", "ACME"},
        // The code is one folder name on the server: nothing that would make
        // the change of directory after the login lead elsewhere.
        {"\tACME", kMsgEmpresaInvalida, ""},
        {"ACME/..", kMsgEmpresaInvalida, ""},
        {"..", kMsgEmpresaInvalida, ""},
        {"ACME\\OUTRA", kMsgEmpresaInvalida, ""},
        {"ACME.", "", "ACME."},
        {std::string(300, 'X'), "", std::string(255, 'X')},
    };
    for (const auto& c : casos) {
        const auto r = ValidaNomeEmpresa(c.campo);
        // An empty message marks a row that must be accepted. The assertions on the alternative
        // held stop the test before std::get could throw on the wrong one.
        if (c.mensagem.empty()) {
            ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.campo;
            EXPECT_EQ(std::get<std::string>(r), c.codigo);
        } else {
            ASSERT_TRUE(std::holds_alternative<RecusaEmpresa>(r)) << c.campo;
            EXPECT_EQ(std::get<RecusaEmpresa>(r).mensagem, c.mensagem) << c.campo;
        }
    }
}

TEST(CodigoEhUmaPasta, Tabela) {
    struct Caso {
        std::string codigo;
        bool pasta;
    };
    // Dots are refused only when nothing else is in the name: "...." fails, "...A" passes. The NUL
    // row gives its length, 5, because the literal alone would end at "AC", a valid folder. In
    // UTF-8 the C1 control and the no-break space both begin with the byte C2, so the second byte
    // has to decide between them.
    const std::vector<Caso> casos = {
        {"ACME", true},
        {"AÇÚCAR", true},
        {"A.C.M.E", true},
        {".ACME", true},
        {"...A", true},
        {"", false},
        {"   ", false},
        {"/", false},
        {".", false},
        {"..", false},
        {"....", false},
        {"ACME/..", false},
        {"/ACME", false},
        {"ACME/", false},
        {"..\\OUTRA", false},
        {"ACME\\", false},
        {"AC\tME", false},
        {"ACME\r", false},
        {std::string("AC\0ME", 5), false},
        {"AC\x7F"
         "ME",
         false},
        {"AC\u0085ME", false}, // a C1 control (NEL)
        {"AC\u00A0ME", true},  // no-break space: a printable character
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodigoEhUmaPasta(c.codigo), c.pasta) << c.codigo;
}

// The prefix begins every customer's password as the login field shows it:
// upper case, three characters.
TEST(PrefixoSenhaValido, Tabela) {
    struct Caso {
        std::string prefixo;
        bool valido;
    };
    // Length counts characters, not bytes: "ÇÃO" takes five bytes in UTF-8 and passes, "ÇÃOS" is
    // one character too long. Accented small letters count as lower case, so "ABç" fails, while
    // digits and symbols have no case to fail on.
    const std::vector<Caso> casos = {
        {"ABC", true},  {"A1C", true},  {"ÇÃO", true},   {"@#!", true},   {"abc", false},
        {"Abc", false}, {"ABç", false}, {"AB", false},   {"ABCD", false}, {"", false},
        {"A C", false}, {" AB", false}, {"AB\t", false}, {"ÇÃOS", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(PrefixoSenhaValido(c.prefixo), c.valido) << c.prefixo;
    }
}

// Only the first failed check is reported, in the order server, company, password. With server 2,
// company 1 and no password, the company is refused and the missing password is not mentioned. A
// server other than 0 goes only with company 0; server 0 takes either company. A password of
// spaces counts as missing, a tab does not.
TEST(VerificaLogin, OrdemDasVerificacoes) {
    struct Caso {
        std::optional<int> servidor;
        std::optional<int> empresa;
        std::string senha;
        std::optional<std::string> mensagem;
        FocoLogin foco;
    };
    const std::vector<Caso> casos = {
        {std::nullopt, 1, "", kMsgServidorInvalido, FocoLogin::Servidor},
        {std::nullopt, std::nullopt, "X", kMsgServidorInvalido, FocoLogin::Servidor},
        {1, 1, "X", kMsgEmpresaInvalidaServidor, FocoLogin::Empresa},
        {2, 1, "", kMsgEmpresaInvalidaServidor, FocoLogin::Empresa},
        // No company selected is "not entry 0" for the server check.
        {1, std::nullopt, "X", kMsgEmpresaInvalidaServidor, FocoLogin::Empresa},
        {0, std::nullopt, "X", kMsgEmpresaInvalida, FocoLogin::Empresa},
        {0, 1, "", kMsgInformeSenha, FocoLogin::Senha},
        {0, 0, "   ", kMsgInformeSenha, FocoLogin::Senha},
        {1, 0, "", kMsgInformeSenha, FocoLogin::Senha},
        {0, 1, "X", std::nullopt, FocoLogin::Senha},
        {2, 0, " X ", std::nullopt, FocoLogin::Senha},
        {0, 1, "\t", std::nullopt, FocoLogin::Senha},
    };
    for (const auto& c : casos) {
        const auto r = VerificaLogin(c.servidor, c.empresa, c.senha);
        if (!c.mensagem) {
            // The message is streamed only when the expectation fails, which is when r holds a
            // value, so the dereference is valid. The focus of an accepted row is not compared.
            EXPECT_FALSE(r.has_value()) << r->mensagem;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << *c.mensagem;
        EXPECT_EQ(r->mensagem, *c.mensagem);
        EXPECT_EQ(r->foco, c.foco) << *c.mensagem;
    }
}

// The credentials are static because the framework makes a new fixture object for each test; a
// plain member would derive the hash again every time. Tests must not change them, since the next
// one sees the same object.
class SenhaConfereTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        senhas_ = new SenhasLogin{SenhaHash::Gera("SEGREDO", 1000), "ABC"};
    }
    static void TearDownTestSuite() {
        delete senhas_;
        senhas_ = nullptr;
    }
    static SenhasLogin* senhas_;
};
SenhasLogin* SenhaConfereTest::senhas_ = nullptr;

// The expected password is the prefix followed by the trimmed, upper-cased code: " acme " gives
// ABCACME. The typed password is trimmed too, but its case is kept, so "abcacme" fails. The stored
// hash does not open this entry.
TEST_F(SenhaConfereTest, EntradaDoClienteUsaPrefixoMaisCodigo) {
    EXPECT_TRUE(SenhaConfere(1, "ACME", "ABCACME", *senhas_));
    EXPECT_TRUE(SenhaConfere(1, "ACME", "  ABCACME  ", *senhas_));
    EXPECT_TRUE(SenhaConfere(1, " acme ", "ABCACME", *senhas_));
    EXPECT_FALSE(SenhaConfere(1, "ACME", "ABCACM", *senhas_));
    EXPECT_FALSE(SenhaConfere(1, "ACME", "ABCACMEX", *senhas_));
    EXPECT_FALSE(SenhaConfere(1, "ACME", "abcacme", *senhas_));
    EXPECT_FALSE(SenhaConfere(1, "ACME", "SEGREDO", *senhas_));
    // An empty company code: the prefix alone, three characters.
    EXPECT_TRUE(SenhaConfere(1, "", "ABC", *senhas_));
    EXPECT_FALSE(SenhaConfere(1, "", "ABCX", *senhas_));
}

// Position 0 compares the trimmed password with the hash alone; prefix plus company name, which
// would open position 1, is refused here.
TEST_F(SenhaConfereTest, EntradaDaFirmaUsaOHashArmazenado) {
    EXPECT_TRUE(SenhaConfere(0, "ZEV SISTEMAS", "SEGREDO", *senhas_));
    EXPECT_TRUE(SenhaConfere(0, "ZEV SISTEMAS", " SEGREDO ", *senhas_));
    EXPECT_FALSE(SenhaConfere(0, "ZEV SISTEMAS", "SEGRED0", *senhas_));
    EXPECT_FALSE(SenhaConfere(0, "ZEV SISTEMAS", "ABCZEV SISTEMAS", *senhas_));
    const SenhasLogin semHash{"", "ABC"};
    EXPECT_FALSE(SenhaConfere(0, "ZEV SISTEMAS", "SEGREDO", semHash));
    EXPECT_FALSE(SenhaConfere(0, "ZEV SISTEMAS", "", semHash));
}

// The password is the right one for position 1, so the refusal can only come from the position.
TEST_F(SenhaConfereTest, OutraEntradaNuncaConfere) {
    EXPECT_FALSE(SenhaConfere(2, "ACME", "ABCACME", *senhas_));
    EXPECT_FALSE(SenhaConfere(-1, "ACME", "ABCACME", *senhas_));
}

} // namespace
} // namespace zev
