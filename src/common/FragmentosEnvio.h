#pragma once
// The remote files a failed upload left behind under a temporary name. Only a
// file recorded here, and still of the recorded size, is the program's own to
// remove later: anything else on the server may be the user's. Qt-free, UTF-8;
// where the record is kept is the windows' choice.
//
// Text form, one fragment a line: server, folder, name and size separated by
// tabs, ending in LF. A tab, CR, LF or "%" inside a field is written as "%09",
// "%0D", "%0A" or "%25". Lines that do not read as a fragment are skipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

struct FragmentoEnvio {
    std::string servidor; // the server as the windows name it (host, port, user)
    std::string pasta;    // the remote folder, as PWD gives it
    std::string nome;     // the name as the server spells it
    std::int64_t tamanho = 0;
    friend bool operator==(const FragmentoEnvio&, const FragmentoEnvio&) = default;
};

class RegistroFragmentos {
public:
    static RegistroFragmentos Le(std::string_view texto);
    std::string Texto() const;

    // Records a fragment, replacing one of the same server, folder and name.
    void Anota(const FragmentoEnvio& fragmento);
    // Forgets a fragment (removed, or found changed).
    void Esquece(std::string_view servidor, std::string_view pasta, std::string_view nome);

    // Whether the remote file may be removed by the program: it is recorded, and
    // its size now (-1 when unknown) is the recorded one. Names compare exactly.
    bool PodeRemover(std::string_view servidor, std::string_view pasta, std::string_view nome,
                     std::int64_t tamanhoAtual) const;

    const std::vector<FragmentoEnvio>& Fragmentos() const { return fragmentos_; }

private:
    std::vector<FragmentoEnvio>::iterator Acha(std::string_view servidor, std::string_view pasta,
                                               std::string_view nome);

    std::vector<FragmentoEnvio> fragmentos_;
};

} // namespace zev
