/*
 * Brings a typed password to its login form, then compares or hashes it in that form.
 */
#include "SenhaInterna.h"

#include "Funcoes.h"
#include "RegrasAcesso.h"
#include "SenhaHash.h"

namespace zev {

std::string FormaSenhaInterna(std::string_view digitada) {
    return Apara(MaiusculasSistema(std::string(digitada)));
}

bool SenhasInternasIguais(std::string_view primeira, std::string_view segunda) {
    return FormaSenhaInterna(primeira) == FormaSenhaInterna(segunda);
}

std::string LinhaSenhaInterna(std::string_view digitada) {
    const std::string senha = FormaSenhaInterna(digitada);
    // Tested after trimming, so a password of spaces only throws before any hashing.
    if (Vazio(senha)) {
        throw SenhaInternaVazia();
    }
    return "SenhaInterna=" + SenhaHash::Gera(senha);
}

} // namespace zev
