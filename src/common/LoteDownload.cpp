/*
 * Turns a selection of remote files and a local folder into paths, then builds the question asked
 * before the download and the summary shown after it. DestinosDownload comes first, since
 * NomesSubstituidos reads its result, and the names that gives feed TextoConfirmaDownloadLote.
 * Nothing here touches the disk: whether a path exists is asked through the caller's function. No
 * state is kept between calls.
 */
#include "LoteDownload.h"

#include <string_view>

namespace zev {
namespace {

const std::string kParagrafo = "\r\n\r\n";

// The last part of a name: a separator in a remote name must not steer the
// file into another folder.
std::string UltimaParte(const std::string& nome) {
    const std::size_t barra = nome.find_last_of("/\\");
    return barra == std::string::npos ? nome : nome.substr(barra + 1);
}

// The stored detail is used only for Erro; the other two reasons have fixed sentences and ignore
// it.
std::string Motivo(const ArquivoNaoBaixado& a) {
    switch (a.falha) {
    case FalhaDownload::Erro:
        return a.detalhe.empty() ? "Houve um erro ao baixar o arquivo." : a.detalhe;
    case FalhaDownload::Interrompido:
        return "Download interrompido: sem conexão com o servidor.";
    case FalhaDownload::Cancelado:
        return "Download cancelado pelo usuário.";
    }
    return a.detalhe;
}

} // namespace

std::vector<DestinoDownload> DestinosDownload(const std::string& pasta,
                                              const std::vector<std::string>& remotos,
                                              EstiloCaminho estilo) {
    const char separador = estilo == EstiloCaminho::Windows ? '\\' : '/';
    std::string base = pasta;
    // Either slash counts as an ending under both styles, so no second separator is added. An
    // empty folder stays empty, which leaves a relative name instead of one at the root.
    if (!base.empty() && base.back() != '/' && base.back() != '\\')
        base += separador;
    std::vector<DestinoDownload> destinos;
    for (const std::string& remoto : remotos) {
        DestinoDownload d;
        d.remoto = remoto;
        // With Windows style, folder C:\Dados and remote sub/rel.txt give C:\Dados\rel.txt here,
        // C:\DADOS\REL.TXT as the final path and REL.TXT as nomeLocal.
        d.escolhido = base + UltimaParte(remoto);
        d.nomes = NomesLocaisDownload(d.escolhido, estilo);
        d.nomeLocal = UltimaParte(d.nomes.final);
        destinos.push_back(std::move(d));
    }
    return destinos;
}

std::vector<std::string>
NomesSubstituidos(const std::vector<DestinoDownload>& destinos,
                  const std::function<bool(const std::string&)>& arquivoExiste) {
    std::vector<std::string> nomes;
    // The test uses the path as chosen, while the name reported is the upper-cased one the new
    // file will take.
    for (const DestinoDownload& d : destinos)
        if (arquivoExiste(d.escolhido))
            nomes.push_back(d.nomeLocal);
    return nomes;
}

std::string TextoConfirmaDownloadLote(const std::vector<std::string>& nomes,
                                      const std::string& pasta,
                                      const std::vector<std::string>& substituidos) {
    std::string texto = "Confirma o download dos " + QuantosArquivos(nomes.size()) + "?" +
                        kParagrafo + NomesDaPergunta(nomes) + kParagrafo +
                        "Para o diretorio: " + kParagrafo + pasta;
    if (substituidos.size() == 1)
        texto +=
            kParagrafo + "O arquivo abaixo já existe no diretório selecionado e será substituído:";
    else if (!substituidos.empty())
        texto += kParagrafo +
                 "Os arquivos abaixo já existem no diretório selecionado e serão substituídos:";
    if (!substituidos.empty())
        texto += kParagrafo + NomesDaPergunta(substituidos);
    return texto;
}

std::string TextoResumoDownloadLote(std::size_t total,
                                    const std::vector<ArquivoNaoBaixado>& naoBaixados) {
    std::vector<NaoTransferido> naoFeitos;
    for (const ArquivoNaoBaixado& a : naoBaixados)
        naoFeitos.push_back({a.nome, Motivo(a), a.falha == FalhaDownload::Cancelado});
    return TextoResumo(total, naoFeitos, {"Download concluído com êxito.", "baixado"});
}

} // namespace zev
