/*
 * Builds the Portuguese texts about a batch of files: the name list of a question and the summary
 * of what was and was not transferred. Junta does the joining for both, and PalavrasResumo
 * supplies the participle and the success line, so the summary is not tied to one operation. The
 * summary opens with the counts and then groups the failures by reason.
 */
#include "TextoLote.h"

namespace zev {
namespace {

const std::string kLinha = "\r\n";
const std::string kParagrafo = "\r\n\r\n";

} // namespace

std::string Junta(const std::vector<std::string>& partes, const std::string& entre) {
    std::string texto;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i > 0)
            texto += entre;
        texto += partes[i];
    }
    return texto;
}

std::string QuantosArquivos(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " arquivo" : " arquivos");
}

std::string NomesDaPergunta(const std::vector<std::string>& nomes) {
    // One name over the limit is still listed, so the closing "e mais" count is always at least 2.
    const std::size_t mostrados =
        nomes.size() > kNomesNaPergunta + 1 ? kNomesNaPergunta : nomes.size();
    std::string texto =
        Junta(std::vector<std::string>(nomes.begin(), nomes.begin() + mostrados), kLinha);
    if (mostrados < nomes.size())
        texto += kLinha + "e mais " + std::to_string(nomes.size() - mostrados);
    return texto;
}

std::string TextoResumo(std::size_t total, const std::vector<NaoTransferido>& naoFeitos,
                        const PalavrasResumo& palavras) {
    const std::string& feito = palavras.participio;
    // The sizes are unsigned: without the test, more failures than total would wrap to a huge
    // count.
    const std::size_t feitos = naoFeitos.size() >= total ? 0 : total - naoFeitos.size();
    if (naoFeitos.empty())
        return palavras.sucesso + kParagrafo + "Os " + QuantosArquivos(total) + " foram " + feito +
               "s.";
    std::string texto;
    if (feitos == 0)
        texto = "Nenhum dos " + QuantosArquivos(total) + " foi " + feito + ".";
    else if (feitos == 1)
        texto = "Foi " + feito + " 1 de " + QuantosArquivos(total) + ".";
    else
        texto = "Foram " + feito + "s " + std::to_string(feitos) + " de " + QuantosArquivos(total) +
                ".";
    struct Motivos {
        std::string motivo;
        std::vector<std::string> nomes;
        bool cancelado;
    };
    std::vector<Motivos> motivos;
    // Groups keep the order in which their reasons first appear, and the first entry's cancelado
    // decides the layout of its group: a and b failing for one reason give "a, b" with the reason
    // on the next line.
    for (const NaoTransferido& n : naoFeitos) {
        auto it = motivos.begin();
        while (it != motivos.end() && it->motivo != n.motivo)
            ++it;
        if (it == motivos.end())
            motivos.push_back({n.motivo, {n.nome}, n.cancelado});
        else
            it->nomes.push_back(n.nome);
    }
    // The user's own cancel stands apart from the names it stopped.
    std::vector<std::string> blocos;
    for (const Motivos& m : motivos)
        blocos.push_back(Junta(m.nomes, ", ") + (m.cancelado ? kParagrafo : kLinha) + m.motivo);
    return texto + kParagrafo + "Não foram " + feito + "s:" + kParagrafo +
           Junta(blocos, kParagrafo);
}

} // namespace zev
