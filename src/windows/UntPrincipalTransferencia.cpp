// The main window's side of the transfers: the UPLOAD and DOWNLOAD launchers
// and the routing of the FTP client's work events to the open transfer window.

#include "UntPrincipal.h"

#include "BotaoComando.h"
#include "Caixas.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "NomesTransferencia.h"
#include "RegrasListagem.h"
#include "SessaoFtp.h"
#include "TextoQt.h"
#include "Unitfunc.h"
#include "UntAtualiza.h"
#include "UntBaixar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include <memory>

namespace zev {

namespace {

// The name offered to the save dialog. A remote name holding a separator would
// otherwise steer the dialog to another folder: only its last part is offered.
QString NomeParaSalvar(const QString& nomeRemoto) {
    const qsizetype barra = std::max(nomeRemoto.lastIndexOf(QLatin1Char('/')),
                                     nomeRemoto.lastIndexOf(QLatin1Char('\\')));
    QString nome = barra < 0 ? nomeRemoto : nomeRemoto.mid(barra + 1);
    if (nome == QLatin1String(".") || nome == QLatin1String(".."))
        nome.clear();
    return nome;
}

// Reads the local pane's folder again, keeping the entry under the cursor.
void RelePastaLocal(ListaArquivos& lista) {
    const QListWidgetItem* atual = lista.currentItem();
    const QString nome = atual ? atual->text() : QString();
    const bool selecionado = atual && atual->isSelected();
    try {
        lista.Atualiza();
    } catch (const ErroPasta&) {
        return; // the folder went away: the pane keeps what it showed
    }
    if (nome.isEmpty())
        return;
    const auto achados = lista.findItems(nome, Qt::MatchExactly);
    if (achados.isEmpty())
        return;
    lista.setCurrentItem(achados.front(), selecionado ? QItemSelectionModel::ClearAndSelect
                                                      : QItemSelectionModel::NoUpdate);
}

} // namespace

void TFrmPrincipal::BtnEnviarClick() {
    if (BtnEnviar->Tag == 1)
        return;
    if (EmBranco(Diretorios->Diretorio())) {
        Erro(QStringLiteral("Informe o arquivo a ser enviado"));
        return;
    }
    const QString caminho = Arquivos->CaminhoSelecionado();
    if (EmBranco(caminho)) {
        Erro(QStringLiteral("Informe o arquivo a ser enviado"));
        return;
    }
    if (!Pergunta(QStringLiteral("ENVIAR ARQUIVO"),
                  QStringLiteral("Confirma o envio do arquivo?\r\n\r\n") + caminho +
                      QStringLiteral("\r\n\r\nPara o diretorio: \r\n\r\n") + LblFtp->text(),
                  false))
        return;

    QPointer<TFrmPrincipal> eu(this);
    {
        auto janela = std::make_unique<TFrmAtualiza>(
            this, ServicosTransferencia{sessao, ambiente_.plataforma});
        QPointer<TFrmAtualiza> viva(janela.get());
        FrmAtualiza = janela.get();
        janela->FCaminho = caminho;
        const QListWidgetItem* item = Arquivos->currentItem();
        janela->FNomeArquivo =
            MaiusculoAparado(item ? item->text() : QFileInfo(caminho).fileName());
        janela->exec();
        if (!viva)
            (void)janela.release(); // destroyed with the main window, its owner
        Segue(eu);
    }
    sessao->Tag = 0;
    AtualizaComRecuperacao();
}

void TFrmPrincipal::BtnBaixarClick() {
    if (BtnBaixar->Tag == 1)
        return;
    const auto selecionados = FtpArquivos->selectedItems();
    if (!FtpArquivos->hasFocus() || selecionados.isEmpty()) {
        Erro(QStringLiteral("Informe o arquivo a ser baixado."));
        return;
    }
    const QString nomeRemoto = MaiusculoAparado(selecionados.first()->text());

    QPointer<TFrmPrincipal> eu(this);
    ProcessaMensagens();
    const std::optional<QString> escolhido = SalvarArquivo(NomeParaSalvar(nomeRemoto));
    ProcessaMensagens();
    if (!escolhido || EmBranco(*escolhido))
        return;
    const QString caminho = *escolhido;
    if (!Pergunta(QStringLiteral("DOWNLOAD DE ARQUIVO"),
                  QStringLiteral("Confirma o download do arquivo?\r\n\r\n") + nomeRemoto +
                      QStringLiteral("\r\n\r\nPara o diretorio: \r\n\r\n") +
                      QDir::toNativeSeparators(caminho),
                  false))
        return;

    const NomesDownload nomes = NomesLocaisDownload(caminho.toStdString());
    const QString backup = QString::fromStdString(nomes.backup);
    bool backupFeito = false;
    const QFileInfo existente(caminho);
    if (existente.exists() && !existente.isDir()) {
        if (!Pergunta(QStringLiteral("Download de arquivo"),
                      QStringLiteral("O arquivo já existe no diretório selecionado. Deseja "
                                     "substituir o arquivo?"),
                      true))
            return;
        // A failure here is not fatal: the download goes on, and the final
        // rename refuses to overwrite what is still there.
        QFile::remove(backup);
        backupFeito = QFile::rename(caminho, backup);
    }

    {
        auto janela =
            std::make_unique<TFrmBaixar>(this, ServicosTransferencia{sessao, ambiente_.plataforma});
        QPointer<TFrmBaixar> viva(janela.get());
        FrmBaixar = janela.get();
        janela->FNomeRemoto = nomeRemoto;
        janela->FArquivoTemp = QString::fromStdString(nomes.temporario);
        janela->FArquivoFinal = QString::fromStdString(nomes.final);
        janela->FArquivoEscolhido = caminho;
        janela->FArquivoBackup = backup;
        janela->FBackupFeito = backupFeito;
        janela->exec();
        if (!viva)
            (void)janela.release(); // destroyed with the main window, its owner
        Segue(eu);
        // Changing one's mind never leaves the user's file only under its
        // backup name.
        if (!janela->Concluido())
            janela->RestauraBackup();
    }
    // The file received, its backup, its temporary name gone: the local pane
    // shows the folder as it is now.
    RelePastaLocal(*Arquivos);
    sessao->Tag = 0;
    AtualizaComRecuperacao();
}

void TFrmPrincipal::ftpWork(int /*modo*/, qint64 contagem) {
    switch (sessao->Tag) {
    case 1:
        if (FrmAtualiza)
            FrmAtualiza->RecebeTrabalho(contagem);
        break;
    case 2:
        if (FrmBaixar)
            FrmBaixar->RecebeTrabalho(contagem);
        break;
    default:
        break;
    }
}

} // namespace zev
