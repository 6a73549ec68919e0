#include "UntBaixar.h"

#include "ArquivoFragmentos.h"
#include "ArquivoInterrompidas.h"
#include "Caixas.h"
#include "ConferenciaHash.h"
#include "FalhasLocais.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "LoteDownload.h"
#include "LoteEnvio.h"
#include "MensagensFtp.h"
#include "NomesTransferencia.h"
#include "Plataforma.h"
#include "RegrasListagem.h"
#include "ResumeTransfer.h"
#include "SessaoFtp.h"
#include "TransferenciasInterrompidas.h"
#include "Unitfunc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace zev {

namespace {

const QString kTitulo = QStringLiteral("Download de arquivos");

// The selected row's own entry where it is still listed, else the first that
// shows as the selected name, gives the server's own spelling.
std::optional<std::size_t> EntradaDoArquivo(const ArquivoDownload& arquivo,
                                            const std::vector<ftp::ListEntry>& entradas) {
    std::vector<std::string> nomes;
    nomes.reserve(entradas.size());
    for (const ftp::ListEntry& e : entradas)
        nomes.push_back(e.FileName);
    return EntradaParaBaixar(nomes, arquivo.grafiaNoServidor.toStdString(),
                             arquivo.nomeRemoto.toStdString());
}

} // namespace

TFrmBaixar::TFrmBaixar(QWidget* dono, const ServicosTransferencia& servicos, PedidoDownload pedido)
    : JanelaTransferencia(dono, servicos,
                          {QStringLiteral("Download de arquivos"),
                           QStringLiteral("ARQUIVO A BAIXAR"),
                           QStringLiteral("DOWNLOAD DO ARQUIVO"), QStringLiteral("DOWNLOAD")}),
      pedido_(std::move(pedido)), temporario_(pedido_.arquivo.temporario) {
    setObjectName(QStringLiteral("FrmBaixar"));
    if (Lote())
        MontaLote(pedido_.lote.size());
}

TFrmBaixar::~TFrmBaixar() {
    // The window went in the middle of the transfer (the program was closed):
    // what was received stays for the next run, as after a cancel.
    if (Transferindo())
        GuardaParcial(true);
}

void TFrmBaixar::FormActivate() {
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
        if (!Cancelado()) // the user left the window: nothing to tell
            ErroPadrao(TextoErroFtp(erro));
        return;
    }
    ProcessaMensagens();

    ProcuraNaListagem(entradas);
    if (Lote())
        SomaLote(entradas);

    if (!NomeReal.isEmpty()) {
        const std::string nome = NomeReal.toStdString();
        std::int64_t tamanho = -1;
        try {
            Ftp([&](ftp::FtpClient& c) { tamanho = c.Size(nome); });
        } catch (const std::exception& erro) {
            if (!Cancelado())
                ErroPadrao(TextoErroFtp(erro));
            return;
        }
        MostraTamanho(tamanho);
        ProcessaMensagens();
    }

    FTransferido = 0;
    Atualiza();
    BtnAtualizar->setEnabled(true);
    BtnSair->setEnabled(true);
    BtnAtualizar->setFocus();
}

void TFrmBaixar::BtnAtualizarClick() {
    if (!PodeTransferir())
        return;
    IniciaTransferencia();
    ProcessaMensagens();
    DefineTag(2);
    if (Lote())
        BaixaLote();
    else
        BaixaUm();
}

