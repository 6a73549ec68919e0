// The connection, the company folder, the directory label and the remote listing.

#include "UntPrincipal.h"

#include "BotaoComando.h"
#include "ChegadaListagem.h"
#include "EmpresaArquivo.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "MensagensFtp.h"
#include "RegrasAcesso.h"
#include "RegrasListagem.h"
#include "SessaoFtp.h"
#include "TextoQt.h"
#include "Unitfunc.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

namespace zev {

namespace {
const QString kDesconectado = QStringLiteral("DESCONECTADO");
// How often the lists take the part of a listing that has arrived.
constexpr int kIntervaloListagemMs = 50;
} // namespace

void TFrmPrincipal::Ftp(const std::function<void(ftp::FtpClient&)>& chamada) {
    Segue(this);
    sessao->Executa(chamada);
}

void TFrmPrincipal::BtnConectarClick() {
    if (BtnConectar->Tag == 1)
        return;
    LigaAguarde(QStringLiteral("AGUARDE ... CONECTANDO !"));
    FtpDiretorio->clear();
    FtpArquivos->clear();
    bool estabelecida = false;
    try {
        // Drops a connection an earlier failed attempt left open.
        Ftp([](ftp::FtpClient& c) {
            c.Disconnect();
            c.Connect();
        });
        if (FEmpresaNaPastaInicial) {
            // The server put the session in the company folder and keeps it
            // there: that folder is the company root a customer cannot leave.
            std::string inicial;
            Ftp([&inicial](ftp::FtpClient& c) { inicial = c.RetrieveCurrentDir(); });
            FRaizEmpresa = QString::fromStdString(RotuloDiretorio(inicial));
        } else if (!FModoInterno || FServidor == 2) {
            if (!EntraNaEmpresa()) {
                EmpresaNaoEncontrada();
                return;
            }
        }
        PegaArquivos();
        estabelecida = true;
    } catch (const std::exception&) {
        LblFtp->setText(kDesconectado);
    }
    DesligaAguarde();
    Botoes(estabelecida);
}

bool TFrmPrincipal::EntraNaEmpresa() {
    const std::string empresa = FEmpresa.toStdString();
    // However the code got here, a name that is not exactly one folder (empty,
    // "..", "ACME/..") would leave the session at the top of the server or
    // lead out of the company: it is never sent, and counts as no folder.
    if (!CodigoEhUmaPasta(empresa))
        return false;
    try {
        Ftp([empresa](ftp::FtpClient& c) { c.ChangeDir(empresa); });
        return true;
    } catch (const ftp::FtpError& erro) {
        // Only the server's permanent refusal says the folder is not there; a
        // lost or slow connection is a failed connection like any other.
        if (erro.kind() == ftp::FtpError::Kind::Reply && erro.permanent())
            return false;
        throw;
    }
}

void TFrmPrincipal::EmpresaNaoEncontrada() {
    try {
        Ftp([](ftp::FtpClient& c) { c.Disconnect(); });
    } catch (const std::exception&) {
    }
    // The overlay goes, the command controls stay disabled: the run is ending.
    PnlAguarde->hide();
    EmpresaArquivo arquivo(FUnidade.toStdString());
    if (arquivo.Existe())
        arquivo.Apaga(); // the next start asks for the company again
    Erro(QStringLiteral("Empresa não encontrada no servidor ftp."));
    LblFtp->setText(kDesconectado);
    Termina();
    close();
}

void TFrmPrincipal::BtnDesconectarClick() {
    if (BtnDesconectar->Tag == 1)
        return;
    LigaAguarde(QStringLiteral("AGUARDE ... DESCONECTANDO !"));
    FtpArquivos->clear();
    FtpDiretorio->clear();
    bool falhou = false;
    try {
        Ftp([](ftp::FtpClient& c) { c.Disconnect(); });
        LblFtp->setText(kDesconectado);
    } catch (const std::exception&) {
        falhou = true;
    }
    DesligaAguarde();
    Botoes(falhou);
}

void TFrmPrincipal::PegaDiretorio() {
    std::string caminho;
    Ftp([&caminho](ftp::FtpClient& c) { caminho = c.RetrieveCurrentDir(); });
    DirAtual = QString::fromStdString(RotuloDiretorio(caminho));
    LblFtp->setText(DirAtual);
}

void TFrmPrincipal::PegaArquivos() {
    LigaAguarde(QStringLiteral("AGUARDE ... MUDANDO O DIRETORIO"));
    PegaDiretorio();
    FtpArquivos->clear();
    FtpDiretorio->clear();
    // The lists take what has arrived every few milliseconds while the rest of
    // the listing is on its way; the window goes on serving its events between.
    QPointer<TFrmPrincipal> eu(this);
    {
        ChegadaListagem chegada(*FtpDiretorio, *FtpArquivos, DirAtual.toStdString(),
                                FRaizEmpresa.toStdString(), FModoInterno);
        QTimer vez;
        vez.setInterval(kIntervaloListagemMs);
        connect(&vez, &QTimer::timeout, this, [&chegada] { chegada.Insere(); });
        vez.start();
        try {
            Ftp([&chegada](ftp::FtpClient& c) {
                c.List([&chegada](const ftp::ListEntry* primeira, std::size_t quantas) {
                    chegada.Recebe(primeira, quantas);
                });
            });
        } catch (...) {
            vez.stop();
            if (eu) { // what arrived before the failure is no listing
                FtpArquivos->clear();
                FtpDiretorio->clear();
            }
            throw;
        }
        vez.stop();
        chegada.Conclui();
    }
    DesligaAguarde();
}

void TFrmPrincipal::TrataFalha(const std::exception& erro) {
    Erro(TextoErroFtp(erro));
    DesligaAguarde();
    if (!sessao->Conectada()) {
        // Nothing more can be asked of this connection: back to the disconnected
        // look, from which CONECTAR starts afresh.
        FtpArquivos->clear();
        FtpDiretorio->clear();
        LblFtp->setText(kDesconectado);
        Botoes(false);
    }
}

bool TFrmPrincipal::AtualizaComRecuperacao() {
    try {
        PegaArquivos();
        return true;
    } catch (const std::exception& erro) {
        TrataFalha(erro);
        return false;
    }
}

void TFrmPrincipal::FtpDiretorioDblClick() {
    // The change of directory runs with the lists enabled: a double-click
    // meanwhile is held back rather than queued behind it.
    if (sessao->Ocupada())
        return;
    QListWidgetItem* item = FtpDiretorio->currentItem();
    if (!item || !item->isSelected())
        return;
    const std::string nome = MaiusculoAparado(item->text()).toStdString();
    const std::string grafia = GrafiaNoServidor(*item).toStdString();
    if (!Vazio(nome)) {
        try {
            if (nome == "..")
                Ftp([](ftp::FtpClient& c) { c.ChangeDirUp(); });
            else
                Ftp([grafia](ftp::FtpClient& c) { c.ChangeDir(grafia); });
        } catch (const std::exception& erro) {
            if (!sessao->Conectada())
                TrataFalha(erro);
            else
                ErroFtp(erro); // refused: the lists and the label stay
            return;
        }
        AtualizaComRecuperacao();
    }
    ProcessaMensagens();
}

void TFrmPrincipal::Panel1DblClick() {
    if (sessao->Ocupada())
        return;
    std::string caminho;
    try {
        Ftp([&caminho](ftp::FtpClient& c) { caminho = c.RetrieveCurrentDir(); });
    } catch (const std::exception& erro) {
        ErroFtp(erro);
        return;
    }
    // Exactly as the server gave it.
    Informa(QStringLiteral("ZEV SISTEMAS - FTP"), QString::fromStdString(caminho));
}

} // namespace zev
