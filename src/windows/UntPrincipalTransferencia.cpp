// The main window's side of the transfers: the UPLOAD and DOWNLOAD launchers
// and the routing of the FTP client's work events to the open transfer window.

#include "UntPrincipal.h"

#include "ArquivoFragmentos.h"
#include "BotaoComando.h"
#include "Caixas.h"
#include "ChegadaListagem.h"
#include "FalhasLocais.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "LoteDownload.h"
#include "LoteEnvio.h"
#include "NomesTransferencia.h"
#include "Plataforma.h"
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
#include <optional>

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

// Shows a transfer window made for `pedido` and gives what came of it. The
// window is the main window's child: were the main window to go during its
// loop, the window went with it, and JanelaFechada ends the launcher.
template <class Janela, class Pedido>
ResultadoTransferencia MostraJanela(TFrmPrincipal& dono, QPointer<Janela>& referencia,
                                    Pedido pedido) {
    QPointer<TFrmPrincipal> eu(&dono);
    const Plataforma* plataforma = dono.Ambiente().plataforma;
    const Configuracao* config = dono.Ambiente().config;
    auto janela = std::make_unique<Janela>(
        &dono,
        ServicosTransferencia{dono.sessao, plataforma,
                              ArquivoFragmentos::CaminhoDoUsuario(plataforma),
                              config ? config->esperaReconexaoPorcento : 100,
                              config ? config->conexoesSimultaneas : 1},
        std::move(pedido));
    QPointer<Janela> viva(janela.get());
    referencia = janela.get();
    janela->exec();
    if (!viva) {
        (void)janela.release(); // destroyed with the main window, its owner
        throw JanelaFechada{};
    }
    TFrmPrincipal::Segue(eu);
    return janela->Resultado();
}

// A cancel takes the connection with it (the engine refuses every later call
// on it until it connects again): the connection is made again in the folder
// the transfer ran in, and an upload's own temporary file is removed there. A
// failure is left to the refresh that follows, which tells it and shows the
// disconnected look.
void RetomaConexao(TFrmPrincipal& janela, const ResultadoTransferencia& r) {
    if (r.pastaRemota.isEmpty()) {
        // Not even the folder was learnt: connecting anew as CONECTAR does
        // enters the company folder again.
        janela.Botoes(false);
        janela.BtnConectarClick();
        return;
    }
    janela.LigaAguarde(QStringLiteral("AGUARDE ... CONECTANDO !"));
    const std::string pasta = r.pastaRemota.toStdString();
    const std::string resto = r.restoRemoto.toStdString();
    try {
        // Connect alone: what the cancel left of the old session is closed
        // without waiting on the server for a goodbye.
        janela.Ftp([&pasta](ftp::FtpClient& c) {
            c.Connect();
            c.ChangeDir(pasta);
        });
        if (!resto.empty())
            janela.Ftp([&resto](ftp::FtpClient& c) { c.Delete(resto); });
    } catch (const ftp::FtpError&) {
        // The temporary file stays where the server keeps it.
    }
    janela.DesligaAguarde();
}

// The user's file that a download replaces is the launcher's: moved aside to
// its backup name before the window opens, and put back under its own name
// unless the download ended with the new file in place, whatever else ended
// the launcher. The renames never replace a file, and wait out a short lock.
class BackupDoUsuario {
public:
    BackupDoUsuario(const Plataforma& plataforma, QString escolhido, QString backup)
        : plataforma_(plataforma), escolhido_(std::move(escolhido)), backup_(std::move(backup)) {
        // A failure here is not fatal: the download goes on, and the final
        // rename refuses to overwrite what is still there.
        QFile::remove(backup_);
        resultado_ =
            plataforma_.RenomeiaSemSubstituir(escolhido_.toStdString(), backup_.toStdString());
    }
    ~BackupDoUsuario() {
        if (resultado_ != ResultadoRenomeacao::Feita || mantido_)
            return;
        if (!QFileInfo::exists(escolhido_) && QFileInfo::exists(backup_))
            plataforma_.RenomeiaSemSubstituir(backup_.toStdString(), escolhido_.toStdString());
    }
    BackupDoUsuario(const BackupDoUsuario&) = delete;
    BackupDoUsuario& operator=(const BackupDoUsuario&) = delete;
    ResultadoRenomeacao Resultado() const { return resultado_; }
    // The new file is in place: the backup stays beside it.
    void Mantem() { mantido_ = true; }

private:
    const Plataforma& plataforma_;
    QString escolhido_;
    QString backup_;
    ResultadoRenomeacao resultado_ = ResultadoRenomeacao::Falhou;
    bool mantido_ = false;
};

} // namespace

