/*
 * Keeps the list of remote fragments in memory and converts it to and from its tab-separated text.
 * Le splits each line, checks its numbers and state, decodes the text fields and hands the result
 * to Anota; Texto writes the seven fields back. The vector holds the fragments in order, and the
 * hash index maps server, folder and name to a position in it, so the two must change together:
 * Anota extends both, while a removal shifts positions and needs Reindexa before the next lookup.
 */
#include "FragmentosEnvio.h"

#include <algorithm>
#include <charconv>

namespace zev {

std::string CodificaCampo(std::string_view campo) {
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

// One pass from left to right, so "%2509" gives the text "%09" and not a tab. On false, s holds
// only the part decoded so far; Le then drops the line.
bool DecodificaCampo(std::string_view campo, std::string& s) {
    s.clear();
    for (std::size_t i = 0; i < campo.size(); ++i) {
        if (campo[i] != '%') {
            s += campo[i];
            continue;
        }
        // A "%" at the very end gives an empty code, which fails below like an unknown one.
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

namespace {

// The tab-separated fields of one line; at most `maximo` + 1, which is enough
// to tell a line with a field too many.
std::size_t Campos(std::string_view linha, std::string_view* campos, std::size_t maximo) {
    std::size_t n = 0;
    for (;;) {
        const auto tab = linha.find('\t');
        campos[n++] = linha.substr(0, tab);
        // Stopping at `maximo` + 1 fields keeps the writes inside the caller's array, which Le
        // sizes at kCampos + 1.
        if (tab == std::string_view::npos || n > maximo)
            return n;
        linha.remove_prefix(tab + 1);
    }
}

bool Numero(std::string_view t, std::int64_t& valor) {
    // The number must fill the whole field: "12x", an empty field, a negative value or one too
    // large for 64 bits is refused.
    const auto lido = std::from_chars(t.data(), t.data() + t.size(), valor);
    return lido.ec == std::errc() && lido.ptr == t.data() + t.size() && valor >= 0;
}

bool Hora(std::string_view t) {
    // An empty field passes, as it means the time is unknown.
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

char Letra(EstadoFragmento e) {
    switch (e) {
    case EstadoFragmento::Medido:
        return 'M';
    case EstadoFragmento::Aceito:
        return 'A';
    case EstadoFragmento::Pretendido:
        return 'P';
    }
    return 'M';
}

bool Estado(std::string_view t, EstadoFragmento& e) {
    if (t == "M")
        e = EstadoFragmento::Medido;
    else if (t == "A")
        e = EstadoFragmento::Aceito;
    else if (t == "P")
        e = EstadoFragmento::Pretendido;
    else
        return false;
    return true;
}

} // namespace

std::string RegistroFragmentos::Chave(std::string_view servidor, std::string_view pasta,
                                      std::string_view nome) {
    // No field holds a NUL: the windows send no such name.
    std::string chave;
    chave.reserve(servidor.size() + pasta.size() + nome.size() + 2);
    // The separators keep ("a", "bc") apart from ("ab", "c").
    chave.append(servidor).append(1, '\0').append(pasta).append(1, '\0').append(nome);
    return chave;
}

void RegistroFragmentos::Reindexa() {
    indice_.clear();
    for (std::size_t i = 0; i < fragmentos_.size(); ++i) {
        const FragmentoEnvio& f = fragmentos_[i];
        indice_[Chave(f.servidor, f.pasta, f.nome)] = i;
    }
}

RegistroFragmentos RegistroFragmentos::Le(std::string_view texto, std::int64_t agora) {
    RegistroFragmentos r;
    constexpr std::size_t kCampos = 7;
    std::string_view campos[kCampos + 1];
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);
        // Accepts CRLF line ends. A CR inside a field is written as "%0D", so none of a field's
        // own text is cut here.
        if (!linha.empty() && linha.back() == '\r')
            linha.remove_suffix(1);
        const std::size_t n = Campos(linha, campos, kCampos);
        if (n != kCampos && n != 4)
            continue;
        FragmentoEnvio f;
        // The four-field form carries no date, so it keeps this one; the seven-field form
        // overwrites it below.
        f.anotadoEm = agora;
        if (!Numero(campos[3], f.tamanho))
            continue;
        if (n == kCampos) {
            if (!Hora(campos[4]) || !Estado(campos[5], f.estado) || !Numero(campos[6], f.anotadoEm))
                continue;
            f.hora = std::string(campos[4]);
        }
        if (!DecodificaCampo(campos[0], f.servidor) || !DecodificaCampo(campos[1], f.pasta) ||
            !DecodificaCampo(campos[2], f.nome) || f.nome.empty())
            continue;
        if (agora - f.anotadoEm > kValidadeFragmentoSegundos)
            continue;
        // Going through Anota lets the last valid line of a repeated key win, in the position of
        // the first.
        r.Anota(f);
    }
    if (r.fragmentos_.size() > kMaximoFragmentos) {
        // The most recent ones stay, in the order they were read.
        std::vector<std::int64_t> datas;
        datas.reserve(r.fragmentos_.size());
        for (const FragmentoEnvio& f : r.fragmentos_)
            datas.push_back(f.anotadoEm);
        const auto corte = datas.end() - static_cast<std::ptrdiff_t>(kMaximoFragmentos);
        // Puts the oldest date that may stay at `corte` without a full sort. With a limit of 2 and
        // dates 7, 7, 9, `limite` is 7 and one place is left for it: the walk from the end keeps 9
        // and the later 7.
        std::nth_element(datas.begin(), corte, datas.end());
        const std::int64_t limite = *corte;
        // Those recorded exactly at the limit fill the places left, latest first.
        std::size_t noLimite = static_cast<std::size_t>(
            std::count(corte, datas.end(), limite)); // how many at the limit may stay
        std::vector<FragmentoEnvio> ficam;
        ficam.reserve(kMaximoFragmentos);
        for (auto it = r.fragmentos_.rbegin(); it != r.fragmentos_.rend(); ++it) {
            if (it->anotadoEm > limite || (it->anotadoEm == limite && noLimite > 0)) {
                if (it->anotadoEm == limite)
                    --noLimite;
                ficam.push_back(std::move(*it));
            }
        }
        std::reverse(ficam.begin(), ficam.end());
        r.fragmentos_ = std::move(ficam);
        // The index still holds positions in the longer list.
        r.Reindexa();
    }
    return r;
}

std::string RegistroFragmentos::Texto() const {
    std::string s;
    for (const FragmentoEnvio& f : fragmentos_) {
        s += CodificaCampo(f.servidor) + '\t' + CodificaCampo(f.pasta) + '\t' +
             CodificaCampo(f.nome) + '\t' + std::to_string(f.tamanho) + '\t' + f.hora + '\t' +
             Letra(f.estado) + '\t' + std::to_string(f.anotadoEm) + '\n';
    }
    return s;
}

const FragmentoEnvio* RegistroFragmentos::Acha(std::string_view servidor, std::string_view pasta,
                                               std::string_view nome) const {
    const auto it = indice_.find(Chave(servidor, pasta, nome));
    // The pointer goes into the vector, so a later Anota, Esquece or Aplica may invalidate it.
    return it == indice_.end() ? nullptr : &fragmentos_[it->second];
}

void RegistroFragmentos::Anota(const FragmentoEnvio& fragmento) {
    // A new key takes the current size as its index, the very position push_back fills next; a
    // known key keeps its place and only its content changes.
    const auto [it, novo] = indice_.try_emplace(
        Chave(fragmento.servidor, fragmento.pasta, fragmento.nome), fragmentos_.size());
    if (novo)
        fragmentos_.push_back(fragmento);
    else
        fragmentos_[it->second] = fragmento;
}

void RegistroFragmentos::Esquece(std::string_view servidor, std::string_view pasta,
                                 std::string_view nome) {
    const auto it = indice_.find(Chave(servidor, pasta, nome));
    if (it == indice_.end())
        return;
    fragmentos_.erase(fragmentos_.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Every fragment after the erased one moved down a position.
    Reindexa();
}

void RegistroFragmentos::Aplica(const MudancasRegistro& mudancas) {
    // Forgetting comes first, so a fragment present in both lists ends up recorded.
    for (const FragmentoEnvio& f : mudancas.esquecer)
        Esquece(f.servidor, f.pasta, f.nome);
    for (const FragmentoEnvio& f : mudancas.anotar)
        Anota(f);
}

} // namespace zev
