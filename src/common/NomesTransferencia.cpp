/*
 * Derives the names a transfer works under, by text alone: nothing here creates, renames or looks
 * up a file. For uploads, TemporarioRemotoLivre starts from NomeTemporarioRemoto and numbers it
 * until it is free in the given listing. For downloads, NomesLocaisDownload gives the basic set,
 * and TemporarioLocal gives numbered variants cut to the length limit through ComSufixoNoLimite.
 */
#include "NomesTransferencia.h"

#include "CaixaNomes.h"
#include "RegrasAcesso.h"
#include "RegrasListagem.h"

#include <unordered_set>

namespace zev {
namespace {

// Spaces off both ends. Unlike Apara there is no 255-character cut: a longer
// path cut short would name another file or folder.
std::string SemEspacosNasPontas(std::string_view texto) {
    const auto ini = texto.find_first_not_of(' ');
    if (ini == std::string_view::npos) {
        return {};
    }
    const auto fim = texto.find_last_not_of(' ');
    return std::string(texto.substr(ini, fim - ini + 1));
}

// On POSIX the folder part must keep its case, or the path would lead to a different folder:
// /home/ana/rel.txt becomes /home/ana/REL.TXT.
std::string Maiusculo(std::string_view caminho, EstiloCaminho estilo) {
    if (estilo == EstiloCaminho::Windows) {
        return MaiusculasAscii(caminho);
    }
    const auto barra = caminho.rfind('/');
    const std::size_t inicioNome = barra == std::string_view::npos ? 0 : barra + 1;
    return std::string(caminho.substr(0, inicioNome)) + MaiusculasAscii(caminho.substr(inicioNome));
}

} // namespace

std::string NomeTemporarioRemoto(std::string_view nomeFinal) {
    // The first dot counts, not the last, so A.B.TXT gives A.SUB. Different final names can
    // therefore share one temporary name.
    const auto ponto = nomeFinal.find('.');
    std::string temporario = ponto == std::string_view::npos
                                 ? std::string(nomeFinal)
                                 : std::string(nomeFinal.substr(0, ponto + 1)) + "SUB";
    // Servers on Windows do not tell letter case apart.
    if (MesmoNomeSemCaixa(temporario, nomeFinal)) {
        temporario = std::string(nomeFinal) + ".SUB";
    }
    return temporario;
}

std::optional<std::string> TemporarioRemotoLivre(std::string_view nomeFinal,
                                                 const std::vector<std::string>& listados) {
    constexpr int kTentativas = 1000;
    std::unordered_set<std::string> ocupados;
    for (const std::string& l : listados)
        ocupados.insert(ChaveNoServidor(l));
    // The final name is reserved even when the listing lacks it. For PEDIDO.1.SUB with PEDIDO.SUB
    // taken, try 1 would produce the final name itself, so the result is PEDIDO.2.SUB.
    ocupados.insert(ChaveNoServidor(nomeFinal));
    const std::string primeiro = NomeTemporarioRemoto(nomeFinal);
    // Every temporary name ends in ".SUB"; the number goes before it.
    const std::string base = primeiro.substr(0, primeiro.size() - 3);
    for (int i = 0; i < kTentativas; ++i) {
        std::string candidato = i == 0 ? primeiro : base + std::to_string(i) + ".SUB";
        if (!ocupados.contains(ChaveNoServidor(candidato)))
            return candidato;
    }
    return std::nullopt;
}

NomesDownload NomesLocaisDownload(std::string_view caminhoEscolhido, EstiloCaminho estilo) {
    const std::string escolhido(caminhoEscolhido);
    NomesDownload n;
    n.temporario = SemEspacosNasPontas(Maiusculo(escolhido + ".ZEV", estilo));
    n.final = SemEspacosNasPontas(Maiusculo(escolhido, estilo));
    // The backup keeps the spelling as chosen, neither upper-cased nor trimmed.
    n.backup = escolhido + ".Old";
    return n;
}

namespace {

bool Continuacao(char c) {
    // UTF-8 continuation bytes have the top bits 10; lead bytes and ASCII do not.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t InicioDoNome(std::string_view caminho, EstiloCaminho estilo) {
    const auto barra = caminho.find_last_of(estilo == EstiloCaminho::Windows ? "\\/" : "/");
    return barra == std::string_view::npos ? 0 : barra + 1;
}

} // namespace

std::size_t TamanhoNomeLocal(std::string_view nome, EstiloCaminho estilo) {
    if (estilo == EstiloCaminho::Posix)
        return nome.size();
    // One UTF-16 unit per character, two for one outside the basic plane (four
    // UTF-8 bytes); a stray byte counts as a character of its own.
    std::size_t unidades = 0;
    // Only lead bytes add to the count: "é" takes two bytes but counts one, and a four-byte emoji
    // counts two.
    for (char c : nome) {
        if (Continuacao(c))
            continue;
        unidades += (static_cast<unsigned char>(c) & 0xF8) == 0xF0 ? 2 : 1;
    }
    return unidades;
}

bool NomeLocalCabe(std::string_view caminho, EstiloCaminho estilo) {
    return TamanhoNomeLocal(caminho.substr(InicioDoNome(caminho, estilo)), estilo) <=
           kLimiteNomeLocal;
}

// Only the last name is shortened; the folders and the suffix stay whole. On POSIX a 255-byte
// ASCII name with ".ZEV" is cut to 251 bytes. If the suffix alone exceeds the limit, the name ends
// up empty and the result is still too long.
std::string ComSufixoNoLimite(std::string_view caminho, std::string_view sufixo,
                              EstiloCaminho estilo) {
    const std::size_t inicio = InicioDoNome(caminho, estilo);
    std::string_view nome = caminho.substr(inicio);
    const std::size_t doSufixo = TamanhoNomeLocal(sufixo, estilo);
    while (!nome.empty() && TamanhoNomeLocal(nome, estilo) + doSufixo > kLimiteNomeLocal) {
        // Off the end, one whole character at a time.
        std::size_t fim = nome.size() - 1;
        // Steps back to the lead byte so that a cut never leaves half a character.
        while (fim > 0 && Continuacao(nome[fim]))
            --fim;
        nome = nome.substr(0, fim);
    }
    return std::string(caminho.substr(0, inicio)) + std::string(nome) + std::string(sufixo);
}

std::string TemporarioLocal(std::string_view caminhoFinal, int tentativa, EstiloCaminho estilo) {
    const std::string sufixo =
        tentativa == 0 ? std::string(".ZEV") : "." + std::to_string(tentativa) + ".ZEV";
    return ComSufixoNoLimite(caminhoFinal, sufixo, estilo);
}

} // namespace zev