// Receives the file under way and puts it in place; of a batch, what came of
// it is noted for the closing box instead of told.
void TFrmBaixar::BaixaUm() {
    const bool recebido = Recebe();
    ResultadoEmCurso().conexaoCancelada = Cancelado();
    if (!recebido || Cancelado()) {
        // The user's own file is the launcher's to put back; what was received
        // stays for the next try where it can go on from there.
        GuardaParcial(!erro_.isEmpty() || Cancelado());
        if (Cancelado()) {
            if (!Lote())
                TerminaCancelada();
            return;
        }
        if (!falhaConferencia_.isEmpty()) {
            Falhou(falhaConferencia_);
            return;
        }
        if (!falhaLocal_.isEmpty()) {
            Falhou(falhaLocal_);
            return;
        }
        QString texto =
            QStringLiteral("Houve um erro ao baixar o arquivo. Tente novamente mais tarde.");
        if (!erro_.isEmpty())
            texto += QStringLiteral("\r\n\r\n") + erro_;
        Falhou(texto, erro_);
        return;
    }
    DefineTag(0);
    if (!FTamanhoConhecido)
        FTamanho = QFileInfo(temporario_).size();

    // A file already under the final name is never replaced: the received data
    // stays where it is and the user is told where.
    const QString& final = pedido_.arquivo.final;
    if (!Renomeia(temporario_, final)) {
        Falhou(
            QStringLiteral("O arquivo foi recebido, mas não pôde ser gravado como \"%1\".\r\n\r\n"
                           "Os dados recebidos foram mantidos em \"%2\".")
                .arg(QDir::toNativeSeparators(final), QDir::toNativeSeparators(temporario_)));
        return;
    }
    TransferenciaInterrompida recebida;
    recebida.servidor = servidor_;
    recebida.pasta = pasta_;
    recebida.nomeRemoto = NomeReal.toStdString();
    recebida.local = final.toStdString();
    ArquivoInterrompidas(Servicos().registroFragmentos).Esquece(recebida);
    if (Lote()) {
        ArquivoEmLugar();
        return;
    }
    setWindowTitle(QStringLiteral("Dowload Concluído"));
    FTransferido = FTamanho;
    Atualiza();
    LblMensagem->setText(QStringLiteral("CONCLUÍDO !"));
    QString texto = QStringLiteral("Download concluído com êxito.");
    if (conferencia_)
        texto +=
            QStringLiteral("\r\n") +
            QString::fromStdString(TextoConferido(ftp::HashAlgorithmName(conferencia_->algorithm)));
    Mensagem(kTitulo, texto + NotaDesdeOInicio(), IconeCaixa::Exclamacao, BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Concluido);
}

void TFrmBaixar::ProcuraNaListagem(const std::vector<ftp::ListEntry>& entradas) {
    try {
        if (const std::optional<std::size_t> i = EntradaDoArquivo(pedido_.arquivo, entradas)) {
            const ftp::ListEntry& e = entradas[*i];
            NomeReal = QString::fromStdString(e.FileName);
            tamanhoListado_ = e.Size;
            const CarimboRemotoTexto texto = CarimboRemoto(e.ModifiedDate);
            EdtData->setText(QString::fromStdString(texto.data));
            EdtHora->setText(QString::fromStdString(texto.hora));
        }
    } catch (const std::exception&) {
        NomeReal.clear();
    }
}

void TFrmBaixar::MostraTamanho(std::int64_t tamanho) {
    // A server that gives no SIZE still gave the size in its listing: that is
    // what the received file is checked against.
    if (tamanho < 0)
        tamanho = tamanhoListado_;
    FTamanhoConhecido = tamanho >= 0;
    FTamanho = FTamanhoConhecido ? tamanho : 0;
    EdtNome->setText(pedido_.arquivo.nomeRemoto);
    EdtTamanho->setText(FTamanhoConhecido
                            ? QString::fromStdString(QtdeBytes(static_cast<double>(FTamanho)))
                            : QString());
}

// The batch's bar runs over the sizes the listing gives; the files after the
// first are looked up in the same listing when their turn comes.
void TFrmBaixar::SomaLote(const std::vector<ftp::ListEntry>& entradas) {
    entradas_ = entradas;
    totalLote_ = 0;
    for (const ArquivoDownload& a : pedido_.lote) {
        const std::optional<std::size_t> i = EntradaDoArquivo(a, entradas_);
        if (i && entradas_[*i].Size > 0)
            totalLote_ += entradas_[*i].Size;
    }
}

