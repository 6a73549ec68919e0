#pragma once
// TFrmBaixar: the download window. It looks the remote file up in a fresh
// listing (to learn its name in the server's own letter case, its date and its
// size), receives it into a temporary local file and renames that file to the
// chosen name.

#include "JanelaTransferencia.h"

#include <QString>

namespace zev {

class TFrmBaixar : public JanelaTransferencia {
    Q_OBJECT
public:
    TFrmBaixar(QWidget* dono, const ServicosTransferencia& servicos);
    ~TFrmBaixar() override;

    QString FNomeRemoto;   // the selected name: upper case, trimmed
    QString FArquivoTemp;  // received into this file (a free variant when the name is taken)
    QString FArquivoFinal; // and renamed to this one
    qint64 FTamanho = 0;   // bytes to receive (0 when the server gives no size)
    bool FTamanhoConhecido = false;
    QString NomeReal; // the remote name as the server lists it; empty while unresolved

    // A local file the launcher moved aside before opening the window: it goes
    // back under its own name unless the download ends with the new file in place.
    QString FArquivoEscolhido;
    QString FArquivoBackup;
    bool FBackupFeito = false;

    void FormActivate() override;
    void BtnAtualizarClick() override;

    // The received file is in place under its final name.
    bool Concluido() const { return concluido_; }
    // Puts the backup back under the chosen name, if one was made and that name
    // is free. Safe to call more than once.
    void RestauraBackup();

protected:
    qint64 BytesATransferir() const override { return FTamanho; }
    bool TotalConhecido() const override { return FTamanhoConhecido; }

private:
    bool CriaTemporario();
    bool Recebe();
    void Falhou(const QString& mensagem);

    qint64 tamanhoListado_ = -1; // the size in the listing entry, -1 when it gives none
    bool temporarioCriado_ = false;
    bool concluido_ = false;
};

} // namespace zev
