#include "LoteEnvio.h"

#include "RegrasListagem.h"

#include <utility>

namespace zev {
namespace {

const std::string kLinha = "\r\n";
const std::string kParagrafo = "\r\n\r\n";

std::string Junta(const std::vector<std::string>& partes, const std::string& entre) {
    std::string texto;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i > 0)
            texto += entre;
        texto += partes[i];
    }
    return texto;
}

std::string Aspas(const std::string& nome) {
    return "\"" + nome + "\"";
}

// The detail first (the server's words), then what became of the content.
std::string ComDetalhe(const std::string& detalhe, const std::string& frase) {
    return detalhe.empty() ? frase : detalhe + kLinha + frase;
}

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
    return a.detalhe;
}

std::string Arquivos(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " arquivo" : " arquivos");
}

} // namespace

std::string TextoConfirmaLote(const std::vector<std::string>& nomes,
                              const std::string& pastaRemota) {
    const std::size_t mostrados =
        nomes.size() > kNomesNaPergunta + 1 ? kNomesNaPergunta : nomes.size();
    std::string texto = "Confirma o envio dos " + Arquivos(nomes.size()) + "?" + kParagrafo;
    texto += Junta(std::vector<std::string>(nomes.begin(), nomes.begin() + mostrados), kLinha);
    if (mostrados < nomes.size())
        texto += kLinha + "e mais " + std::to_string(nomes.size() - mostrados);
    return texto + kParagrafo + "Para o diretorio: " + kParagrafo + pastaRemota;
}

std::string TextoConfirmaEnvioLote(std::size_t quantidade) {
    return "Confirma o envio da atualização de " + Arquivos(quantidade) + "?";
}

std::vector<NomesRepetidos> NomesFinaisRepetidos(const std::vector<NomeDoLote>& arquivos) {
    std::vector<NomesRepetidos> grupos;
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
        if (g.locais.size() > 1)
            grupos.push_back(std::move(g));
    }
    return grupos;
}

std::string TextoNomesRepetidos(const std::vector<NomesRepetidos>& grupos) {
    std::vector<std::string> linhas;
    for (const NomesRepetidos& g : grupos)
        linhas.push_back(g.final + ": " + Junta(g.locais, ", "));
    return "Os arquivos abaixo teriam o mesmo nome no servidor:" + kParagrafo +
           Junta(linhas, kLinha) + kParagrafo + "Selecione apenas um arquivo de cada nome.";
}

std::string TextoArquivoDoLote(std::size_t numero, std::size_t total) {
    return "ARQUIVO " + std::to_string(numero) + " DE " + std::to_string(total);
}

std::string TextoResumoLote(std::size_t total, const std::vector<ArquivoNaoEnviado>& naoEnviados) {
    const std::size_t enviados = naoEnviados.size() >= total ? 0 : total - naoEnviados.size();
    if (naoEnviados.empty())
        return "Atualização concluída com êxito." + kParagrafo + "Os " + Arquivos(total) +
               " foram enviados.";
    std::string texto;
    if (enviados == 0)
        texto = "Nenhum dos " + Arquivos(total) + " foi enviado.";
    else if (enviados == 1)
        texto = "Foi enviado 1 de " + Arquivos(total) + ".";
    else
        texto = "Foram enviados " + std::to_string(enviados) + " de " + Arquivos(total) + ".";
    // Reasons in the order they first came, each with the files it stopped.
    struct Motivos {
        std::string motivo;
        std::vector<std::string> nomes;
        bool cancelado;
    };
    std::vector<Motivos> motivos;
    for (const ArquivoNaoEnviado& a : naoEnviados) {
        const std::string m = Motivo(a);
        auto it = motivos.begin();
        while (it != motivos.end() && it->motivo != m)
            ++it;
        if (it == motivos.end())
            motivos.push_back({m, {a.nome}, a.falha == FalhaLote::Cancelado});
        else
            it->nomes.push_back(a.nome);
    }
    // The user's own cancel stands apart from the names it stopped.
    std::vector<std::string> blocos;
    for (const Motivos& m : motivos)
        blocos.push_back(Junta(m.nomes, ", ") + (m.cancelado ? kParagrafo : kLinha) + m.motivo);
    return texto + kParagrafo + "Não foram enviados:" + kParagrafo + Junta(blocos, kParagrafo);
}

} // namespace zev
