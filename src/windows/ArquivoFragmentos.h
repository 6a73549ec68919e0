#pragma once
// The record of the remote fragments failed uploads left, kept in a file of
// its own in the user's data folder so that it outlives the run: a folder the
// user can always write, unlike the program's own folder under Program Files. Every change reads
// the file again and replaces it whole: two windows of the program never lose
// each other's lines for long, and a torn write never leaves half a file.

#include "FragmentosEnvio.h"
#include "Plataforma.h"

#include <QString>

namespace zev {

class ArquivoFragmentos {
public:
    // An empty path keeps nothing: every fragment then counts as the user's.
    explicit ArquivoFragmentos(QString caminho);

    // "fragmentos-envio.txt" in the platform's user data folder; empty when
    // there is no platform or it names no such folder.
    static QString CaminhoDoUsuario(const Plataforma* plataforma);

    // Seconds since 1970 (UTC): when the record's entries are made and aged.
    static std::int64_t Agora();

    RegistroFragmentos Le() const;
    // Writes the record; a file that cannot be written leaves the fragments
    // unrecorded, which only means they stay on the server.
    void Grava(const RegistroFragmentos& registro) const;

    // Reads the record again, applies the changes and writes it.
    void Aplica(const MudancasRegistro& mudancas) const;

private:
    RegistroFragmentos LeSemTrava() const;
    void GravaSemTrava(const RegistroFragmentos& registro) const;

    QString caminho_;
};

} // namespace zev
