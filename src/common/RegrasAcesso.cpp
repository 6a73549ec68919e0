#include "RegrasAcesso.h"

#include "Funcoes.h"
#include "SenhaHash.h"
#include "Utf8.h"

#include <openssl/crypto.h>

namespace zev {
namespace {

// The Latin-1 and CP1252 letters the dialog fields upper-case besides a..z.
char32_t MaiusculaLatina(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return c - 0x20;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return c - 0x20;
    }
    switch (c) {
    case 0xFF:
        return 0x178; // ÿ -> Ÿ
    case 0x153:
        return 0x152; // œ -> Œ
    case 0x161:
        return 0x160; // š -> Š
    case 0x17E:
        return 0x17D; // ž -> Ž
    default:
        return c;
    }
}

// Equal texts, without an early exit on the first difference.
bool IguaisTempoConstante(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        // Still do the work of a comparison so that a wrong length costs the
        // same as a wrong character.
        (void)CRYPTO_memcmp(a.data(), a.data(), a.size());
        return false;
    }
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

std::string MaiusculasSistema(std::string_view texto) {
    std::string out;
    out.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto b0 = static_cast<unsigned char>(texto[i]);
        // Two-byte sequences cover every letter changed here; anything else is
        // copied as it is.
        if ((b0 & 0xE0) == 0xC0 && i + 1 < texto.size() &&
            (static_cast<unsigned char>(texto[i + 1]) & 0xC0) == 0x80) {
            const char32_t c =
                (char32_t(b0 & 0x1F) << 6) | (static_cast<unsigned char>(texto[i + 1]) & 0x3F);
            AnexaUtf8(out, MaiusculaLatina(c));
            i += 2;
        } else if (b0 < 0x80) {
            out += static_cast<char>(MaiusculaLatina(b0));
            ++i;
        } else {
            out += texto[i];
            ++i;
        }
    }
    return out;
}

bool PrefixoSenhaValido(std::string_view prefixo) {
    int caracteres = 0;
    for (const char c : prefixo) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F)
            return false;
        if ((b & 0xC0) != 0x80)
            ++caracteres;
    }
    return caracteres == 3 && MaiusculasSistema(prefixo) == prefixo;
}

bool CodigoEhUmaPasta(std::string_view codigo) {
    if (Vazio(codigo))
        return false;
    bool soPontos = true;
    for (std::size_t i = 0; i < codigo.size(); ++i) {
        const auto b = static_cast<unsigned char>(codigo[i]);
        if (b == '/' || b == '\\' || b < 0x20 || b == 0x7F)
            return false;
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8.
        if (b == 0xC2 && i + 1 < codigo.size()) {
            const auto b1 = static_cast<unsigned char>(codigo[i + 1]);
            if (b1 >= 0x80 && b1 <= 0x9F)
                return false;
        }
        soPontos = soPontos && b == '.';
    }
    return !soPontos;
}

std::string CodigoEmpresa(std::string_view texto) {
    return Apara(MaiusculasAscii(texto));
}

ResultadoEmpresa ValidaNomeEmpresa(std::string_view texto) {
    if (Vazio(texto)) {
        return RecusaEmpresa{kMsgInformeEmpresa};
    }
    if (texto.find("ZEV") != std::string_view::npos) {
        return RecusaEmpresa{kMsgEmpresaInvalida};
    }
    if (texto.find(' ') != std::string_view::npos) {
        return RecusaEmpresa{kMsgEmpresaInvalida};
    }
    std::string codigo = CodigoEmpresa(texto);
    if (!CodigoEhUmaPasta(codigo)) {
        return RecusaEmpresa{kMsgEmpresaInvalida};
    }
    return codigo;
}

std::optional<RecusaLogin> VerificaLogin(std::optional<int> servidor, std::optional<int> empresa,
                                         std::string_view senhaDigitada) {
    if (!servidor) {
        return RecusaLogin{kMsgServidorInvalido, FocoLogin::Servidor};
    }
    // A list without a selection counts as "not entry 0" here.
    if (*servidor != 0 && (!empresa || *empresa != 0)) {
        return RecusaLogin{kMsgEmpresaInvalidaServidor, FocoLogin::Empresa};
    }
    if (!empresa) {
        return RecusaLogin{kMsgEmpresaInvalida, FocoLogin::Empresa};
    }
    if (Vazio(senhaDigitada)) {
        return RecusaLogin{kMsgInformeSenha, FocoLogin::Senha};
    }
    return std::nullopt;
}

bool SenhaConfere(int entradaEmpresa, std::string_view textoEntrada, std::string_view senhaDigitada,
                  const SenhasLogin& senhas) {
    const std::string digitada = Apara(senhaDigitada);
    switch (entradaEmpresa) {
    case 0:
        return SenhaHash::Verifica(digitada, senhas.senhaInterna);
    case 1:
        return IguaisTempoConstante(digitada, senhas.prefixoSenha + CodigoEmpresa(textoEntrada));
    default:
        return false;
    }
}

} // namespace zev
