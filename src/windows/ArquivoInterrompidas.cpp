/*
 * Keeps the record of interrupted transfers in a text file, and names servers and restart reasons
 * in the terms the record and the windows use. Anota, Esquece and Arruma each load the record
 * through Le, change it in memory and replace the file through Grava. With an empty path, reading
 * gives an empty record and writing does nothing.
 */
#include "ArquivoInterrompidas.h"

#include "ArquivoFragmentos.h"
#include "FtpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zev {

// Port 21 and user "ana" on host "servidor" give "servidor:21 ana". Esquece looks entries up by
// such a text, so a changed format would no longer match those already on disk.
std::string ServidorDoRegistro(const ftp::FtpClient& c) {
    const ftp::ClientSettings& s = c.Settings();
    return s.host + ":" + std::to_string(s.port) + " " + s.user;
}

MotivoRecomeco MotivoDoRecomeco(ftp::FromStartReason razao) {
    // There is no default case, so a compiler can warn when a new reason is left out.
    switch (razao) {
    case ftp::FromStartReason::NoResume:
    case ftp::FromStartReason::RestRefused:
        return MotivoRecomeco::SemRetomada;
    case ftp::FromStartReason::FileChanged:
        return MotivoRecomeco::ArquivoMudou;
    case ftp::FromStartReason::TailDiffers:
        return MotivoRecomeco::DadosNaoConferem;
    case ftp::FromStartReason::None:
    case ftp::FromStartReason::NoPartial:
        break;
    }
    return MotivoRecomeco::Nenhum;
}

// Only the folder of the given path is used: "C:/Dados/fragmentos-envio.txt" leads to
// "C:/Dados/transferencias-interrompidas.txt".
ArquivoInterrompidas::ArquivoInterrompidas(const QString& registroFragmentos) {
    if (!registroFragmentos.isEmpty())
        caminho_ = QFileInfo(registroFragmentos)
                       .dir()
                       .filePath(QStringLiteral("transferencias-interrompidas.txt"));
}

RegistroInterrompidas ArquivoInterrompidas::Le() const {
    if (caminho_.isEmpty())
        return {};
    QFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return RegistroInterrompidas::Le(arquivo.readAll().toStdString());
}

void ArquivoInterrompidas::Grava(const RegistroInterrompidas& registro) const {
    if (caminho_.isEmpty())
        return;
    QDir().mkpath(QFileInfo(caminho_).absolutePath());
    QSaveFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::WriteOnly))
        return; // unrecorded: the partial copy is only not offered again
    const std::string texto = registro.Texto();
    arquivo.write(texto.data(), static_cast<qint64>(texto.size()));
    arquivo.commit();
}

RegistroInterrompidas ArquivoInterrompidas::Arruma() const {
    RegistroInterrompidas registro = Le();
    // Vencidas decides from the record, the time and a look at the disk; the function passed in
    // gives a file's size, or nullopt when the path is missing or is no regular file.
    const ArrumacaoInterrompidas arrumacao =
        Vencidas(registro, ArquivoFragmentos::Agora(),
                 [](const std::string& caminho) -> std::optional<std::int64_t> {
                     const QFileInfo info(QString::fromStdString(caminho));
                     if (!info.isFile())
                         return std::nullopt;
                     return info.size();
                 });
    // Nothing to forget means nothing to write, so the file is left untouched.
    if (arrumacao.esquecer.empty())
        return registro;
    // Partial copies go before the record is saved. If the program stops in between, their entries
    // are still there for the next Arruma to clear; the other order would leave copies nobody
    // remembers.
    for (const std::string& parcial : arrumacao.apagar)
        QFile::remove(QString::fromStdString(parcial));
    for (const TransferenciaInterrompida& t : arrumacao.esquecer)
        registro.Esquece(t);
    Grava(registro);
    return registro;
}

void ArquivoInterrompidas::Anota(const TransferenciaInterrompida& t) const {
    RegistroInterrompidas registro = Le();
    registro.Anota(t);
    Grava(registro);
}

void ArquivoInterrompidas::Esquece(const TransferenciaInterrompida& t) const {
    RegistroInterrompidas registro = Le();
    // An entry that is not recorded costs no rewrite of the file.
    if (!registro.Acha(t.sentido, t.servidor, t.pasta, t.nomeRemoto, t.local))
        return;
    registro.Esquece(t);
    Grava(registro);
}

} // namespace zev
