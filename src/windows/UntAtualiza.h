#pragma once
// TFrmAtualiza: the upload window. It shows the local file's details and, on
// a second confirmation, sends the file under its temporary remote name and
// renames it to the final name.

#include "JanelaTransferencia.h"

#include <QString>

namespace zev {

class TFrmAtualiza : public JanelaTransferencia {
    Q_OBJECT
public:
    TFrmAtualiza(QWidget* dono, const ServicosTransferencia& servicos);
    ~TFrmAtualiza() override;

    QString FCaminho;     // local file: folder and name as listed
    QString FNomeArquivo; // final remote name: upper case, trimmed
    QString FNomeTemp;    // remote name while sending
    qint64 TamanhoEnvio = 0;

    void FormActivate() override;
    void BtnAtualizarClick() override;

    // The file reached the server under its final name.
    bool Enviado() const { return enviado_; }

protected:
    qint64 BytesATransferir() const override { return TamanhoEnvio; }

private:
    // Where the file ended up.
    enum class Resultado {
        Enviado,      // complete, under its final name
        Falhou,       // not sent whole; the final name was not touched
        NaoRenomeado, // complete under the temporary name; the final name not touched
        FinalApagado  // complete under the temporary name; the old final file deleted
    };
    Resultado Envia();
    void Falhou(const QString& mensagem);

    bool enviado_ = false;
};

} // namespace zev
