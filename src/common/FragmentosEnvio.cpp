#include "FragmentosEnvio.h"

#include <algorithm>
#include <charconv>

namespace zev {
namespace {

std::string Codifica(std::string_view campo) {
    std::string s;
    s.reserve(campo.size());
    for (char c : campo) {
        switch (c) {
        case '%':
            s += "%25";
            break;
        case '\t':
            s += "%09";
            break;
        case '\r':
            s += "%0D";
            break;
        case '\n':
            s += "%0A";
            break;
        default:
            s += c;
        }
    }
    return s;
}

bool Decodifica(std::string_view campo, std::string& s) {
    s.clear();
    for (std::size_t i = 0; i < campo.size(); ++i) {
        if (campo[i] != '%') {
            s += campo[i];
            continue;
        }
        const std::string_view codigo = campo.substr(i + 1, 2);
        if (codigo == "25")
            s += '%';
        else if (codigo == "09")
            s += '\t';
        else if (codigo == "0D")
            s += '\r';
        else if (codigo == "0A")
            s += '\n';
        else
            return false;
        i += 2;
    }
    return true;
}

// The tab-separated fields of one line.
std::vector<std::string_view> Campos(std::string_view linha) {
    std::vector<std::string_view> campos;
    for (;;) {
        const auto tab = linha.find('\t');
        campos.push_back(linha.substr(0, tab));
        if (tab == std::string_view::npos)
            return campos;
        linha.remove_prefix(tab + 1);
    }
}

} // namespace

RegistroFragmentos RegistroFragmentos::Le(std::string_view texto) {
    RegistroFragmentos r;
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);
        if (!linha.empty() && linha.back() == '\r')
            linha.remove_suffix(1);
        const auto campos = Campos(linha);
        if (campos.size() != 4)
            continue;
        FragmentoEnvio f;
        const std::string_view t = campos[3];
        const auto lido = std::from_chars(t.data(), t.data() + t.size(), f.tamanho);
        if (lido.ec != std::errc() || lido.ptr != t.data() + t.size() || f.tamanho < 0)
            continue;
        if (!Decodifica(campos[0], f.servidor) || !Decodifica(campos[1], f.pasta) ||
            !Decodifica(campos[2], f.nome) || f.nome.empty())
            continue;
        r.Anota(f);
    }
    return r;
}

std::string RegistroFragmentos::Texto() const {
    std::string s;
    for (const FragmentoEnvio& f : fragmentos_) {
        s += Codifica(f.servidor) + '\t' + Codifica(f.pasta) + '\t' + Codifica(f.nome) + '\t' +
             std::to_string(f.tamanho) + '\n';
    }
    return s;
}

std::vector<FragmentoEnvio>::iterator
RegistroFragmentos::Acha(std::string_view servidor, std::string_view pasta, std::string_view nome) {
    return std::find_if(fragmentos_.begin(), fragmentos_.end(), [&](const FragmentoEnvio& f) {
        return f.servidor == servidor && f.pasta == pasta && f.nome == nome;
    });
}

void RegistroFragmentos::Anota(const FragmentoEnvio& fragmento) {
    auto it = Acha(fragmento.servidor, fragmento.pasta, fragmento.nome);
    if (it != fragmentos_.end())
        *it = fragmento;
    else
        fragmentos_.push_back(fragmento);
}

void RegistroFragmentos::Esquece(std::string_view servidor, std::string_view pasta,
                                 std::string_view nome) {
    auto it = Acha(servidor, pasta, nome);
    if (it != fragmentos_.end())
        fragmentos_.erase(it);
}

bool RegistroFragmentos::PodeRemover(std::string_view servidor, std::string_view pasta,
                                     std::string_view nome, std::int64_t tamanhoAtual) const {
    if (tamanhoAtual < 0)
        return false;
    return std::any_of(fragmentos_.begin(), fragmentos_.end(), [&](const FragmentoEnvio& f) {
        return f.servidor == servidor && f.pasta == pasta && f.nome == nome &&
               f.tamanho == tamanhoAtual;
    });
}

} // namespace zev
