#include "UntAtualiza.h"

#include "Caixas.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "MensagensFtp.h"
#include "NomesTransferencia.h"
#include "Plataforma.h"
#include "RegrasAcesso.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace zev {

namespace {
const QString kTitulo = QStringLiteral("Enviar atualização");
// The leftover name the failure path clears from the current remote folder.
constexpr const char* kRestoAntigo = "PRFTP.SSS";
} // namespace

TFrmAtualiza::TFrmAtualiza(QWidget* dono, const ServicosTransferencia& servicos, PedidoEnvio pedido)
    : JanelaTransferencia(dono, servicos,
                          {QStringLiteral("Enviar atualizações"),
                           QStringLiteral("ARQUIVO A ENVIAR"), QStringLiteral("UPLOAD DO ARQUIVO"),
                           QStringLiteral("UPLOAD")}),
      pedido_(std::move(pedido)) {
    setObjectName(QStringLiteral("FrmAtualiza"));
}

TFrmAtualiza::~TFrmAtualiza() = default;

void TFrmAtualiza::FormActivate() {
    const ArquivoEnvio& arquivo = pedido_.arquivo;
    FNomeTemp = QString::fromStdString(NomeTemporarioRemoto(arquivo.nomeFinal.toStdString()));
    const Plataforma* plataforma = Servicos().plataforma;
    const std::optional<CarimboArquivo> carimbo =
        plataforma ? plataforma->Carimbo(arquivo.caminhoLocal.toStdString()) : std::nullopt;
    if (!carimbo)
        return; // the file is gone: a later UPLOAD ends on the failure path
    const CarimboLocalTexto texto = CarimboLocal(*carimbo);
    EdtData->setText(QString::fromStdString(texto.data));
    EdtHora->setText(QString::fromStdString(texto.hora));
    TamanhoEnvio = texto.tamanho;
    EdtTamanho->setText(QString::fromStdString(QtdeBytes(static_cast<double>(TamanhoEnvio))));
    EdtNome->setText(arquivo.nomeFinal);
    ProcessaMensagens();
    FTransferido = 0;
    Atualiza();
    BtnAtualizar->setEnabled(true);
    BtnSair->setEnabled(true);
    ProcessaMensagens();
    BtnAtualizar->setFocus();
}

