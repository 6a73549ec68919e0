// The connection, the company folder, the directory label and the remote listing.

#include "UntPrincipal.h"

#include "BotaoComando.h"
#include "Caixas.h"
#include "EmpresaArquivo.h"
#include "ExecutorFtp.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "RegrasListagem.h"
#include "Unitfunc.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QStringList>

namespace zev {

namespace {
const QString kDesconectado = QStringLiteral("DESCONECTADO");

TipoEntrada TipoDe(ftp::ItemType t) {
    switch (t) {
    case ftp::ItemType::File:
        return TipoEntrada::Arquivo;
    case ftp::ItemType::Directory:
        return TipoEntrada::Diretorio;
    default:
        return TipoEntrada::Outro;
    }
}

// Errors after which the client holds no usable connection.
bool ConexaoPerdida(const std::exception& erro) {
    const auto* f = dynamic_cast<const ftp::FtpError*>(&erro);
    if (!f)
        return false;
    switch (f->kind()) {
    case ftp::FtpError::Kind::Connection:
    case ftp::FtpError::Kind::Timeout:
    case ftp::FtpError::Kind::Cancelled:
    case ftp::FtpError::Kind::NotConnected:
    case ftp::FtpError::Kind::Tls:
        return true;
    default:
        return false;
    }
}
} // namespace

void TFrmPrincipal::Ftp(const std::function<void(ftp::FtpClient&)>& chamada) {
    executor->Executa(chamada);
}

void TFrmPrincipal::BtnConectarClick() {
    if (BtnConectar->Tag == 1)
        return;
    QPointer<TFrmPrincipal> eu(this);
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
            const std::string empresa = FEmpresa.toStdString();
            try {
                Ftp([empresa](ftp::FtpClient& c) { c.ChangeDir(empresa); });
            } catch (const ftp::FtpError& erro) {
                // Only the server's permanent refusal says the folder is not there;
                // a lost or slow connection is a failed connection like any other.
                if (erro.kind() == ftp::FtpError::Kind::Reply && erro.permanent()) {
                    if (eu)
                        EmpresaNaoEncontrada();
                    return;
                }
                throw;
            }
        }
        PegaArquivos();
        estabelecida = true;
    } catch (const std::exception&) {
        if (!eu)
            return;
        LblFtp->setText(kDesconectado);
    }
    if (!eu)
        return;
    DesligaAguarde();
    Botoes(estabelecida);
}

void TFrmPrincipal::EmpresaNaoEncontrada() {
    QPointer<TFrmPrincipal> eu(this);
    try {
        Ftp([](ftp::FtpClient& c) { c.Disconnect(); });
    } catch (...) {
    }
    if (!eu)
        return;
    // The overlay goes, the command controls stay disabled: the run is ending.
    PnlAguarde->hide();
    EmpresaArquivo arquivo(FUnidade.toStdString());
    if (arquivo.Existe())
        arquivo.Apaga(); // the next start asks for the company again
    MsgErro(QStringLiteral("Empresa não encontrada no servidor ftp."));
    if (!eu)
        return;
    LblFtp->setText(kDesconectado);
    Termina();
    if (eu)
        close();
}

