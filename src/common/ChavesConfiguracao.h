#pragma once
// The keys the settings file may hold, section by section, and the check that
// the file holds no other: a key the program does not know (a typing slip, a
// key in another section) would otherwise be ignored without a word, and a key
// given twice would leave the reader guessing which one counts.

#include "ArquivoIni.h"

#include <optional>
#include <string>
#include <string_view>

namespace zev {

// [Geral]. A new setting of the program is one more line here; one name a
// line, so that settings added side by side never touch the same line.
// clang-format off
inline constexpr std::string_view kChavesGeral[] = {
    "PrefixoMaquina",
    "SenhaFtp",
    "SenhaInterna",
    "PrefixoSenha",
    "TempoOcioso",
    "RaizUnidade",
    "ConfereHash",
    "ConexoesSimultaneas",
    "EsperaReconexao",
};
// clang-format on

// [Perfil0], [Perfil1] and [Perfil2], each with the same keys.
inline constexpr std::string_view kSecoesPerfil[] = {"Perfil0", "Perfil1", "Perfil2"};
inline constexpr std::string_view kChavesPerfil[] = {
    "Host", "Porta", "Usuario", "Tls", "SenhaFtp", "PastaEmpresa",
};

enum class FalhaChave {
    Desconhecida, // no section has it
    ForaDaSecao,  // another section has it, or it stands before any section
    Repetida,     // the same key once more in its section
};

struct ChaveRecusada {
    FalhaChave falha;
    int linha;
    std::string nome; // "Secao/Chave" as typed ("Chave" before any section)
};

// The first key of the file, in the order written, that is not where the
// program reads it; nullopt when every key is.
std::optional<ChaveRecusada> ConfereChaves(const ArquivoIni& ini);

} // namespace zev