// File `i` of the batch becomes the one under way: its names, its details
// from the listing and its size from the server, the figures from zero.
bool TFrmBaixar::ComecaArquivo(std::size_t i, const std::string& pasta) {
    pedido_.arquivo = pedido_.lote[i];
    temporario_ = pedido_.arquivo.temporario;
    NomeReal.clear();
    FTamanho = 0;
    FTamanhoConhecido = false;
    tamanhoListado_ = -1;
    erro_.clear();
    falhaLocal_.clear();
    falhaConferencia_.clear();
    conferencia_.reset();
    temporarioCriado_ = false;
    desdeOInicio_ = ftp::FromStartReason::None;
    desdeOInicioAposQueda_ = true;
    anotado_ = {};
    guardaParcial_ = false;
    guardada_ = false;
    EdtData->clear();
    EdtHora->clear();
    EdtTamanho->clear();
    EdtNome->setText(pedido_.arquivo.nomeRemoto);
    LblLote->setText(QString::fromStdString(TextoArquivoDoLote(i + 1, pedido_.lote.size())));
    RecomecaArquivo();
    ProcuraNaListagem(entradas_);
    if (NomeReal.isEmpty())
        return true; // the routine fails it as an unresolved name
    const std::string nome = NomeReal.toStdString();
    std::int64_t tamanho = -1;
    try {
        TransfereReconectando(pasta, [&](ftp::FtpClient& c, bool) { tamanho = c.Size(nome); });
    } catch (const std::exception& erro) {
        falhaNoLote_ = TextoErroFtp(erro);
        return false;
    }
    MostraTamanho(tamanho);
    ZeraContagem();
    return true;
}

void TFrmBaixar::ArquivoEmLugar() {
    FTransferido = FTamanho;
    feitoLote_ += FTamanho;
    arquivoEmCurso_ = false;
    Atualiza();
    emLugar_ = true;
    if (!conferencia_)
        todosConferidos_ = false;
    else
        algoritmoConferido_ = conferencia_->algorithm;
}

void TFrmBaixar::BaixaLote() {
    const std::size_t total = pedido_.lote.size();
    ResultadoEmCurso().emLugar.assign(total, false);
    // The folder the connection goes back to when the line drops.
    std::string pasta;
    try {
        Ftp([&](ftp::FtpClient& c) { pasta = c.RetrieveCurrentDir(); });
        ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta);
    } catch (const std::exception& erro) {
        falhaNoLote_ = TextoErroFtp(erro);
    }
    const bool semPasta = pasta.empty();
    std::vector<ArquivoNaoBaixado> naoBaixados;
    bool semConexao = false;
    for (std::size_t i = 0; i < total; ++i) {
        const std::string nome = pedido_.lote[i].nomeRemoto.toStdString();
        if (Cancelado()) {
            naoBaixados.push_back({nome, FalhaDownload::Cancelado, {}});
            continue;
        }
        if (semConexao) {
            naoBaixados.push_back({nome, FalhaDownload::Interrompido, {}});
            continue;
        }
        emLugar_ = false;
        if (!semPasta)
            falhaNoLote_.reset();
        // The first file was looked up and measured by the activation.
        bool pronto = !semPasta && (i == 0 || ComecaArquivo(i, pasta));
        if (pronto && !NomeLocalCabe(pedido_.arquivo.final.toStdString())) {
            // A name this disk cannot hold: nothing is received for it.
            falhaNoLote_ = QString::fromStdString(TextoFalhaLocal(
                FalhaLocal::NomeLongo, QFileInfo(pedido_.arquivo.final).fileName().toStdString()));
            pronto = false;
        }
        if (pronto) {
            arquivoEmCurso_ = true;
            DefineTag(2);
            BaixaUm();
            arquivoEmCurso_ = false;
        }
        if (emLugar_) {
            ResultadoEmCurso().emLugar[i] = true;
            continue;
        }
        if (Cancelado()) {
            naoBaixados.push_back({nome, FalhaDownload::Cancelado, {}});
            continue;
        }
        naoBaixados.push_back(
            {nome, FalhaDownload::Erro, falhaNoLote_.value_or(QString()).toStdString()});
        // The line is gone for good (the attempts to connect again ran out):
        // the rest are not tried.
        if (!Servicos().sessao || !Servicos().sessao->Conectada())
            semConexao = true;
    }
    DefineTag(0);
    TerminaLote(naoBaixados);
}

