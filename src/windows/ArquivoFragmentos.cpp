/*
 * Keeps the fragments' record in one text file; RegistroFragmentos turns it into entries and back,
 * and receives the current time when read. Le, Grava and Aplica each take one process-wide lock
 * and then work through the LeSemTrava and GravaSemTrava pair. An empty path makes reads give an
 * empty record and writes do nothing.
 */
#include "ArquivoFragmentos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace zev {

namespace {
// The sessions of a batch sent side by side change the record from threads of
// their own: each change reads the file and writes it whole, one at a time.
std::mutex& TravaRegistro() {
    // One mutex for all instances, so two objects on the same path also wait for each other.
    static std::mutex trava;
    return trava;
}
} // namespace

ArquivoFragmentos::ArquivoFragmentos(QString caminho) : caminho_(std::move(caminho)) {}

QString ArquivoFragmentos::CaminhoDoUsuario(const Plataforma* plataforma) {
    const std::string pasta = plataforma ? plataforma->PastaDadosUsuario() : std::string();
    if (pasta.empty())
        return {};
    return QString::fromStdString(pasta) + QStringLiteral("fragmentos-envio.txt");
}

RegistroFragmentos ArquivoFragmentos::Le() const {
    if (caminho_.isEmpty())
        return {};
    const std::lock_guard<std::mutex> trava(TravaRegistro());
    return LeSemTrava();
}

// The caller must hold the lock. A file that cannot be opened, as on a first run, reads as an
// empty record.
RegistroFragmentos ArquivoFragmentos::LeSemTrava() const {
    QFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return RegistroFragmentos::Le(arquivo.readAll().toStdString(), Agora());
}

void ArquivoFragmentos::Grava(const RegistroFragmentos& registro) const {
    if (caminho_.isEmpty())
        return;
    const std::lock_guard<std::mutex> trava(TravaRegistro());
    GravaSemTrava(registro);
}

void ArquivoFragmentos::GravaSemTrava(const RegistroFragmentos& registro) const {
    // The data folder may not exist yet, and QSaveFile does not create it.
    QDir().mkpath(QFileInfo(caminho_).absolutePath());
    QSaveFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::WriteOnly))
        return;
    const std::string texto = registro.Texto();
    arquivo.write(texto.data(), static_cast<qint64>(texto.size()));
    // Only here does the new text take the file's place; until then the old one stays whole.
    arquivo.commit();
}

std::int64_t ArquivoFragmentos::Agora() {
    return QDateTime::currentSecsSinceEpoch();
}

void ArquivoFragmentos::Aplica(const MudancasRegistro& mudancas) const {
    if (mudancas.anotar.empty() && mudancas.esquecer.empty())
        return;
    if (caminho_.isEmpty())
        return;
    // Held over read, change and write, so no other thread's change falls in between. Le and Grava
    // would lock this non-recursive mutex again, hence the unlocked pair.
    const std::lock_guard<std::mutex> trava(TravaRegistro());
    RegistroFragmentos registro = LeSemTrava();
    registro.Aplica(mudancas);
    GravaSemTrava(registro);
}

} // namespace zev
