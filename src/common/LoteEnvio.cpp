/*
 * Builds the texts of a batch upload and finds files that would collide on the server.
 * NomesFinaisRepetidos produces the groups that TextoNomesRepetidos prints, and the failures
 * collected during the batch become one summary in TextoResumoLote. These are plain functions of
 * their arguments that send nothing and keep no state, so the caller decides when each is used.
 */
#include "LoteEnvio.h"

#include "RegrasListagem.h"

#include <utility>

namespace zev {
namespace {

const std::string kLinha = "\r\n";
const std::string kParagrafo = "\r\n\r\n";

std::string Aspas(const std::string& nome) {
    return "\"" + nome + "\"";
}

// The detail first (the server's words), then what became of the content.
std::string ComDetalhe(const std::string& detalhe, const std::string& frase) {
    return detalhe.empty() ? frase : detalhe + kLinha + frase;
}

// For NaoRenomeado, FinalApagado and Incerto the text must say where the new content is, so the
// caller has to fill temporario for these; an empty one would print as a pair of quotes with
// nothing inside.
std::string Motivo(const ArquivoNaoEnviado& a) {
    switch (a.falha) {
    case FalhaLote::Erro:
        return a.detalhe.empty() ? "Houve um erro ao enviar o arquivo." : a.detalhe;
    case FalhaLote::TamanhoDifere:
        return "O tamanho do arquivo no servidor não confere com o do arquivo enviado.";
    case FalhaLote::NaoRenomeado:
        return ComDetalhe(a.detalhe, "O conteúdo novo ficou no servidor como " +
                                         Aspas(a.temporario) + "; " + Aspas(a.nome) +
                                         " não foi alterado.");
    case FalhaLote::FinalApagado:
        return ComDetalhe(a.detalhe, "O conteúdo novo ficou no servidor como " +
                                         Aspas(a.temporario) + "; o arquivo anterior " +
                                         Aspas(a.nome) + " foi apagado.");
    case FalhaLote::Incerto:
        return ComDetalhe(a.detalhe, "O conteúdo novo ficou no servidor como " +
                                         Aspas(a.temporario) + " ou já como " + Aspas(a.nome) +
                                         ".");
    case FalhaLote::Interrompido:
        return "Envio interrompido: sem conexão com o servidor.";
    case FalhaLote::Cancelado:
        return "Envio cancelado pelo usuário.";
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new reason has no case.
    return a.detalhe;
}

} // namespace

std::string TextoConfirmaLote(const std::vector<std::string>& nomes,
                              const std::string& pastaRemota) {
    return "Confirma o envio dos " + QuantosArquivos(nomes.size()) + "?" + kParagrafo +
           NomesDaPergunta(nomes) + kParagrafo + "Para o diretorio: " + kParagrafo + pastaRemota;
}

std::string TextoConfirmaEnvioLote(std::size_t quantidade) {
    return "Confirma o envio da atualização de " + QuantosArquivos(quantidade) + "?";
}

// Compares each file with the ones after it, so the work grows with the square of the batch. For
// finals A.TXT, B.TXT, a.txt the first pass groups files 0 and 2, the second finds B.TXT alone and
// drops it, and the third is skipped.
std::vector<NomesRepetidos> NomesFinaisRepetidos(const std::vector<NomeDoLote>& arquivos) {
    std::vector<NomesRepetidos> grupos;
    // Marks files already taken into an earlier group, so that a group of three is not reported
    // again as a group of two.
    std::vector<bool> agrupado(arquivos.size(), false);
    for (std::size_t i = 0; i < arquivos.size(); ++i) {
        if (agrupado[i])
            continue;
        NomesRepetidos g{arquivos[i].final, {arquivos[i].local}};
        const std::string chave = ChaveNoServidor(arquivos[i].final);
        for (std::size_t j = i + 1; j < arquivos.size(); ++j) {
            if (!agrupado[j] && ChaveNoServidor(arquivos[j].final) == chave) {
                g.locais.push_back(arquivos[j].local);
                agrupado[j] = true;
            }
        }
        // A group of one is no collision. Moving g is fine because each pass builds a new one.
        if (g.locais.size() > 1)
            grupos.push_back(std::move(g));
    }
    return grupos;
}

std::string TextoNomesRepetidos(const std::vector<NomesRepetidos>& grupos,
                                const std::string& onde) {
    std::vector<std::string> linhas;
    // One line per group, such as "A.TXT: a.txt, A.txt".
    for (const NomesRepetidos& g : grupos)
        linhas.push_back(g.final + ": " + Junta(g.locais, ", "));
    return "Os arquivos abaixo teriam o mesmo nome " + onde + ":" + kParagrafo +
           Junta(linhas, kLinha) + kParagrafo + "Selecione apenas um arquivo de cada nome.";
}

std::string TextoArquivoDoLote(std::size_t numero, std::size_t total) {
    return "ARQUIVO " + std::to_string(numero) + " DE " + std::to_string(total);
}

std::string TextoResumoLote(std::size_t total, const std::vector<ArquivoNaoEnviado>& naoEnviados) {
    std::vector<NaoTransferido> naoFeitos;
    // The reason is worked out in full here, because TextoResumo sees only the finished text and
    // the cancelled flag, not the FalhaLote value.
    for (const ArquivoNaoEnviado& a : naoEnviados)
        naoFeitos.push_back({a.nome, Motivo(a), a.falha == FalhaLote::Cancelado});
    return TextoResumo(total, naoFeitos, {"Atualização concluída com êxito.", "enviado"});
}

} // namespace zev
