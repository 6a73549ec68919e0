/*
 * Walks the keys in file order and stops at the first that is unknown, misplaced or repeated. Only
 * names are looked at, not values, and letter case is ignored throughout.
 */
#include "ChavesConfiguracao.h"

#include "TextoAscii.h"

#include <algorithm>
#include <set>
#include <span>
#include <utility>

namespace zev {
namespace {

bool Contem(std::span<const std::string_view> nomes, std::string_view nome) {
    return std::any_of(nomes.begin(), nomes.end(),
                       [&](std::string_view n) { return IguaisSemCaixaAscii(n, nome); });
}

// The keys of a section; empty for a section the program does not read.
std::span<const std::string_view> ChavesDaSecao(std::string_view secao) {
    if (IguaisSemCaixaAscii(secao, "Geral"))
        return kChavesGeral;
    if (Contem(kSecoesPerfil, secao))
        return kChavesPerfil;
    return {};
}

} // namespace

std::optional<ChaveRecusada> ConfereChaves(const ArquivoIni& ini) {
    std::set<std::pair<std::string, std::string>> vistas;
    for (const ArquivoIni::Chave& c : ini.Chaves()) {
        std::string nome = c.secao.empty() ? c.nome : c.secao + '/' + c.nome;
        if (!Contem(ChavesDaSecao(c.secao), c.nome)) {
            // Tells a misplaced key from a misspelt one: "Host" under [Geral] is ForaDaSecao,
            // while "Hots" there is Desconhecida.
            const bool conhecida = Contem(kChavesGeral, c.nome) || Contem(kChavesPerfil, c.nome);
            return ChaveRecusada{conhecida ? FalhaChave::ForaDaSecao : FalhaChave::Desconhecida,
                                 c.linha, std::move(nome)};
        }
        // The insertion fails when the pair is already in the set; upper-casing makes "senhaftp"
        // repeat "SenhaFtp" within one section.
        if (!vistas.emplace(MaiusculasAscii(c.secao), MaiusculasAscii(c.nome)).second)
            return ChaveRecusada{FalhaChave::Repetida, c.linha, std::move(nome)};
    }
    return std::nullopt;
}

} // namespace zev
