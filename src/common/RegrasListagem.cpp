/*
 * Maps server paths and file names to the forms the lists show, and a shown name back to the
 * server's entry. The forward step loses case and outer spaces, so several entries can share one
 * shown name; the lookups therefore return the server's own spelling or an index. Two comparisons
 * are in use: NomeMostrado upper-cases only a to z, while ChaveNoServidor folds with DobraCaixa to
 * find names a case-blind server would merge.
 */
#include "RegrasListagem.h"

#include "CaixaNomes.h"
#include "Funcoes.h"

namespace zev {

namespace {
// The text in `de` must not be empty: find would match at i each time and the loop would never
// end.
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
    // "/notas" has become "FTP:\\\NOTAS" at this point, and its three backslashes are reduced to
    // two.
    return TrocaTodos(std::move(s), "\\\\\\", "\\\\");
}

// Both paths are compared exactly, so raizEmpresa has to be in the label form that RotuloDiretorio
// gives.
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

std::optional<std::size_t> EntradaParaBaixar(const std::vector<std::string>& listados,
                                             std::string_view grafia, std::string_view mostrado) {
    if (!grafia.empty()) {
        for (std::size_t i = 0; i < listados.size(); ++i)
            if (listados[i] == grafia)
                return i;
    }
    // Each pass covers the whole list before a looser one starts: for "A.TXT", with no grafia and
    // the list " a.txt", "a.txt", this one picks index 1, though index 0 also shows as "A.TXT".
    for (std::size_t i = 0; i < listados.size(); ++i)
        if (MaiusculasAscii(listados[i]) == mostrado)
            return i;
    for (std::size_t i = 0; i < listados.size(); ++i)
        if (MostradoComo(listados[i], mostrado))
            return i;
    return std::nullopt;
}

std::string ChaveNoServidor(std::string_view nome) {
    return DobraCaixa(Apara(nome));
}

std::vector<std::string> OutrasGrafias(std::string_view final,
                                       const std::vector<std::string>& listados) {
    const std::string chave = ChaveNoServidor(final);
    std::vector<std::string> outras;
    for (const std::string& l : listados)
        if (l != final && ChaveNoServidor(l) == chave)
            outras.push_back(l);
    return outras;
}

std::string TextoOutrasGrafias(const std::vector<std::string>& grafias) {
    if (grafias.empty())
        return {};
    std::string texto = "Já existe no servidor: ";
    for (std::size_t i = 0; i < grafias.size(); ++i)
        texto += (i > 0 ? ", " : "") + grafias[i];
    return texto;
}

} // namespace zev