void TFrmAtualiza::BtnAtualizarClick() {
    if (!PodeTransferir())
        return;
    if (Mensagem(kTitulo, QStringLiteral("Confirma o envio da atualização?"), IconeCaixa::Pergunta,
                 BotoesCaixa::SimNao) != RespostaCaixa::Sim)
        return;
    IniciaTransferencia();
    ProcessaMensagens();
    DefineTag(1);
    const Etapa etapa = Envia();
    ResultadoTransferencia& resultado = ResultadoEmCurso();
    resultado.conexaoCancelada = Cancelado();
    // Once the old final file is gone the new content is the only copy: the
    // user is told where it is, as for a failure.
    if (Cancelado() && etapa != Etapa::Enviado && etapa != Etapa::FinalApagado) {
        // The cancel took the connection with it: the launcher removes the
        // temporary file once it has a connection again.
        if (temporarioNosso_)
            resultado.restoRemoto = FNomeTemp;
        TerminaCancelada();
        return;
    }
    const QString temp = FNomeTemp;
    const QString final = pedido_.arquivo.nomeFinal;
    switch (etapa) {
    case Etapa::Enviado:
        break;
    case Etapa::Falhou: {
        QString texto =
            QStringLiteral("Houve um erro ao enviar o arquivo. Tente novamente mais tarde.");
        if (!erro_.isEmpty())
            texto += QStringLiteral("\r\n\r\n") + erro_;
        Falhou(texto);
        return;
    }
    case Etapa::NaoRenomeado:
        Falhou(QStringLiteral("O arquivo foi enviado, mas o servidor não permitiu gravá-lo como "
                              "\"%1\".\r\n\r\nO conteúdo novo ficou no servidor como \"%2\"; "
                              "\"%1\" não foi alterado.")
                   .arg(final, temp));
        return;
    case Etapa::FinalApagado:
        Falhou(QStringLiteral("O arquivo foi enviado, mas o servidor não permitiu gravá-lo como "
                              "\"%1\".\r\n\r\nO conteúdo novo ficou no servidor como \"%2\"; "
                              "o arquivo anterior \"%1\" foi apagado.")
                   .arg(final, temp));
        return;
    }
    setWindowTitle(QStringLiteral("Concluído"));
    FTransferido = TamanhoEnvio;
    Atualiza();
    LblMensagem->setText(QStringLiteral("CONCLUÍDO"));
    Mensagem(kTitulo, QStringLiteral("Atualização concluída com êxito."), IconeCaixa::Exclamacao,
             BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Concluido);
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

TFrmAtualiza::Etapa TFrmAtualiza::Envia() {
    const std::string local = pedido_.arquivo.caminhoLocal.toStdString();
    const std::string temp = FNomeTemp.toStdString();
    const std::string final = pedido_.arquivo.nomeFinal.toStdString();
    // Nothing on the server is touched for a file that cannot be read.
    QFileInfo origem(pedido_.arquivo.caminhoLocal);
    if (!origem.isFile() || !origem.isReadable()) {
        erro_ = TextoErroFtp(ftp::FtpError(ftp::FtpError::Kind::LocalFile, "unreadable"));
        return Etapa::Falhou;
    }
    // What the server must end up holding: the file as it is now. A file that
    // changes while it is sent is not taken for the file that was read.
    const qint64 esperado = origem.size();
    std::string pasta;
    try {
        std::int64_t confirmados = -1;
        Ftp([&](ftp::FtpClient& c) {
            pasta = c.RetrieveCurrentDir();
            // A file already under the temporary name (an earlier failed send)
            // must be replaced, not appended to. A refused delete is fine only
            // when there was nothing to delete.
            try {
                c.Delete(temp);
            } catch (const ftp::FtpError& e) {
                if (!Recusado(e) || NaListagem(c, temp))
                    throw;
            }
            temporarioNosso_ = true;
            c.Put(local, temp, /*append=*/true);
            confirmados = c.ConfirmedBytes();
        });
        ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta);
        origem.refresh();
        if (!origem.exists() || origem.size() != esperado)
            return Etapa::Falhou;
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
        if (remoto < 0)
            remoto = confirmados;
        if (remoto != esperado)
            return Etapa::Falhou;
    } catch (const std::exception& e) {
        ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta);
        erro_ = TextoErroFtp(e);
        return Etapa::Falhou;
    }

    // A rename the server made is the file in place, even when the user
    // answered Yes to cancelling meanwhile.
    bool renomeado = false;
    auto renomeia = [&](ftp::FtpClient& c) {
        c.Rename(temp, final);
        renomeado = true;
    };
    try {
        Ftp(renomeia);
        return Etapa::Enviado;
    } catch (const ftp::FtpError& e) {
        if (renomeado)
            return Etapa::Enviado;
        if (!Recusado(e))
            return Etapa::Falhou;
    } catch (const std::exception&) {
        return Etapa::Falhou;
    }
    // Some servers (those on Windows) never rename over an existing file: the
    // old one goes only now that the new one is verified on the server.
    bool apagado = false;
    try {
        Ftp([&](ftp::FtpClient& c) {
            c.Delete(final);
            apagado = true;
        });
    } catch (const std::exception&) {
        return apagado ? Etapa::FinalApagado : Etapa::NaoRenomeado;
    }
    try {
        Ftp(renomeia);
        return Etapa::Enviado;
    } catch (const std::exception&) {
        return renomeado ? Etapa::Enviado : Etapa::FinalApagado;
    }
}

void TFrmAtualiza::Falhou(const QString& mensagem) {
    try {
        Ftp([](ftp::FtpClient& c) { c.Delete(kRestoAntigo); });
    } catch (const std::exception&) {
        // Nothing to clean up, or no connection left to do it with.
    }
    setWindowTitle(QStringLiteral("ERRO"));
    LblMensagem->setText(QStringLiteral("E R R O"));
    Mensagem(kTitulo, mensagem, IconeCaixa::Erro, BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Falhou, mensagem);
}

} // namespace zev
