#pragma once
// The remote files an upload of this program may have left behind under a
// temporary name. Only a file recorded here, and still the same file (its size
// and, where the server tells it, its modification time), is the program's own
// to remove later: anything else on the server may be the user's. Qt-free,
// UTF-8; where the record is kept is the windows' choice.
//
// Text form, one fragment a line, fields separated by tabs, ending in LF:
// server, folder, name, size, modification time (MDTM's digits, or empty),
// state ("M", "A" or "P") and when it was recorded (seconds since 1970, UTC).
// A tab, CR, LF or "%" inside a field is written as "%09", "%0D", "%0A" or
// "%25". Lines that do not read as a fragment are skipped; a line of the older
// four-field form (server, folder, name, size) reads as a measured fragment
// recorded now.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zev {

// A field of the record's text: a tab, CR, LF or "%" written as "%09", "%0D",
// "%0A" or "%25", and read back; false for a "%" followed by anything else.
std::string CodificaCampo(std::string_view campo);
bool DecodificaCampo(std::string_view campo, std::string& texto);

enum class EstadoFragmento {
    Medido,    // the send failed after the server took it: `tamanho` and `hora` are the file's
    Aceito,    // the server took the send, then the session was lost: the file holds at most
               // `tamanho` bytes of ours, its size unknown
    Pretendido // about to be sent: whether the server ever took it is unknown
};

struct FragmentoEnvio {
    std::string servidor; // the server as the windows name it (host, port, user)
    std::string pasta;    // the remote folder, as PWD gives it
    std::string nome;     // the name as the program sent it or the server spells it
    std::int64_t tamanho = 0;
    std::string hora; // the server's modification time of the file (MDTM), empty when unknown
    EstadoFragmento estado = EstadoFragmento::Medido;
    std::int64_t anotadoEm = 0; // seconds since 1970, UTC
    friend bool operator==(const FragmentoEnvio&, const FragmentoEnvio&) = default;
};

// How long a fragment is remembered, and how many the record keeps at most: an
// older or surplus one is forgotten, and its file counts as the user's again.
inline constexpr std::int64_t kValidadeFragmentoSegundos = 30LL * 24 * 60 * 60;
inline constexpr std::size_t kMaximoFragmentos = 2000;

// Changes to the record that a rule decides and a window carries out.
struct MudancasRegistro {
    std::vector<FragmentoEnvio> anotar;
    std::vector<FragmentoEnvio> esquecer; // by server, folder and name
};

class RegistroFragmentos {
public:
    // Reads the text in one pass; fragments recorded more than
    // kValidadeFragmentoSegundos before `agora` are dropped, and of the rest
    // only the kMaximoFragmentos most recent are kept.
    static RegistroFragmentos Le(std::string_view texto, std::int64_t agora);
    std::string Texto() const;

    // Records a fragment, replacing one of the same server, folder and name.
    void Anota(const FragmentoEnvio& fragmento);
    // Forgets a fragment (removed, or found changed).
    void Esquece(std::string_view servidor, std::string_view pasta, std::string_view nome);
    void Aplica(const MudancasRegistro& mudancas);

    // The fragment of exactly this server, folder and name; nullptr when none.
    const FragmentoEnvio* Acha(std::string_view servidor, std::string_view pasta,
                               std::string_view nome) const;

    const std::vector<FragmentoEnvio>& Fragmentos() const { return fragmentos_; }

private:
    static std::string Chave(std::string_view servidor, std::string_view pasta,
                             std::string_view nome);
    void Reindexa();

    std::vector<FragmentoEnvio> fragmentos_;
    std::unordered_map<std::string, std::size_t> indice_;
};

} // namespace zev