namespace {

// The line for the upload question when the remote list holds files that a
// server which tells case apart would keep beside the ones sent; empty if none.
QString AvisoOutrasGrafias(const QListWidget& remotos, const std::vector<QString>& finais) {
    std::vector<std::string> listados;
    for (int i = 0; i < remotos.count(); ++i)
        listados.push_back(GrafiaNoServidor(*remotos.item(i)).toStdString());
    std::vector<std::string> outras;
    for (const QString& f : finais) {
        const std::vector<std::string> desta = OutrasGrafias(f.toStdString(), listados);
        outras.insert(outras.end(), desta.begin(), desta.end());
    }
    const std::string texto = TextoOutrasGrafias(outras);
    return texto.empty() ? QString() : QStringLiteral("\r\n\r\n") + QString::fromStdString(texto);
}

} // namespace

void TFrmPrincipal::BtnEnviarClick() {
    if (BtnEnviar->Tag == 1)
        return;
    if (EmBranco(Diretorios->Diretorio())) {
        Erro(QStringLiteral("Informe o arquivo a ser enviado"));
        return;
    }
    if (Arquivos->Selecionados().size() > 1) {
        EnviaVarios();
        return;
    }
    const QString caminho = Arquivos->CaminhoSelecionado();
    if (EmBranco(caminho)) {
        Erro(QStringLiteral("Informe o arquivo a ser enviado"));
        return;
    }
    const QListWidgetItem* item = Arquivos->currentItem();
    const QString final = MaiusculoAparado(item ? item->text() : QFileInfo(caminho).fileName());
    if (!Pergunta(QStringLiteral("ENVIAR ARQUIVO"),
                  QStringLiteral("Confirma o envio do arquivo?\r\n\r\n") + caminho +
                      QStringLiteral("\r\n\r\nPara o diretorio: \r\n\r\n") + LblFtp->text() +
                      AvisoOutrasGrafias(*FtpArquivos, {final}),
                  false))
        return;

    PedidoEnvio pedido;
    pedido.arquivos.push_back({caminho, final});
    EnviaPedido(std::move(pedido));
}

void TFrmPrincipal::EnviaVarios() {
    PedidoEnvio pedido;
    std::vector<std::string> nomes;
    std::vector<NomeDoLote> lote;
    for (const QListWidgetItem* item : Arquivos->Selecionados()) {
        const QString caminho = Arquivos->Caminho(*item);
        if (EmBranco(caminho)) {
            Erro(QStringLiteral("Informe o arquivo a ser enviado"));
            return;
        }
        const QString final = MaiusculoAparado(item->text());
        pedido.arquivos.push_back({caminho, final});
        nomes.push_back(item->text().toStdString());
        lote.push_back({item->text().toStdString(), final.toStdString()});
    }
    // Two files under one remote name: the second would replace the first.
    const std::vector<NomesRepetidos> repetidos = NomesFinaisRepetidos(lote);
    if (!repetidos.empty()) {
        Erro(QString::fromStdString(TextoNomesRepetidos(repetidos)));
        return;
    }
    std::vector<QString> finais;
    for (const ArquivoEnvio& a : pedido.arquivos)
        finais.push_back(a.nomeFinal);
    if (!Pergunta(QStringLiteral("ENVIAR ARQUIVO"),
                  QString::fromStdString(TextoConfirmaLote(nomes, LblFtp->text().toStdString())) +
                      AvisoOutrasGrafias(*FtpArquivos, finais),
                  false))
        return;
    EnviaPedido(std::move(pedido));
}

