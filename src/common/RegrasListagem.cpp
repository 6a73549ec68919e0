#include "RegrasListagem.h"

#include "CaixaNomes.h"
#include "Funcoes.h"

namespace zev {

namespace {
std::string TrocaTodos(std::string texto, std::string_view de, std::string_view para) {
    // One pass from left to right; a replacement is never searched again.
    std::string r;
    std::size_t i = 0;
    while (true) {
        const std::size_t p = texto.find(de, i);
        if (p == std::string::npos)
            break;
        r.append(texto, i, p - i);
        r.append(para);
        i = p + de.size();
    }
    r.append(texto, i, std::string::npos);
    return r;
}
} // namespace

std::string RotuloDiretorio(std::string_view caminhoServidor) {
    std::string s = Apara(MaiusculasAscii(caminhoServidor));
    s = TrocaTodos(std::move(s), "/", "\\");
    if (s == "\\")
        s.clear();
    s = std::string(kRaizServidor) + s;
    return TrocaTodos(std::move(s), "\\\\\\", "\\\\");
}

bool MostraPai(std::string_view dirAtual, std::string_view raizEmpresa, bool modoInterno) {
    const bool naRaiz = dirAtual == kRaizServidor;
    const bool naEmpresa = !modoInterno && dirAtual == raizEmpresa;
    return !naRaiz && !naEmpresa;
}

std::optional<std::string> NomeMostrado(std::string_view listado, bool mostraPai) {
    // Upper-casing letters a to z touches neither spaces nor the bytes of other
    // characters, so it may follow the trim: one copy of the name instead of two.
    std::string nome = Apara(listado);
    MaiusculasAsciiNoLugar(nome);
    if (nome == "." || (nome == ".." && !mostraPai))
        return std::nullopt;
    return nome;
}

bool MostradoComo(std::string_view listado, std::string_view mostrado) {
    const std::optional<std::string> nome = NomeMostrado(listado, true);
    return nome && *nome == mostrado;
}

std::string ChaveNoServidor(std::string_view nome) {
    return DobraCaixa(Apara(nome));
}

} // namespace zev
