#include "UntBaixar.h"

#include "Caixas.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "RegrasListagem.h"
#include "Unitfunc.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <vector>

namespace zev {

namespace {
const QString kTitulo = QStringLiteral("Download de arquivos");
} // namespace

TFrmBaixar::TFrmBaixar(QWidget* dono, const ServicosTransferencia& servicos)
    : JanelaTransferencia(dono, servicos,
                          {QStringLiteral("Download de arquivos"),
                           QStringLiteral("ARQUIVO A BAIXAR"),
                           QStringLiteral("DOWNLOAD DO ARQUIVO"), QStringLiteral("DOWNLOAD")}) {
    setObjectName(QStringLiteral("FrmBaixar"));
}

TFrmBaixar::~TFrmBaixar() = default;

void TFrmBaixar::FormActivate() {
    QPointer<TFrmBaixar> eu(this);
    NomeReal.clear();
    FTamanho = 0;
    FTamanhoConhecido = false;

    std::vector<ftp::ListEntry> entradas;
    try {
        Ftp([&entradas](ftp::FtpClient& c) {
            c.List();
            entradas = c.DirectoryListing();
        });
    } catch (const std::exception& erro) {
        if (eu)
            ErroPadrao(QString::fromStdString(erro.what()));
        return;
    }
    if (!eu)
        return;
    QCoreApplication::processEvents();
    if (!eu)
        return;

    // The first entry in listing order whose name, upper-cased but not trimmed,
    // is the selected one gives the server's own spelling.
    const std::string procurado = FNomeRemoto.toStdString();
    try {
        for (const ftp::ListEntry& e : entradas) {
            if (MaiusculasAscii(e.FileName) == procurado) {
                NomeReal = QString::fromStdString(e.FileName);
                const CarimboRemotoTexto texto = CarimboRemoto(e.ModifiedDate);
                EdtData->setText(QString::fromStdString(texto.data));
                EdtHora->setText(QString::fromStdString(texto.hora));
                break;
            }
        }
    } catch (const std::exception&) {
        NomeReal.clear();
    }

    if (!NomeReal.isEmpty()) {
        const std::string nome = NomeReal.toStdString();
        std::int64_t tamanho = -1;
        try {
            Ftp([&](ftp::FtpClient& c) { tamanho = c.Size(nome); });
        } catch (const std::exception& erro) {
            if (eu)
                ErroPadrao(QString::fromStdString(erro.what()));
            return;
        }
        if (!eu)
            return;
        FTamanhoConhecido = tamanho >= 0;
        FTamanho = FTamanhoConhecido ? tamanho : 0;
        EdtNome->setText(FNomeRemoto);
        EdtTamanho->setText(FTamanhoConhecido
                                ? QString::fromStdString(QtdeBytes(static_cast<double>(FTamanho)))
                                : QString());
        QCoreApplication::processEvents();
        if (!eu)
            return;
    }

    FTransferido = 0;
    AtualizaProcesso();
    if (!eu)
        return;
    BtnAtualizar->setEnabled(true);
    BtnSair->setEnabled(true);
    BtnAtualizar->setFocus();
}

void TFrmBaixar::BtnAtualizarClick() {
    if (Transferindo() || !BtnAtualizar->isEnabled())
        return;
    QPointer<TFrmBaixar> eu(this);
    IniciaTransferencia();
    if (!eu)
        return;
    QCoreApplication::processEvents();
    if (!eu)
        return;
    DefineTag(2);
    const bool recebido = Recebe();
    if (!eu)
        return;
    if (!recebido) {
        // Nothing half-received is left behind, and the user's own file is back.
        QFile::remove(FArquivoTemp);
        RestauraBackup();
        Falhou(QStringLiteral("Houve um erro ao baixar o arquivo. Tente novamente mais tarde."));
        return;
    }
    DefineTag(0);
    if (!FTamanhoConhecido)
        FTamanho = QFileInfo(FArquivoTemp).size();

    // A file already under the final name is never replaced: the received data
    // stays where it is and the user is told where.
    if (QFileInfo::exists(FArquivoFinal) || !QFile::rename(FArquivoTemp, FArquivoFinal)) {
        RestauraBackup();
        Falhou(
            QStringLiteral("O arquivo foi recebido, mas não pôde ser gravado como \"%1\".\r\n\r\n"
                           "Os dados recebidos foram mantidos em \"%2\".")
                .arg(FArquivoFinal, FArquivoTemp));
        return;
    }
    concluido_ = true;
    setWindowTitle(QStringLiteral("Dowload Concluído"));
    FTransferido = FTamanho;
    AtualizaProcesso();
    if (!eu)
        return;
    LblMensagem->setText(QStringLiteral("CONCLUÍDO !"));
    Caixas::Mensagem(this, kTitulo, QStringLiteral("Download concluído com êxito."),
                     IconeCaixa::Exclamacao, BotoesCaixa::Ok);
    if (eu)
        TerminaTransferencia();
}

bool TFrmBaixar::Recebe() {
    if (NomeReal.isEmpty())
        return false; // nothing on the server matched the selected name
    const std::string remoto = NomeReal.toStdString();
    const std::string local = FArquivoTemp.toStdString();
    try {
        Ftp([&](ftp::FtpClient& c) { c.Get(remoto, local); });
    } catch (const std::exception&) {
        return false;
    }
    return !FTamanhoConhecido || QFileInfo(FArquivoTemp).size() == FTamanho;
}

void TFrmBaixar::Falhou(const QString& mensagem) {
    QPointer<TFrmBaixar> eu(this);
    setWindowTitle(QStringLiteral("ERRO"));
    Caixas::Mensagem(this, kTitulo, mensagem, IconeCaixa::Erro, BotoesCaixa::Ok);
    if (eu)
        TerminaTransferencia();
}

void TFrmBaixar::RestauraBackup() {
    if (!FBackupFeito || FArquivoEscolhido.isEmpty())
        return;
    if (QFileInfo::exists(FArquivoEscolhido) || !QFileInfo::exists(FArquivoBackup))
        return;
    if (QFile::rename(FArquivoBackup, FArquivoEscolhido))
        FBackupFeito = false;
}

} // namespace zev