void TFrmBaixar::TerminaLote(const std::vector<ArquivoNaoBaixado>& naoBaixados) {
    const std::size_t total = pedido_.lote.size();
    ResultadoEmCurso().conexaoCancelada = Cancelado();
    const QString texto = QString::fromStdString(TextoResumoDownloadLote(total, naoBaixados));
    if (naoBaixados.empty()) {
        setWindowTitle(QStringLiteral("Dowload Concluído"));
        LblLote->setText(QString::fromStdString(TextoArquivoDoLote(total, total)));
        Atualiza();
        LblMensagem->setText(QStringLiteral("CONCLUÍDO !"));
        QString linha;
        if (todosConferidos_ && algoritmoConferido_)
            linha = QStringLiteral("\r\n") + QString::fromStdString(TextoConferido(
                                                 ftp::HashAlgorithmName(*algoritmoConferido_)));
        Mensagem(kTitulo, texto + linha, IconeCaixa::Exclamacao, BotoesCaixa::Ok);
        TerminaTransferencia(Desfecho::Concluido);
        return;
    }
    if (Cancelado()) {
        // The user's own choice, not an error.
        Mensagem(kTitulo, texto, IconeCaixa::Informacao, BotoesCaixa::Ok);
        TerminaCancelada();
        return;
    }
    setWindowTitle(QStringLiteral("ERRO"));
    Mensagem(kTitulo, texto, IconeCaixa::Erro, BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Falhou, texto);
}

// The temporary file is made here, and only here: a file of that name that
// was already there (the user's own, or the company file for a remote file
// named FTP received into its folder) is never overwritten nor removed; the
// next free name NOME.1.ZEV, NOME.2.ZEV... is taken instead, each within the
// file system's limit on a name.
bool TFrmBaixar::CriaTemporario() {
    const std::string final = pedido_.arquivo.final.toStdString();
    for (int i = 0; i < 1000; ++i) {
        const QString nome = QString::fromStdString(TemporarioLocal(final, i));
        QFile arquivo(nome);
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            temporario_ = nome;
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
    const std::string remoto = NomeReal.toStdString();
    const std::int64_t tamanho = FTamanhoConhecido ? FTamanho : -1;
    std::string pasta;
    try {
        // What the file is now: after a lost connection the partial goes on
        // only while the file on the server is still this one.
        Ftp([&](ftp::FtpClient& c) {
            pasta = c.RetrieveCurrentDir();
            servidor_ = ServidorDoRegistro(c);
            anotado_ = ftp::RemoteStamp(c, remoto);
        });
        pasta_ = pasta;
        const std::optional<ftp::FileStamp> anterior = RetomadaAnterior(pasta);
        if (anterior) {
            anotado_ = *anterior;
        } else if (!CriaTemporario()) {
            erro_ =
                TextoErroFtp(ftp::FtpError(ftp::FtpError::Kind::LocalFile, "no temporary file"));
            return false;
        }
        guardaParcial_ = true;
        const std::string local = temporario_.toStdString();
        TransfereReconectando(pasta, [&](ftp::FtpClient& c, bool retomada) {
            if (!retomada && !anterior) {
                c.Get(remoto, local, tamanho);
            } else {
                // The partial copy belongs from here on to the file as it is now,
                // whether it went on or came again from the first byte.
                const ftp::FileStamp agora = ftp::RemoteStamp(c, remoto);
                const ftp::ResumePlan plano = ftp::ContinueDownload(
                    c, remoto, local, anotado_, agora,
                    [this](std::int64_t posicao) { ContagemComecaEm(posicao); });
                anotado_ = agora;
                desdeOInicio_ = plano.reason;
                desdeOInicioAposQueda_ = retomada;
            }
            // A resumed download is compared whole, as one from the first byte.
            conferencia_ = c.CompareHash(remoto);
        });
    } catch (const ftp::FtpError& erro) {
        ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta);
        erro_ = TextoErroFtp(erro);
        if (erro.kind() == ftp::FtpError::Kind::NoHash)
            falhaConferencia_ = QString::fromStdString(TextoDownloadSemConferencia());
        // A full disk or a name too long is the user's to act on, not a
        // matter of trying again later.
        if (erro.kind() == ftp::FtpError::Kind::LocalFile)
            falhaLocal_ = QString::fromStdString(
                TextoFalhaLocal(ClassificaErroLocal(erro.code()),
                                QFileInfo(pedido_.arquivo.final).fileName().toStdString()));
        return false;
    } catch (const std::exception& erro) {
        ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta);
        erro_ = TextoErroFtp(erro);
        return false;
    }
    ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta);
    // The right size may still hold other bytes: the server's hash, where
    // compared, decides before the file replaces anything.
    if (conferencia_ && !conferencia_->Matches()) {
        falhaConferencia_ = QString::fromStdString(
            TextoDownloadNaoConfere(ftp::HashAlgorithmName(conferencia_->algorithm),
                                    conferencia_->remote, conferencia_->local));
        return false;
    }
    return !FTamanhoConhecido || QFileInfo(temporario_).size() == FTamanho;
}

