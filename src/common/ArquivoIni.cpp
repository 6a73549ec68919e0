#include "ArquivoIni.h"

namespace zev {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Apara(std::string_view s) {
    const auto inicio = s.find_first_not_of(" \t");
    if (inicio == std::string_view::npos)
        return {};
    const auto fim = s.find_last_not_of(" \t");
    return s.substr(inicio, fim - inicio + 1);
}

bool EhComentario(std::string_view resto) {
    return resto.empty() || resto.front() == ';' || resto.front() == '#';
}

} // namespace

ArquivoIni::ArquivoIni(std::string_view texto) {
    if (texto.substr(0, kBom.size()) == kBom)
        texto.remove_prefix(kBom.size());
    std::string secao;
    int numero = 0;
    while (!texto.empty()) {
        ++numero;
        const auto lf = texto.find('\n');
        std::string_view linha = texto.substr(0, lf);
        texto = lf == std::string_view::npos ? std::string_view() : texto.substr(lf + 1);
        if (!linha.empty() && linha.back() == '\r')
            linha.remove_suffix(1);
        linha = Apara(linha);
        if (EhComentario(linha))
            continue;
        if (linha.front() == '[') {
            const auto fecha = linha.find(']');
            if (fecha == std::string_view::npos || !EhComentario(Apara(linha.substr(fecha + 1)))) {
                if (linhaInvalida_ == 0)
                    linhaInvalida_ = numero;
                continue;
            }
            secao = std::string(Apara(linha.substr(1, fecha - 1)));
            continue;
        }
        const auto igual = linha.find('=');
        const std::string_view chave =
            igual == std::string_view::npos ? std::string_view() : Apara(linha.substr(0, igual));
        if (chave.empty()) {
            if (linhaInvalida_ == 0)
                linhaInvalida_ = numero;
            continue;
        }
        const std::string_view bruto = Apara(linha.substr(igual + 1));
        Entrada entrada;
        if (!bruto.empty() && bruto.front() == '"') {
            // Between the first and the last quote of the line everything is
            // the value's own; after the last one only a comment may follow.
            const auto ultima = bruto.rfind('"');
            if (ultima == 0 || !EhComentario(Apara(bruto.substr(ultima + 1))))
                entrada.valido = false;
            else
                entrada.valor = std::string(bruto.substr(1, ultima - 1));
        } else {
            entrada.valor = std::string(Apara(bruto.substr(0, bruto.find(';'))));
        }
        std::string caminho = secao.empty() ? std::string() : secao + '/';
        caminho += chave;
        valores_[caminho] = std::move(entrada);
    }
}

std::optional<std::string> ArquivoIni::Valor(std::string_view caminho) const {
    const auto it = valores_.find(caminho);
    if (it == valores_.end())
        return std::nullopt;
    return it->second.valor;
}

bool ArquivoIni::ValorInvalido(std::string_view caminho) const {
    const auto it = valores_.find(caminho);
    return it != valores_.end() && !it->second.valido;
}

} // namespace zev
