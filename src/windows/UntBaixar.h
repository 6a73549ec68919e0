#pragma once
// TFrmBaixar: the download window. It looks the remote file up in a fresh
// listing (to learn its name in the server's own letter case, its date and its
// size), receives it into a temporary local file and renames that file to the
// chosen name.

#include "JanelaTransferencia.h"
#include "ResumeTransfer.h"

#include "FtpTypes.h"

#include <QString>

#include <optional>

namespace zev {

class TFrmBaixar : public JanelaTransferencia {
    Q_OBJECT
public:
    TFrmBaixar(QWidget* dono, const ServicosTransferencia& servicos, PedidoDownload pedido = {});
    ~TFrmBaixar() override;

    qint64 FTamanho = 0; // bytes to receive (0 when the server gives no size)
    bool FTamanhoConhecido = false;
    QString NomeReal; // the remote name as the server lists it; empty while unresolved

    void FormActivate() override;
    void BtnAtualizarClick() override;

protected:
    qint64 BytesATransferir() const override { return FTamanho; }
    bool TotalConhecido() const override { return FTamanhoConhecido; }

private:
    bool CriaTemporario();
    bool Recebe();
    bool Renomeia(const QString& de, const QString& para);
    void Falhou(const QString& mensagem);
    QString NotaDesdeOInicio() const;

    const PedidoDownload pedido_;
    QString temporario_;       // the request's temporary name, or its free variant
    QString erro_;             // why the transfer failed, for the user
    QString falhaLocal_;       // a local failure the user can act on: said instead
    QString falhaConferencia_; // the server's hash differs, or is required and missing
    std::optional<ftp::HashComparison> conferencia_; // the server's hash, where compared
    qint64 tamanhoListado_ = -1; // the size in the listing entry, -1 when it gives none
    bool temporarioCriado_ = false;
    // Where the latest resume after a lost connection started, and why.
    ftp::FromStartReason desdeOInicio_ = ftp::FromStartReason::None;
};

} // namespace zev