// A virus scanner may hold the file just written for a moment: the
// platform's rename waits that out. Never over an existing file.
bool TFrmBaixar::Renomeia(const QString& de, const QString& para) {
    if (const Plataforma* plataforma = Servicos().plataforma)
        return plataforma->RenomeiaSemSubstituir(de.toStdString(), para.toStdString()) ==
               ResultadoRenomeacao::Feita;
    return !QFileInfo::exists(para) && QFile::rename(de, para);
}

// The file that was to go on came again from its first byte: the user is
// told why, since the wait was longer than a resume's.
QString TFrmBaixar::NotaDesdeOInicio() const {
    const std::string nota = TextoRecomecoDoInicio(
        SentidoTransferencia::Download, MotivoDoRecomeco(desdeOInicio_), desdeOInicioAposQueda_);
    return nota.empty() ? QString() : QStringLiteral("\r\n\r\n") + QString::fromStdString(nota);
}

std::optional<ftp::FileStamp> TFrmBaixar::RetomadaAnterior(const std::string& pasta) {
    const ArquivoInterrompidas arquivo(Servicos().registroFragmentos);
    const RegistroInterrompidas registro = arquivo.Arruma();
    const TransferenciaInterrompida* achada =
        registro.Acha(SentidoTransferencia::Download, servidor_, pasta, NomeReal.toStdString(),
                      pedido_.arquivo.final.toStdString());
    if (!achada)
        return std::nullopt;
    const TransferenciaInterrompida anterior = *achada;
    const std::int64_t total = FTamanhoConhecido ? FTamanho : anterior.tamanho;
    if (Mensagem(kTitulo, QString::fromStdString(TextoPerguntaRetomada(anterior.parcial, total)),
                 IconeCaixa::Pergunta, BotoesCaixa::SimNao) == RespostaCaixa::Sim) {
        temporario_ = QString::fromStdString(anterior.temporario);
        temporarioCriado_ = true;
        // The figures start again after the question, counting only what moves.
        ZeraContagem();
        ContaSoOQueSeMove();
        return ftp::FileStamp{anterior.tamanho, anterior.hora};
    }
    // Still the program's own copy: the record's tidying checked its size.
    QFile::remove(QString::fromStdString(anterior.temporario));
    arquivo.Esquece(anterior);
    return std::nullopt;
}

void TFrmBaixar::GuardaParcial(bool interrompida) {
    if (!temporarioCriado_ || guardada_)
        return;
    guardada_ = true;
    const QFileInfo parcial(temporario_);
    // Only bytes that came from the file as noted may go on later: not a copy
    // the server's hash refused, nor one the disk could not hold, nor one the
    // file's size no longer fits.
    const bool guarda = guardaParcial_ && falhaConferencia_.isEmpty() && falhaLocal_.isEmpty() &&
                        interrompida && parcial.size() > 0 &&
                        (anotado_.size < 0 || parcial.size() < anotado_.size);
    if (!guarda) {
        QFile::remove(temporario_);
        return;
    }
    TransferenciaInterrompida t;
    t.sentido = SentidoTransferencia::Download;
    t.servidor = servidor_;
    t.pasta = pasta_;
    t.nomeRemoto = NomeReal.toStdString();
    t.temporario = temporario_.toStdString();
    t.local = pedido_.arquivo.final.toStdString();
    t.tamanho = anotado_.size;
    t.hora = anotado_.time;
    t.parcial = parcial.size();
    t.anotadoEm = ArquivoFragmentos::Agora();
    ArquivoInterrompidas(Servicos().registroFragmentos).Anota(t);
}

void TFrmBaixar::Falhou(const QString& mensagem, const std::optional<QString>& motivoNoLote) {
    if (Lote()) {
        falhaNoLote_ = motivoNoLote.value_or(mensagem);
        return;
    }
    setWindowTitle(QStringLiteral("ERRO"));
    Mensagem(kTitulo, mensagem, IconeCaixa::Erro, BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Falhou, mensagem);
}

} // namespace zev
