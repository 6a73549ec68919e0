#pragma once
// The record of the transfers that stopped part-way, kept beside the
// fragments' record in the user's data folder so that the next run of the
// program can go on with them. As that record, every change reads the file
// again and replaces it whole.

#include "ResumeTransfer.h"
#include "TransferenciasInterrompidas.h"

#include <QString>

#include <string>

namespace zev {

// The server as the records name it: host, port and user.
std::string ServidorDoRegistro(const ftp::FtpClient& c);

// Why a transfer that was to go on came again from its first byte, as the
// windows tell it.
MotivoRecomeco MotivoDoRecomeco(ftp::FromStartReason razao);

class ArquivoInterrompidas {
public:
    // The record in the folder of the fragments' record `registroFragmentos`;
    // an empty path keeps nothing.
    explicit ArquivoInterrompidas(const QString& registroFragmentos);

    // Reads the record, forgets what is too old or whose local file is gone
    // (removing the partial copies that are still the program's own), and
    // gives what is left.
    RegistroInterrompidas Arruma() const;

    void Anota(const TransferenciaInterrompida& t) const;
    void Esquece(const TransferenciaInterrompida& t) const;

private:
    RegistroInterrompidas Le() const;
    void Grava(const RegistroInterrompidas& registro) const;

    QString caminho_;
};

} // namespace zev