void TFrmPrincipal::EnviaPedido(PedidoEnvio pedido) {
    const ResultadoTransferencia r = MostraJanela(*this, FrmAtualiza, std::move(pedido));
    sessao->Tag = 0;
    if (r.conexaoCancelada)
        RetomaConexao(*this, r);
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
    if (selecionados.size() > 1) {
        BaixaVarios();
        return;
    }
    const QString nomeRemoto = MaiusculoAparado(selecionados.first()->text());
    const QString grafia = GrafiaNoServidor(*selecionados.first());

    ProcessaMensagens();
    // The dialog opens where the user is working: the local pane's folder.
    const std::optional<QString> escolhido =
        SalvarArquivo(NomeParaSalvar(nomeRemoto), Diretorios->Diretorio());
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
    // A name this disk cannot hold is said before anything is touched.
    if (!NomeLocalCabe(nomes.final)) {
        Erro(QString::fromStdString(TextoFalhaLocal(
            FalhaLocal::NomeLongo,
            QFileInfo(QString::fromStdString(nomes.final)).fileName().toStdString())));
        return;
    }
    std::optional<BackupDoUsuario> backup;
    const QFileInfo existente(caminho);
    const Plataforma* plataforma = Ambiente().plataforma;
    const QString emUso = QString::fromStdString(
        TextoFalhaLocal(FalhaLocal::EmUso, QDir::toNativeSeparators(caminho).toStdString()));
    if (existente.exists() && !existente.isDir()) {
        // A file another program holds open is neither renamed nor replaced:
        // the user closes it first.
        if (plataforma &&
            plataforma->EmUsoPorOutroPrograma(caminho.toStdString(), UsoPretendido::Substituicao)) {
            Erro(emUso);
            return;
        }
        if (!Pergunta(QStringLiteral("Download de arquivo"),
                      QStringLiteral("O arquivo já existe no diretório selecionado. Deseja "
                                     "substituir o arquivo?"),
                      true))
            return;
        // The backup's name may be over the limit where the chosen one is not.
        if (plataforma) {
            backup.emplace(
                *plataforma, caminho,
                QString::fromStdString(ComSufixoNoLimite(caminho.toStdString(), ".Old")));
            if (backup->Resultado() == ResultadoRenomeacao::EmUso) {
                // Opened by another program since the check: nothing was renamed.
                backup.reset();
                Erro(emUso);
                return;
            }
        }
    }

    PedidoDownload pedido;
    pedido.arquivo = {nomeRemoto, QString::fromStdString(TemporarioLocal(nomes.final, 0)),
                      QString::fromStdString(nomes.final), grafia};
    const ResultadoTransferencia r = MostraJanela(*this, FrmBaixar, std::move(pedido));
    if (backup && r.desfecho == Desfecho::Concluido)
        backup->Mantem();
    backup.reset();
    // The file received, its backup, its temporary name gone: the local pane
    // shows the folder as it is now.
    RelePastaLocal(*Arquivos);
    sessao->Tag = 0;
    if (r.conexaoCancelada)
        RetomaConexao(*this, r);
    AtualizaComRecuperacao();
}

