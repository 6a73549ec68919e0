#pragma once
// TFrmAtualiza: the upload window. It shows the local file's details and, on
// a second confirmation, sends the file under its temporary remote name and
// renames it to the final name.

#include "JanelaTransferencia.h"

#include <QString>

#include <cstdint>
#include <string>

namespace zev {

class ArquivoFragmentos;

class TFrmAtualiza : public JanelaTransferencia {
    Q_OBJECT
public:
    TFrmAtualiza(QWidget* dono, const ServicosTransferencia& servicos, PedidoEnvio pedido = {});
    ~TFrmAtualiza() override;

    QString FNomeTemp; // remote name while sending
    qint64 TamanhoEnvio = 0;

    void FormActivate() override;
    void BtnAtualizarClick() override;

protected:
    qint64 BytesATransferir() const override { return TamanhoEnvio; }

private:
    // Where the file ended up.
    enum class Etapa {
        Enviado,      // complete, under its final name
        Falhou,       // not sent whole; the final name was not touched
        NaoRenomeado, // complete under the temporary name; the final name not touched
        FinalApagado  // complete under the temporary name; the old final file deleted
    };
    Etapa Envia();
    // Records the temporary file a failed send left on the server, of
    // `tamanho` bytes (-1: asked of the server here), so that a later upload
    // may remove it while it keeps that size.
    void AnotaFragmento(const ArquivoFragmentos& arquivo, const std::string& pasta,
                        std::int64_t tamanho);
    void Falhou(const QString& mensagem);

    const PedidoEnvio pedido_;
    QString erro_;                 // why the send failed, for the user
    QString falhaLocal_;           // a local failure the user can act on: said instead
    std::string servidor_;         // the server as the fragments' record names it
    bool temporarioNosso_ = false; // the temporary remote file is ours to remove
};

} // namespace zev
