#include "UntAtualiza.h"

#include "Caixas.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "NomesTransferencia.h"
#include "Plataforma.h"
#include "RegrasAcesso.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <optional>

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
    if (!PodeTransferir())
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
    const Resultado resultado = Envia();
    if (!eu)
        return;
    const QString temp = FNomeTemp;
    const QString final = FNomeArquivo;
    switch (resultado) {
    case Resultado::Enviado:
        break;
    case Resultado::Falhou:
        Falhou(QStringLiteral("Houve um erro ao enviar o arquivo. Tente novamente mais tarde."));
        return;
    case Resultado::NaoRenomeado:
        Falhou(QStringLiteral("O arquivo foi enviado, mas o servidor não permitiu gravá-lo como "
                              "\"%1\".\r\n\r\nO conteúdo novo ficou no servidor como \"%2\"; "
                              "\"%1\" não foi alterado.")
                   .arg(final, temp));
        return;
    case Resultado::FinalApagado:
        Falhou(QStringLiteral("O arquivo foi enviado, mas o servidor não permitiu gravá-lo como "
                              "\"%1\".\r\n\r\nO conteúdo novo ficou no servidor como \"%2\"; "
                              "o arquivo anterior \"%1\" foi apagado.")
                   .arg(final, temp));
        return;
    }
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
}

namespace {

// The entry of `nome` in a fresh listing of the current folder. Letter case is
// not told apart: servers on Windows do not either.
std::optional<ftp::ListEntry> NaListagem(ftp::FtpClient& c, const std::string& nome) {
    c.List();
    const std::string procurado = MaiusculasAscii(nome);
    for (const ftp::ListEntry& e : c.DirectoryListing())
        if (MaiusculasAscii(e.FileName) == procurado)
            return e;
    return std::nullopt;
}

bool Recusado(const ftp::FtpError& e) {
    return e.kind() == ftp::FtpError::Kind::Reply;
}

} // namespace

TFrmAtualiza::Resultado TFrmAtualiza::Envia() {
    const std::string local = FCaminho.toStdString();
    const std::string temp = FNomeTemp.toStdString();
    const std::string final = FNomeArquivo.toStdString();
    QPointer<TFrmAtualiza> eu(this);
    // Nothing on the server is touched for a file that cannot be read.
    QFileInfo origem(FCaminho);
    if (!origem.isFile() || !origem.isReadable())
        return Resultado::Falhou;
    // What the server must end up holding: the file as it is now. A file that
    // changes while it is sent is not taken for the file that was read.
    const qint64 esperado = origem.size();
    try {
        std::int64_t confirmados = -1;
        Ftp([&](ftp::FtpClient& c) {
            // A file already under the temporary name (an earlier failed send)
            // must be replaced, not appended to. A refused delete is fine only
            // when there was nothing to delete.
            try {
                c.Delete(temp);
            } catch (const ftp::FtpError& e) {
                if (!Recusado(e) || NaListagem(c, temp))
                    throw;
            }
            c.Put(local, temp, /*append=*/true);
            confirmados = c.ConfirmedBytes();
        });
        if (!eu)
            return Resultado::Falhou;
        origem.refresh();
        if (!origem.exists() || origem.size() != esperado)
            return Resultado::Falhou;
        // Only a size that matches leads to the rename: the server's SIZE, else
        // the size in its listing, else the bytes it confirmed receiving.
        std::int64_t remoto = -1;
        Ftp([&](ftp::FtpClient& c) {
            remoto = c.Size(temp);
            if (remoto < 0) {
                const auto entrada = NaListagem(c, temp);
                if (!entrada)
                    throw ftp::FtpError(ftp::FtpError::Kind::Reply, "temporary file not listed");
                remoto = entrada->Size;
            }
        });
        if (!eu)
            return Resultado::Falhou;
        if (remoto < 0)
            remoto = confirmados;
        if (remoto != esperado)
            return Resultado::Falhou;
    } catch (const std::exception&) {
        return Resultado::Falhou;
    }

    try {
        Ftp([&](ftp::FtpClient& c) { c.Rename(temp, final); });
        return Resultado::Enviado;
    } catch (const ftp::FtpError& e) {
        if (!Recusado(e))
            return Resultado::Falhou;
    } catch (const std::exception&) {
        return Resultado::Falhou;
    }
    if (!eu)
        return Resultado::Falhou;
    // Some servers (those on Windows) never rename over an existing file: the
    // old one goes only now that the new one is verified on the server.
    try {
        Ftp([&](ftp::FtpClient& c) { c.Delete(final); });
    } catch (const std::exception&) {
        return Resultado::NaoRenomeado;
    }
    if (!eu)
        return Resultado::Falhou;
    try {
        Ftp([&](ftp::FtpClient& c) { c.Rename(temp, final); });
        return Resultado::Enviado;
    } catch (const std::exception&) {
        return Resultado::FinalApagado;
    }
}

void TFrmAtualiza::Falhou(const QString& mensagem) {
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
    Caixas::Mensagem(this, kTitulo, mensagem, IconeCaixa::Erro, BotoesCaixa::Ok);
    if (eu)
        TerminaTransferencia();
}

} // namespace zev