void TFrmPrincipal::BaixaVarios() {
    std::vector<std::string> remotos;
    std::vector<QString> grafias;
    for (const QListWidgetItem* item : SelecionadasEmOrdem(*FtpArquivos)) {
        remotos.push_back(MaiusculoAparado(item->text()).toStdString());
        grafias.push_back(GrafiaNoServidor(*item));
    }
    ProcessaMensagens();
    // The dialog opens where the user is working: the local pane's folder.
    const std::optional<QString> escolhida =
        EscolherPasta(QStringLiteral("Download de arquivos"), Diretorios->Diretorio());
    ProcessaMensagens();
    if (!escolhida || EmBranco(*escolhida))
        return;
    const QString pasta = QDir::toNativeSeparators(*escolhida);
    const std::vector<DestinoDownload> destinos = DestinosDownload(pasta.toStdString(), remotos);

    // Two rows that show as one name would be one file in the folder.
    std::vector<NomeDoLote> lote;
    for (std::size_t i = 0; i < destinos.size(); ++i)
        lote.push_back({grafias[i].toStdString(), destinos[i].nomeLocal});
    const std::vector<NomesRepetidos> repetidos = NomesFinaisRepetidos(lote);
    if (!repetidos.empty()) {
        Erro(QString::fromStdString(TextoNomesRepetidos(repetidos, "no diretório selecionado")));
        return;
    }
    const auto arquivoExiste = [](const std::string& caminho) {
        const QFileInfo info(QString::fromStdString(caminho));
        return info.exists() && !info.isDir();
    };
    // A file another program holds open is neither renamed nor replaced: the
    // user closes it first.
    const Plataforma* plataforma = Ambiente().plataforma;
    const auto emUso = [](const std::string& caminho) {
        return QString::fromStdString(TextoFalhaLocal(
            FalhaLocal::EmUso,
            QDir::toNativeSeparators(QString::fromStdString(caminho)).toStdString()));
    };
    for (const DestinoDownload& d : destinos) {
        if (plataforma && arquivoExiste(d.escolhido) &&
            plataforma->EmUsoPorOutroPrograma(d.escolhido, UsoPretendido::Substituicao)) {
            Erro(emUso(d.escolhido));
            return;
        }
    }
    const std::vector<std::string> substituidos = NomesSubstituidos(destinos, arquivoExiste);
    if (!Pergunta(QStringLiteral("DOWNLOAD DE ARQUIVO"),
                  QString::fromStdString(
                      TextoConfirmaDownloadLote(remotos, pasta.toStdString(), substituidos)),
                  !substituidos.empty()))
        return;

    // Each file replaced is kept aside until its new one is in place.
    std::vector<std::unique_ptr<BackupDoUsuario>> backups(destinos.size());
    for (std::size_t i = 0; i < destinos.size() && plataforma; ++i) {
        const std::string& escolhido = destinos[i].escolhido;
        if (!arquivoExiste(escolhido))
            continue;
        backups[i] = std::make_unique<BackupDoUsuario>(
            *plataforma, QString::fromStdString(escolhido),
            QString::fromStdString(ComSufixoNoLimite(escolhido, ".Old")));
        if (backups[i]->Resultado() == ResultadoRenomeacao::EmUso) {
            // Opened by another program since the check: the others go back.
            backups.clear();
            Erro(emUso(escolhido));
            return;
        }
    }

    PedidoDownload pedido;
    for (std::size_t i = 0; i < destinos.size(); ++i) {
        const std::string& final = destinos[i].nomes.final;
        pedido.lote.push_back({QString::fromStdString(remotos[i]),
                               QString::fromStdString(TemporarioLocal(final, 0)),
                               QString::fromStdString(final), grafias[i]});
    }
    pedido.arquivo = pedido.lote.front();
    const ResultadoTransferencia r = MostraJanela(*this, FrmBaixar, std::move(pedido));
    for (std::size_t i = 0; i < backups.size() && i < r.emLugar.size(); ++i)
        if (backups[i] && r.emLugar[i])
            backups[i]->Mantem();
    backups.clear();
    // Once, for the whole batch: the local pane shows the folder as it is now.
    RelePastaLocal(*Arquivos);
    sessao->Tag = 0;
    if (r.conexaoCancelada)
        RetomaConexao(*this, r);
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
