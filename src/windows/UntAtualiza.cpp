#include "UntAtualiza.h"

#include "Caixas.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "NomesTransferencia.h"
#include "Plataforma.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace zev {

namespace {
const QString kTitulo = QStringLiteral("Enviar atualização");
// The leftover name the failure path clears from the current remote folder.
constexpr const char* kRestoAntigo = "PRFTP.SSS";
} // namespace

TFrmAtualiza::TFrmAtualiza(QWidget* dono, const ServicosTransferencia& servicos)
    : JanelaTransferencia(dono, servicos,
                          {QStringLiteral("Enviar atualizações"),
                           QStringLiteral("ARQUIVO A ENVIAR"), QStringLiteral("UPLOAD DO ARQUIVO"),
                           QStringLiteral("UPLOAD")}) {
    setObjectName(QStringLiteral("FrmAtualiza"));
}

TFrmAtualiza::~TFrmAtualiza() = default;

void TFrmAtualiza::FormActivate() {
    FNomeTemp = QString::fromStdString(NomeTemporarioRemoto(FNomeArquivo.toStdString()));
    const Plataforma* plataforma = Servicos().plataforma;
    const std::optional<CarimboArquivo> carimbo =
        plataforma ? plataforma->Carimbo(FCaminho.toStdString()) : std::nullopt;
    if (!carimbo)
        return; // the file is gone: a later UPLOAD ends on the failure path
    const CarimboLocalTexto texto = CarimboLocal(*carimbo);
    EdtData->setText(QString::fromStdString(texto.data));
    EdtHora->setText(QString::fromStdString(texto.hora));
    TamanhoEnvio = texto.tamanho;
    EdtTamanho->setText(QString::fromStdString(QtdeBytes(static_cast<double>(TamanhoEnvio))));
    EdtNome->setText(FNomeArquivo);
    QPointer<TFrmAtualiza> eu(this);
    QCoreApplication::processEvents();
    if (!eu)
        return;
    FTransferido = 0;
    AtualizaProcesso();
    if (!eu)
        return;
    BtnAtualizar->setEnabled(true);
    BtnSair->setEnabled(true);
    QCoreApplication::processEvents();
    if (eu)
        BtnAtualizar->setFocus();
}

void TFrmAtualiza::BtnAtualizarClick() {
    if (Transferindo() || !BtnAtualizar->isEnabled())
        return;
    if (Caixas::Mensagem(this, kTitulo, QStringLiteral("Confirma o envio da atualização?"),
                         IconeCaixa::Pergunta, BotoesCaixa::SimNao) != RespostaCaixa::Sim)
        return;
    QPointer<TFrmAtualiza> eu(this);
    IniciaTransferencia();
    if (!eu)
        return;
    QCoreApplication::processEvents();
    if (!eu)
        return;
    DefineTag(1);
    const bool ok = Envia();
    if (!eu)
        return;
    if (ok) {
        enviado_ = true;
        setWindowTitle(QStringLiteral("Concluído"));
        FTransferido = TamanhoEnvio;
        AtualizaProcesso();
        if (!eu)
            return;
        LblMensagem->setText(QStringLiteral("CONCLUÍDO"));
        Caixas::Mensagem(this, kTitulo, QStringLiteral("Atualização concluída com êxito."),
                         IconeCaixa::Exclamacao, BotoesCaixa::Ok);
        if (eu)
            TerminaTransferencia();
    } else {
        Falhou();
    }
}

bool TFrmAtualiza::Envia() {
    const std::string local = FCaminho.toStdString();
    const std::string temp = FNomeTemp.toStdString();
    const std::string final = FNomeArquivo.toStdString();
    QPointer<TFrmAtualiza> eu(this);
    // Nothing on the server is touched for a file that cannot be read: for a
    // name without a dot the delete below would hit the final file itself.
    const QFileInfo origem(FCaminho);
    if (!origem.isFile() || !origem.isReadable())
        return false;
    try {
        Ftp([&](ftp::FtpClient& c) {
            // A file already under the temporary name (an earlier failed send,
            // or the final file itself for a name without a dot) must be
            // replaced, not appended to. The server refusing the delete only
            // means there was nothing to delete.
            try {
                c.Delete(temp);
            } catch (const ftp::FtpError& e) {
                if (e.kind() != ftp::FtpError::Kind::Reply)
                    throw;
            }
            c.Put(local, temp, /*append=*/true);
        });
        if (!eu)
            return false;
        // A server that reports sizes must hold exactly what was read locally.
        std::int64_t remoto = -1;
        Ftp([&](ftp::FtpClient& c) { remoto = c.Size(temp); });
        if (!eu)
            return false;
        const QFileInfo info(FCaminho);
        if (remoto != -1 && (!info.exists() || remoto != info.size()))
            return false;
        if (temp != final)
            Ftp([&](ftp::FtpClient& c) { c.Rename(temp, final); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TFrmAtualiza::Falhou() {
    QPointer<TFrmAtualiza> eu(this);
    try {
        Ftp([](ftp::FtpClient& c) { c.Delete(kRestoAntigo); });
    } catch (const std::exception&) {
        // Nothing to clean up, or no connection left to do it with.
    }
    if (!eu)
        return;
    setWindowTitle(QStringLiteral("ERRO"));
    LblMensagem->setText(QStringLiteral("E R R O"));
    Caixas::Mensagem(
        this, kTitulo,
        QStringLiteral("Houve um erro ao enviar o arquivo. Tente novamente mais tarde."),
        IconeCaixa::Erro, BotoesCaixa::Ok);
    if (eu)
        TerminaTransferencia();
}

} // namespace zev
