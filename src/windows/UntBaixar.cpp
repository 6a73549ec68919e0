#include "UntBaixar.h"

#include "Caixas.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "RegrasListagem.h"
#include "Unitfunc.h"

#include <QCoreApplication>
#include <QDir>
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
    tamanhoListado_ = -1;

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
                tamanhoListado_ = e.Size;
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
        // A server that gives no SIZE still gave the size in its listing: that
        // is what the received file is checked against.
        if (tamanho < 0)
            tamanho = tamanhoListado_;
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
    if (!PodeTransferir())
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
        if (temporarioCriado_)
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
                .arg(QDir::toNativeSeparators(FArquivoFinal),
                     QDir::toNativeSeparators(FArquivoTemp)));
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

// The temporary file is made here, and only here: a file of that name that
// was already there (the user's own, or the company file for a remote file
// named FTP received into its folder) is never overwritten nor removed; the
// first free name NOME.1.ZEV, NOME.2.ZEV... is taken instead.
bool TFrmBaixar::CriaTemporario() {
    const QString sufixo = QStringLiteral(".ZEV");
    const QString base =
        FArquivoTemp.endsWith(sufixo) ? FArquivoTemp.chopped(sufixo.size()) : FArquivoTemp;
    for (int i = 0; i < 1000; ++i) {
        const QString nome = i == 0 ? FArquivoTemp : base + QStringLiteral(".%1").arg(i) + sufixo;
        QFile arquivo(nome);
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            FArquivoTemp = nome;
            temporarioCriado_ = true;
            return true;
        }
        const QFileInfo info(nome);
        if (!info.exists() && !info.isSymLink())
            return false; // the folder takes no new file
    }
    return false;
}

bool TFrmBaixar::Recebe() {
    if (NomeReal.isEmpty())
        return false; // nothing on the server matched the selected name
    if (!CriaTemporario())
        return false;
    const std::string remoto = NomeReal.toStdString();
    const std::string local = FArquivoTemp.toStdString();
    try {
        const std::int64_t limite = FTamanhoConhecido ? FTamanho : -1;
        Ftp([&](ftp::FtpClient& c) { c.Get(remoto, local, limite); });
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
