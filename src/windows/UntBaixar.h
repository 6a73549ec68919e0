#pragma once
// TFrmBaixar: the download window. It looks the remote file up in a fresh
// listing (to learn its name in the server's own letter case, its date and its
// size), receives it into a temporary local file and renames that file to the
// chosen name.

#include "JanelaTransferencia.h"
#include "ResumeTransfer.h"

#include "FtpTypes.h"
#include "LoteDownload.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

    // More than one file was asked for.
    bool Lote() const { return !pedido_.lote.empty(); }

protected:
    qint64 BytesATransferir() const override { return FTamanho; }
    bool TotalConhecido() const override { return FTamanhoConhecido; }
    void TransferenciaCortada() override { GuardaParcial(true); }

private:
    void BaixaUm();
    void ProcuraNaListagem(const std::vector<ftp::ListEntry>& entradas);
    void MostraTamanho(std::int64_t tamanho);
    // --- a batch: each file by the routine above, one box at the end ----------
    void SomaLote(const std::vector<ftp::ListEntry>& entradas);
    bool ComecaArquivo(std::size_t i, const std::string& pasta);
    void ArquivoEmLugar();
    void BaixaLote();
    void TerminaLote(const std::vector<ArquivoNaoBaixado>& naoBaixados);
    bool CriaTemporario();
    bool Recebe();
    bool Renomeia(const QString& de, const QString& para);
    // The end of a failed file; of a batch, `motivoNoLote` (else `mensagem`) is
    // noted for the closing box.
    void Falhou(const QString& mensagem, const std::optional<QString>& motivoNoLote = {});
    QString NotaDesdeOInicio() const;
    // A partial copy an earlier run left of this file: the question, and on
    // Yes the stamp the copy belongs to (the copy becomes the temporary file);
    // on No the copy goes.
    std::optional<ftp::FileStamp> RetomadaAnterior(const std::string& pasta);
    // After a transfer that did not end with the file in place: when it was
    // interrupted (a failure of the line or the server, a cancel, the window
    // closed) the partial copy stays and is recorded for the next run, where
    // it can go on; otherwise it goes. Once per window.
    void GuardaParcial(bool interrompida);

    PedidoDownload pedido_;    // of a batch, `arquivo` is the file under way
    QString temporario_;       // the request's temporary name, or its free variant
    QString erro_;             // why the transfer failed, for the user
    QString falhaLocal_;       // a local failure the user can act on: said instead
    QString falhaConferencia_; // the server's hash differs, or is required and missing
    std::optional<ftp::HashComparison> conferencia_; // the server's hash, where compared
    qint64 tamanhoListado_ = -1; // the size in the listing entry, -1 when it gives none
    bool temporarioCriado_ = false;
    // Where the latest resume after a lost connection started, and why.
    ftp::FromStartReason desdeOInicio_ = ftp::FromStartReason::None;
    // A batch: the activation's listing, what came of the file under way, and
    // whether every file in place was compared with the server's hash.
    std::vector<ftp::ListEntry> entradas_;
    bool emLugar_ = false;
    std::optional<QString> falhaNoLote_;
    bool todosConferidos_ = true;
    std::optional<ftp::HashAlgorithm> algoritmoConferido_;
    bool desdeOInicioAposQueda_ = true; // else the resume of an earlier run's copy
    // What the record of interrupted transfers names this download by, and the
    // stamp of the remote file the temporary file's bytes belong to.
    std::string servidor_;
    std::string pasta_;
    ftp::FileStamp anotado_;
    bool guardaParcial_ = false; // a partial copy kept on failure may go on later
    bool guardada_ = false;
};

} // namespace zev