void TFrmPrincipal::BtnDesconectarClick() {
    if (BtnDesconectar->Tag == 1)
        return;
    QPointer<TFrmPrincipal> eu(this);
    LigaAguarde(QStringLiteral("AGUARDE ... DESCONECTANDO !"));
    FtpArquivos->clear();
    FtpDiretorio->clear();
    bool falhou = false;
    try {
        Ftp([](ftp::FtpClient& c) { c.Disconnect(); });
        if (eu)
            LblFtp->setText(kDesconectado);
    } catch (const std::exception&) {
        falhou = true;
    }
    if (!eu)
        return;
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
    // The listing is filtered and turned into the lists' texts on the FTP thread,
    // a piece at a time, so a folder of many thousand files neither stops the
    // window nor keeps a second copy of its names: the window only inserts the
    // finished texts, each list in one go.
    const std::string dirAtual = DirAtual.toStdString();
    const std::string raizEmpresa = FRaizEmpresa.toStdString();
    const bool modoInterno = FModoInterno;
    QStringList diretorios;
    QStringList arquivos;
    Ftp([&](ftp::FtpClient& c) {
        c.List();
        constexpr std::size_t kPedaco = 4096;
        std::vector<EntradaListagem> pedaco;
        pedaco.reserve(kPedaco);
        auto converte = [&] {
            const ListagemFiltrada lista =
                FiltraListagem(pedaco, dirAtual, raizEmpresa, modoInterno);
            for (const std::string& d : lista.diretorios)
                diretorios.append(QString::fromStdString(d));
            for (const std::string& a : lista.arquivos)
                arquivos.append(QString::fromStdString(a));
            pedaco.clear();
        };
        for (const ftp::ListEntry& e : c.DirectoryListing()) {
            pedaco.push_back({e.FileName, TipoDe(e.Type)});
            if (pedaco.size() == kPedaco)
                converte();
        }
        converte();
    });
    FtpDiretorio->addItems(diretorios);
    FtpArquivos->addItems(arquivos);
    QCoreApplication::processEvents();
    DesligaAguarde();
}

void TFrmPrincipal::TrataFalha(const std::exception& erro) {
    QPointer<TFrmPrincipal> eu(this);
    MsgErro(QString::fromStdString(erro.what()));
    if (!eu)
        return;
    DesligaAguarde();
    if (ConexaoPerdida(erro) || !ftp->Connected()) {
        // Nothing more can be asked of this connection: back to the disconnected
        // look, from which CONECTAR starts afresh.
        FtpArquivos->clear();
        FtpDiretorio->clear();
        LblFtp->setText(kDesconectado);
        Botoes(false);
    }
}

bool TFrmPrincipal::AtualizaComRecuperacao() {
    QPointer<TFrmPrincipal> eu(this);
    try {
        PegaArquivos();
        return true;
    } catch (const std::exception& erro) {
        if (eu)
            TrataFalha(erro);
        return false;
    }
}

void TFrmPrincipal::FtpDiretorioDblClick() {
    // The change of directory runs with the lists enabled: a double-click
    // meanwhile is held back rather than queued behind it.
    if (executor->Ocupado())
        return;
    QListWidgetItem* item = FtpDiretorio->currentItem();
    if (!item || !item->isSelected())
        return;
    QPointer<TFrmPrincipal> eu(this);
    const std::string nome = Apara(MaiusculasAscii(item->text().toStdString()));
    if (!Vazio(nome)) {
        try {
            if (nome == "..")
                Ftp([](ftp::FtpClient& c) { c.ChangeDirUp(); });
            else
                Ftp([nome](ftp::FtpClient& c) { c.ChangeDir(nome); });
        } catch (const std::exception& erro) {
            if (!eu)
                return;
            if (ConexaoPerdida(erro) || !ftp->Connected()) {
                TrataFalha(erro);
            } else {
                // A refused change of directory: the lists and the label stay.
                ErroPadrao(QString::fromStdString(erro.what()));
            }
            return;
        }
        if (!eu)
            return;
        AtualizaComRecuperacao();
        if (!eu)
            return;
    }
    QCoreApplication::processEvents();
}

void TFrmPrincipal::Panel1DblClick() {
    if (executor->Ocupado())
        return;
    QPointer<TFrmPrincipal> eu(this);
    std::string caminho;
    try {
        Ftp([&caminho](ftp::FtpClient& c) { caminho = c.RetrieveCurrentDir(); });
    } catch (const std::exception& erro) {
        if (eu)
            ErroPadrao(QString::fromStdString(erro.what()));
        return;
    }
    if (!eu)
        return;
    // Exactly as the server gave it.
    Caixas::Mensagem(this, QStringLiteral("ZEV SISTEMAS - FTP"), QString::fromStdString(caminho),
                     IconeCaixa::Nenhum, BotoesCaixa::Ok);
}

} // namespace zev
