/*
 * Parses the whole file in the constructor, in one pass over its lines, and afterwards only
 * answers lookups. The section last read is carried along and becomes part of the map key for the
 * entries below it. A line that cannot be understood does not stop the parse: the first such line
 * number is kept and reading goes on.
 */
#include "ArquivoIni.h"

#include "Cp1252.h"
#include "TextoAscii.h"
#include "Utf8.h"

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

// Builds the map key: "Geral" and "SenhaFtp" give "GERAL/SENHAFTP". A key before the first section
// has no slash.
std::string Caminho(std::string_view secao, std::string_view chave) {
    std::string caminho = secao.empty() ? std::string() : std::string(secao) + '/';
    caminho += chave;
    return MaiusculasAscii(caminho);
}

} // namespace

ArquivoIni::ArquivoIni(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom)
        bytes.remove_prefix(kBom.size());
    // The encoding is decided once for the whole file, so a single malformed sequence makes all of
    // it read as CP1252.
    const std::string decodificado = Utf8Valido(bytes) ? std::string(bytes) : Cp1252ParaUtf8(bytes);
    std::string_view texto = decodificado;
    std::string secao;
    int numero = 0;
    while (!texto.empty()) {
        ++numero;
        const auto lf = texto.find('\n');
        // Without a final LF, find gives npos and substr takes all that is left; the text is then
        // emptied, which ends the loop.
        std::string_view linha = texto.substr(0, lf);
        texto = lf == std::string_view::npos ? std::string_view() : texto.substr(lf + 1);
        if (!linha.empty() && linha.back() == '\r')
            linha.remove_suffix(1);
        linha = Apara(linha);
        // A NUL would end the value wherever it reaches a C string: a
        // password cut short, a number read as its first digits.
        if (linha.find('\0') != std::string_view::npos) {
            if (linhaInvalida_ == 0)
                linhaInvalida_ = numero;
            continue;
        }
        // Blank lines leave here too, so front() below has a character to read.
        if (EhComentario(linha))
            continue;
        if (linha.front() == '[') {
            const auto fecha = linha.find(']');
            // Only a comment may follow the bracket: "[Geral] ; x" is a header, "[Geral] x" is not
            // and leaves the current section as it was.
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
            // If the last quote is also the first, the value was never closed. An entry marked
            // here keeps an empty value, so Valor alone cannot tell it from Chave="".
            if (ultima == 0 || !EhComentario(Apara(bruto.substr(ultima + 1))))
                entrada.valido = false;
            else
                entrada.valor = std::string(bruto.substr(1, ultima - 1));
        } else {
            entrada.valor = std::string(Apara(bruto.substr(0, bruto.find(';'))));
        }
        chaves_.push_back({numero, secao, std::string(chave)});
        // try_emplace leaves an existing entry untouched, which is how the first value wins, while
        // chaves_ above records the repeated key as well.
        valores_.try_emplace(Caminho(secao, chave), std::move(entrada));
    }
}

std::optional<std::string> ArquivoIni::Valor(std::string_view caminho) const {
    const auto it = valores_.find(MaiusculasAscii(caminho));
    if (it == valores_.end())
        return std::nullopt;
    return it->second.valor;
}

bool ArquivoIni::ValorInvalido(std::string_view caminho) const {
    const auto it = valores_.find(MaiusculasAscii(caminho));
    return it != valores_.end() && !it->second.valido;
}

} // namespace zev
