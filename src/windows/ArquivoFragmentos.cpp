#include "ArquivoFragmentos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zev {

ArquivoFragmentos::ArquivoFragmentos(QString caminho) : caminho_(std::move(caminho)) {}

RegistroFragmentos ArquivoFragmentos::Le() const {
    if (caminho_.isEmpty())
        return {};
    QFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return RegistroFragmentos::Le(arquivo.readAll().toStdString());
}

void ArquivoFragmentos::Grava(const RegistroFragmentos& registro) const {
    if (caminho_.isEmpty())
        return;
    QDir().mkpath(QFileInfo(caminho_).absolutePath());
    QSaveFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::WriteOnly))
        return;
    const std::string texto = registro.Texto();
    arquivo.write(texto.data(), static_cast<qint64>(texto.size()));
    arquivo.commit();
}

void ArquivoFragmentos::Anota(const FragmentoEnvio& fragmento) const {
    RegistroFragmentos registro = Le();
    registro.Anota(fragmento);
    Grava(registro);
}

void ArquivoFragmentos::Esquece(const std::string& servidor, const std::string& pasta,
                                const std::string& nome) const {
    RegistroFragmentos registro = Le();
    registro.Esquece(servidor, pasta, nome);
    Grava(registro);
}

} // namespace zev
