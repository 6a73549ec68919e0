#include "UntAtualiza.h"

#include "AgendaLote.h"
#include "ArquivoFragmentos.h"
#include "ArquivoInterrompidas.h"
#include "Caixas.h"
#include "ConferenciaHash.h"
#include "EscolhaTemporarios.h"
#include "FalhaEnvio.h"
#include "FalhasLocais.h"
#include "FragmentosEnvio.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "LoteEnvio.h"
#include "MensagensFtp.h"
#include "NomesTransferencia.h"
#include "Plataforma.h"
#include "Reconexao.h"
#include "RegrasAcesso.h"
#include "RegrasListagem.h"
#include "ResumeTransfer.h"
#include "SafeUpload.h"
#include "SessaoFtp.h"
#include "SessoesLote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace zev {

namespace {
const QString kTitulo = QStringLiteral("Enviar atualização");
} // namespace

// One file of the request and what became of it.
struct TFrmAtualiza::Arquivo {
    ArquivoEnvio pedido;
    qint64 tamanho = 0;     // the local size when the send began
    bool vai = false;       // passed the local checks: goes to the server
    QString falhaLocal;     // a local failure the user can act on: said instead
    QString erro;           // why it failed, for the user (may be empty)
    std::string temp;       // its temporary remote name, once chosen
    bool cancelado = false; // the user's cancel stopped it, or it was never reached
    std::optional<ftp::UploadResult> resultado;
    std::int64_t fragmento = -1;           // size of what a failed send left under `temp`
    std::int64_t retomarEm = 0;            // an earlier run's fragment goes on from this byte
    std::optional<ftp::FileStamp> carimbo; // the local file's stamp when its send began
    // The delete of the previous final file went unanswered: what a listing
    // made afterwards showed of the two names (nullopt: none could be made).
    std::optional<ArquivosVistos> visto;
};

TFrmAtualiza::TFrmAtualiza(QWidget* dono, const ServicosTransferencia& servicos, PedidoEnvio pedido)
    : JanelaTransferencia(dono, servicos,
                          {QStringLiteral("Enviar atualizações"),
                           QStringLiteral("ARQUIVO A ENVIAR"), QStringLiteral("UPLOAD DO ARQUIVO"),
                           QStringLiteral("UPLOAD")}),
      pedido_(std::move(pedido)) {
    setObjectName(QStringLiteral("FrmAtualiza"));
    for (const ArquivoEnvio& a : pedido_.arquivos) {
        Arquivo arquivo;
        arquivo.pedido = a;
        arquivos_.push_back(std::move(arquivo));
    }
    if (Lote())
        MontaLote(arquivos_.size());
}

TFrmAtualiza::~TFrmAtualiza() = default;

bool TFrmAtualiza::MostraArquivo(std::size_t i) {
    const ArquivoEnvio& arquivo = arquivos_[i].pedido;
    FNomeTemp = QString::fromStdString(NomeTemporarioRemoto(arquivo.nomeFinal.toStdString()));
    const Plataforma* plataforma = Servicos().plataforma;
    const std::optional<CarimboArquivo> carimbo =
        plataforma ? plataforma->Carimbo(arquivo.caminhoLocal.toStdString()) : std::nullopt;
    if (!carimbo)
        return false;
    const CarimboLocalTexto texto = CarimboLocal(*carimbo);
    EdtData->setText(QString::fromStdString(texto.data));
    EdtHora->setText(QString::fromStdString(texto.hora));
    TamanhoEnvio = texto.tamanho;
    EdtTamanho->setText(QString::fromStdString(QtdeBytes(static_cast<double>(TamanhoEnvio))));
    EdtNome->setText(arquivo.nomeFinal);
    return true;
}

void TFrmAtualiza::FormActivate() {
    if (arquivos_.empty() || !MostraArquivo(0)) {
        // The file is gone: a later UPLOAD ends on the failure path. A batch
        // goes on to its other files.
        if (!Lote())
            return;
        EdtNome->setText(arquivos_[0].pedido.nomeFinal);
    }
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
    const QString pergunta = Lote()
                                 ? QString::fromStdString(TextoConfirmaEnvioLote(arquivos_.size()))
                                 : QStringLiteral("Confirma o envio da atualização?");
    if (Mensagem(kTitulo, pergunta, IconeCaixa::Pergunta, BotoesCaixa::SimNao) !=
        RespostaCaixa::Sim)
        return;
    IniciaTransferencia();
    ProcessaMensagens();
    DefineTag(1);
    Envia();
    ResultadoEmCurso().conexaoCancelada = Cancelado();
    if (Lote())
        TerminaLote();
    else
        TerminaUm();
}

namespace {

bool Recusado(const ftp::FtpError& e) {
    return e.kind() == ftp::FtpError::Kind::Reply;
}

// The session can do no more: it broke, timed out or was cancelled.
bool SessaoAcabou(const ftp::FtpClient& c, const ftp::FtpError& e) {
    return e.kind() == ftp::FtpError::Kind::Cancelled || !c.Connected();
}

// The server as the fragments' record names it.
std::string Servidor(ftp::FtpClient& c) {
    const ftp::ClientSettings& s = c.Settings();
    return s.host + ":" + std::to_string(s.port) + " " + s.user;
}

// The folder's listing for the choice of temporary names, with the recorded
// leftovers measured: the size where the listing gives none, and the time.
std::vector<RemotoListado> ListagemMedida(ftp::FtpClient& c, const RegistroFragmentos& registro,
                                          const std::string& servidor, const std::string& pasta) {
    c.List();
    std::vector<RemotoListado> listagem;
    for (const ftp::ListEntry& e : c.DirectoryListing())
        listagem.push_back({e.FileName, e.Type == ftp::ItemType::Directory, e.Size, {}});
    for (const std::string& nome : NomesAMedir(registro, servidor, pasta, listagem)) {
        for (RemotoListado& l : listagem) {
            if (l.nome != nome)
                continue;
            if (l.tamanho < 0)
                l.tamanho = c.Size(nome);
            l.hora = c.ModifiedTime(nome);
        }
    }
    return listagem;
}

// The temporary names for `finais` in the current folder, from one listing,
// by EscolheTemporarios: the leftovers it allows go first, and one the server
// will not delete leaves its name taken for a new choice, as `tomados` are.
std::vector<std::optional<std::string>>
TemporariosNaPasta(ftp::FtpClient& c, const ArquivoFragmentos& arquivo, const std::string& servidor,
                   const std::string& pasta, const std::vector<std::string>& finais,
                   const std::vector<std::string>& tomados = {}) {
    RegistroFragmentos registro = arquivo.Le();
    PedidoTemporarios pedido;
    // Names of the batch's other files: theirs, whatever the record says.
    pedido.recusados = tomados;
    pedido.servidor = servidor;
    pedido.pasta = pasta;
    pedido.listagem = ListagemMedida(c, registro, servidor, pasta);
    pedido.finais = finais;
    pedido.agora = ArquivoFragmentos::Agora();
    MudancasRegistro mudancas;
    for (;;) {
        const EscolhaTemporarios escolha = EscolheTemporarios(pedido, registro);
        registro.Aplica(escolha.registro);
        mudancas.esquecer.insert(mudancas.esquecer.end(), escolha.registro.esquecer.begin(),
                                 escolha.registro.esquecer.end());
        mudancas.anotar.insert(mudancas.anotar.end(), escolha.registro.anotar.begin(),
                               escolha.registro.anotar.end());
        bool recusou = false;
        for (const std::string& nome : escolha.apagar) {
            try {
                c.Delete(nome);
            } catch (const ftp::FtpError& e) {
                if (!Recusado(e))
                    throw;
                pedido.recusados.push_back(nome);
                recusou = true;
                continue;
            }
            const FragmentoEnvio apagado{servidor, pasta, nome, 0, {}, {}, 0};
            registro.Esquece(servidor, pasta, nome);
            mudancas.esquecer.push_back(apagado);
        }
        if (!recusou) {
            arquivo.Aplica(mudancas);
            return escolha.temporarios;
        }
    }
}

// The size of `nome` on the server, from SIZE or else the listing; -1 when
// neither gives it.
std::int64_t TamanhoRemoto(ftp::FtpClient& c, const std::string& nome) {
    const std::int64_t tamanho = c.Size(nome);
    return tamanho >= 0 ? tamanho : ftp::ListedSize(c, nome).value_or(-1);
}

// How file `item` ended, for the record of fragments: what a failed send left
// is measured while the session still stands.
FimDeEnvio FimDoArquivo(ftp::FtpClient& c, const std::string& temporario, std::int64_t tamanhoLocal,
                        const ftp::UploadResult& r) {
    FimDeEnvio fim;
    fim.temporario = temporario;
    fim.tamanhoLocal = tamanhoLocal;
    // Any other outcome put the whole file under one of its names.
    fim.enviado =
        r.outcome != ftp::UploadOutcome::Failed && r.outcome != ftp::UploadOutcome::NotSent;
    fim.aceito = r.accepted;
    if (!fim.enviado && fim.aceito && !(r.error && SessaoAcabou(c, *r.error))) {
        try {
            fim.tamanho = TamanhoRemoto(c, fim.temporario);
            fim.hora = c.ModifiedTime(fim.temporario);
            fim.medido = true;
        } catch (const ftp::FtpError&) {
            // Not measured: recorded as taken with its size unknown.
        }
    }
    return fim;
}

// The error a failed file shows after the sentence that it failed: the
// engine's failure, except where only the sizes differed or the file changed
// while it was sent, or the session was lost during the rename.
QString DetalheDaFalha(const ftp::UploadResult& r) {
    if (!r.error)
        return {};
    if (r.step == ftp::UploadStep::Verify && r.error->kind() == ftp::FtpError::Kind::LocalFile)
        return {};
    if (r.outcome == ftp::UploadOutcome::Unconfirmed)
        return {};
    return TextoErroFtp(*r.error);
}

// The names the other items of the batch go by: their temporary and final names.
std::vector<std::string> NomesDosOutros(const std::vector<ftp::UploadItem>& itens, std::size_t k) {
    std::vector<std::string> nomes;
    for (std::size_t j = 0; j < itens.size(); ++j) {
        if (j == k)
            continue;
        nomes.push_back(itens[j].tempName);
        nomes.push_back(itens[j].finalName);
    }
    return nomes;
}

} // namespace

bool TFrmAtualiza::PodeEnviar(Arquivo& a) const {
    // Nothing on the server is touched for a file that cannot be read.
    const QFileInfo origem(a.pedido.caminhoLocal);
    if (!origem.isFile() || !origem.isReadable()) {
        a.erro = TextoErroFtp(ftp::FtpError(ftp::FtpError::Kind::LocalFile, "unreadable"));
        return false;
    }
    const Plataforma* plataforma = Servicos().plataforma;
    if (plataforma && plataforma->EmUsoPorOutroPrograma(a.pedido.caminhoLocal.toStdString(),
                                                        UsoPretendido::Leitura)) {
        a.falhaLocal = QString::fromStdString(TextoFalhaLocal(
            FalhaLocal::EmUso, QDir::toNativeSeparators(a.pedido.caminhoLocal).toStdString()));
        return false;
    }
    a.tamanho = origem.size();
    return true;
}

void TFrmAtualiza::Envia() {
    std::vector<std::size_t> vao;
    std::vector<std::string> finais;
    for (std::size_t i = 0; i < arquivos_.size(); ++i) {
        Arquivo& a = arquivos_[i];
        a.vai = PodeEnviar(a);
        if (!a.vai)
            continue;
        vao.push_back(i);
        finais.push_back(a.pedido.nomeFinal.toStdString());
        totalLote_ += a.tamanho;
    }
    if (vao.empty())
        return;
    const ArquivoFragmentos fragmentos(Servicos().registroFragmentos);
    const std::optional<std::string> anterior =
        Lote() ? std::nullopt : RetomadaAnterior(arquivos_[vao.front()], fragmentos);

    // The temporary names, from one listing of the folder.
    std::vector<std::optional<std::string>> temporarios;
    try {
        Ftp([&](ftp::FtpClient& c) {
            pasta_ = c.RetrieveCurrentDir();
            servidor_ = Servidor(c);
            temporarios = anterior ? std::vector<std::optional<std::string>>{anterior}
                                   : TemporariosNaPasta(c, fragmentos, servidor_, pasta_, finais);
        });
    } catch (const std::exception& e) {
        ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta_);
        for (std::size_t i : vao) {
            arquivos_[i].erro = TextoErroFtp(e);
            arquivos_[i].cancelado = Cancelado();
        }
        return;
    }
    ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta_);
    temporarioNosso_ = true;
    std::vector<ftp::UploadItem> itens;
    std::vector<std::size_t> quem;
    for (std::size_t k = 0; k < vao.size(); ++k) {
        Arquivo& a = arquivos_[vao[k]];
        if (!temporarios[k]) {
            a.erro =
                TextoErroFtp(ftp::FtpError(ftp::FtpError::Kind::Reply, "no free temporary name"));
            continue;
        }
        a.temp = *temporarios[k];
        itens.push_back({a.pedido.caminhoLocal.toStdString(), a.temp, finais[k], a.retomarEm});
        quem.push_back(vao[k]);
    }
    if (!Lote() && !itens.empty())
        FNomeTemp = QString::fromStdString(itens.front().tempName);
    // Recorded before the first APPE goes, so that what a session lost on the
    // way leaves is never missing from the record.
    {
        std::vector<std::string> nomes;
        std::vector<std::int64_t> tamanhos;
        for (std::size_t k = 0; k < itens.size(); ++k) {
            nomes.push_back(itens[k].tempName);
            tamanhos.push_back(arquivos_[quem[k]].tamanho);
        }
        fragmentos.Aplica(
            IntencoesDeEnvio(servidor_, pasta_, nomes, tamanhos, ArquivoFragmentos::Agora()));
        // The fragment that goes on holds bytes of ours already.
        if (anterior)
            fragmentos.Aplica(RegistroAposEnvio(
                servidor_, pasta_, {FimDeEnvio{*anterior, false, true, false, -1, {}, tamanhos[0]}},
                ArquivoFragmentos::Agora()));
    }

    // Each file by the safe path, one after the other. The window follows the
    // batch from its own thread: what the worker tells it is queued behind the
    // work events already on their way, so each file's figures start from its
    // own first byte. What a failed send left is measured while the session
    // still stands, for the record of fragments.
    std::vector<FimDeEnvio> fins(itens.size());
    ftp::UploadBatchEvents eventos;
    ftp::FtpClient* cliente = nullptr;
    // The batch's news goes from the FTP worker to this window's thread as a
    // queued signal, whose arguments Qt carries; a connection made with this
    // window as its context goes with the window.
    const QMetaObject::Connection ligacao = connect(
        this, &TFrmAtualiza::NoticiaDoEnvio, this,
        [this](int noticia, qulonglong indice, bool enviado) {
            const auto i = static_cast<std::size_t>(indice);
            switch (static_cast<Noticia>(noticia)) {
            case Noticia::Comeca:
                ComecaArquivo(i);
                break;
            case Noticia::Verificado:
                // The figures end with the sending: a rename the server takes its
                // time over adds nothing to the time and the rate shown. Usually
                // the last work event has shown them already; an empty file has none.
                if (FTransferido != TamanhoEnvio) {
                    FTransferido = TamanhoEnvio;
                    AtualizaProcesso();
                }
                break;
            case Noticia::Termina:
                TerminaArquivo(i, enviado);
                break;
            }
        },
        Qt::QueuedConnection);
    if (Lote())
        eventos.starting = [&](std::size_t k) {
            emit NoticiaDoEnvio(static_cast<int>(Noticia::Comeca), quem[k], false);
        };
    eventos.verified = [&](std::size_t k) {
        emit NoticiaDoEnvio(static_cast<int>(Noticia::Verificado), quem[k], false);
    };
    eventos.finished = [&](std::size_t k, const ftp::UploadResult& r) {
        // An attempt before a lost connection leaves nothing stale.
        fins[k] = FimDoArquivo(*cliente, itens[k].tempName, arquivos_[quem[k]].tamanho, r);
        if (Lote())
            emit NoticiaDoEnvio(static_cast<int>(Noticia::Termina), quem[k],
                                r.outcome == ftp::UploadOutcome::Sent);
    };
    std::vector<ftp::UploadResult> resultados;
    std::optional<ftp::FtpError> falhaDaChamada;
    try {
        const int sessoes =
            Lote() ? SessoesDoLote(Servicos().conexoesSimultaneas, itens.size()) : 1;
        if (!Lote() && itens.size() == 1)
            EnviaUmReconectando(itens.front(), arquivos_[quem.front()], fragmentos, eventos,
                                cliente, resultados, fins.front());
        else if (sessoes > 1)
            EnviaEmParalelo(itens, quem, fragmentos, resultados, fins, sessoes);
        else
            EnviaLoteReconectando(itens, quem, fragmentos, eventos, cliente, resultados, fins);
    } catch (const ftp::FtpError& e) {
        // The user's cancel once the batch is over, or no call at all. What the
        // batch did stands.
        falhaDaChamada = e;
    }
    // Connecting again may have taken another temporary name.
    if (!Lote() && !itens.empty())
        FNomeTemp = QString::fromStdString(itens.front().tempName);
    // What the batch's events queued is shown before the end is told.
    ProcessaMensagens();
    disconnect(ligacao);
    arquivoEmCurso_ = false;

    for (std::size_t k = 0; k < itens.size(); ++k) {
        Arquivo& a = arquivos_[quem[k]];
        if (k >= resultados.size()) {
            a.erro = falhaDaChamada ? TextoErroFtp(*falhaDaChamada) : QString();
            a.cancelado = Cancelado();
            // Never reached: its intent stays until the next choice settles it.
            continue;
        }
        a.resultado = resultados[k];
    }
    std::vector<FimDeEnvio> terminados;
    for (std::size_t k = 0; k < std::min(resultados.size(), fins.size()); ++k)
        terminados.push_back(fins[k]);
    fragmentos.Aplica(RegistroAposEnvio(servidor_, pasta_, terminados, ArquivoFragmentos::Agora()));
    if (!Lote() && !itens.empty())
        AnotaInterrompido(arquivos_[quem.front()], fragmentos);
    OlhaAposExclusaoIncerta();
}

namespace {

bool ExclusaoIncerta(const std::optional<ftp::UploadResult>& r) {
    return r && r->outcome == ftp::UploadOutcome::Unconfirmed &&
           r->step == ftp::UploadStep::DeleteFinal;
}

} // namespace

void TFrmAtualiza::OlhaAposExclusaoIncerta() {
    const bool algum = std::any_of(arquivos_.begin(), arquivos_.end(),
                                   [](const Arquivo& a) { return ExclusaoIncerta(a.resultado); });
    if (!algum || !Servicos().sessao)
        return;
    // The connection is gone (or cancelled), so the user is told only what a
    // new one finds. This call runs after a cancel too: it asks nothing of the
    // cancelled session, and SAIR ends it at once.
    std::optional<std::vector<ftp::ListEntry>> entradas;
    QPointer<TFrmAtualiza> eu(this);
    try {
        Servicos().sessao->Executa([&](ftp::FtpClient& c) {
            c.Connect();
            c.ChangeDir(pasta_);
            c.List();
            entradas = c.DirectoryListing();
        });
    } catch (const ftp::FtpError&) {
        entradas.reset();
    } catch (const SessaoOcupada&) {
        entradas.reset();
    }
    if (!eu)
        throw JanelaFechada{};
    for (Arquivo& a : arquivos_) {
        if (!ExclusaoIncerta(a.resultado) || !entradas)
            continue;
        auto listado = [&](const std::string& nome) {
            return std::any_of(entradas->begin(), entradas->end(), [&](const ftp::ListEntry& e) {
                return e.Type != ftp::ItemType::Directory &&
                       ChaveNoServidor(e.FileName) == ChaveNoServidor(nome);
            });
        };
        a.visto = ArquivosVistos{listado(a.pedido.nomeFinal.toStdString()), listado(a.temp)};
    }
}

// After a lost connection, on the new one: what the lost attempt left under
// the temporary name is recorded first, then the fragment goes on where it
// stopped once it is checked. Otherwise the temporary name is chosen again by
// the same rule as before the first send: the fragment goes only where the
// record shows it is ours and unchanged, and one whose bytes do not match the
// file is left where it is, as someone else's. `tomados` are names of the
// batch's other files, never chosen nor removed.
ftp::FromStartReason TFrmAtualiza::PreparaRetomada(ftp::FtpClient& c, ftp::UploadItem& item,
                                                   Arquivo& a, const ftp::FileStamp& anotado,
                                                   bool& aceitoNoNome, FimDeEnvio& fim,
                                                   const ArquivoFragmentos& fragmentos,
                                                   const std::vector<std::string>& tomados) const {
    item.resumeAt = 0;
    FimDeEnvio perdido;
    perdido.temporario = item.tempName;
    perdido.aceito = aceitoNoNome;
    perdido.tamanhoLocal = a.tamanho;
    fragmentos.Aplica(RegistroAposEnvio(servidor_, pasta_, {perdido}, ArquivoFragmentos::Agora()));
    const ftp::ResumePlan plano = ftp::CheckUploadResume(c, item.localPath, item.tempName, anotado);
    if (plano.reason == ftp::FromStartReason::None) {
        item.resumeAt = plano.offset;
        if (!aceitoNoNome)
            fragmentos.Aplica(IntencoesDeEnvio(servidor_, pasta_, {item.tempName}, {a.tamanho},
                                               ArquivoFragmentos::Agora()));
        return plano.reason;
    }
    if (plano.reason == ftp::FromStartReason::TailDiffers) {
        // Not the file's bytes: whatever is there is not ours to remove.
        MudancasRegistro alheio;
        alheio.esquecer.push_back({servidor_, pasta_, item.tempName, 0, {}, {}, 0});
        fragmentos.Aplica(alheio);
    }
    const std::vector<std::optional<std::string>> outro =
        TemporariosNaPasta(c, fragmentos, servidor_, pasta_, {item.finalName}, tomados);
    if (!outro.front())
        throw ftp::FtpError(ftp::FtpError::Kind::Reply, "no free temporary name");
    item.tempName = *outro.front();
    a.temp = item.tempName;
    aceitoNoNome = false;
    fim = FimDeEnvio{};
    fim.temporario = item.tempName;
    fragmentos.Aplica(IntencoesDeEnvio(servidor_, pasta_, {item.tempName}, {a.tamanho},
                                       ArquivoFragmentos::Agora()));
    return plano.reason;
}

namespace {

// The send of a file stopped because the connection went (not a cancel): the
// loop connects again and the file goes on.
bool PerdidoAoEnviar(const ftp::FtpClient& c, const ftp::UploadResult& r) {
    return r.step == ftp::UploadStep::Send && r.error && !c.Connected() &&
           r.error->kind() != ftp::FtpError::Kind::Cancelled;
}

} // namespace

// One file, through a line that may drop: a lost connection is made again and
// the file goes on by PreparaRetomada.
void TFrmAtualiza::EnviaUmReconectando(ftp::UploadItem& item, Arquivo& a,
                                       const ArquivoFragmentos& fragmentos,
                                       const ftp::UploadBatchEvents& eventos,
                                       ftp::FtpClient*& cliente,
                                       std::vector<ftp::UploadResult>& resultados,
                                       FimDeEnvio& fim) {
    const ftp::FileStamp anotado = a.carimbo.value_or(ftp::LocalStamp(item.localPath));
    a.carimbo = anotado;
    // An earlier run's fragment, checked, goes on from here on the first try.
    const std::int64_t desdeAnterior = item.resumeAt;
    // Some attempt under the current temporary name was taken by the server:
    // bytes of ours may be there, whatever the latest attempt did.
    bool aceitoNoNome = desdeAnterior > 0;
    TransfereReconectando(pasta_, [&](ftp::FtpClient& c, bool retomada) {
        cliente = &c;
        item.resumeAt = 0;
        if (retomada) {
            const ftp::FromStartReason motivo =
                PreparaRetomada(c, item, a, anotado, aceitoNoNome, fim, fragmentos, {});
            if (motivo != ftp::FromStartReason::None) {
                recomeco_ = MotivoDoRecomeco(motivo);
                recomecoAposQueda_ = true;
            }
        } else {
            item.resumeAt = desdeAnterior;
        }
        ContagemComecaEm(item.resumeAt);
        resultados = ftp::SafeUploadBatch(c, {item}, eventos);
        const ftp::UploadResult& r = resultados.front();
        aceitoNoNome = aceitoNoNome || r.accepted;
        fim.aceito = aceitoNoNome;
        // Lost while sending: the loop connects again.
        if (PerdidoAoEnviar(c, r))
            throw *r.error;
    });
}

// The files one after the other on the window's session, through a line that
// may drop: a lost connection is made again, the file it stopped goes on by
// PreparaRetomada, and the batch goes on with the files after it. A file whose
// send had ended when the connection went (its rename, for one) keeps what it
// came to. `resultados` has one result per item, NotSent for those never reached.
void TFrmAtualiza::EnviaLoteReconectando(std::vector<ftp::UploadItem>& itens,
                                         const std::vector<std::size_t>& quem,
                                         const ArquivoFragmentos& fragmentos,
                                         const ftp::UploadBatchEvents& eventos,
                                         ftp::FtpClient*& cliente,
                                         std::vector<ftp::UploadResult>& resultados,
                                         std::vector<FimDeEnvio>& fins) {
    resultados.assign(itens.size(), ftp::UploadResult{});
    std::vector<ftp::FileStamp> anotados;
    for (std::size_t k = 0; k < itens.size(); ++k) {
        anotados.push_back(ftp::LocalStamp(itens[k].localPath));
        fins[k].temporario = itens[k].tempName;
        fins[k].tamanhoLocal = arquivos_[quem[k]].tamanho;
    }
    std::vector<bool> aceitos(itens.size(), false);
    std::size_t proximo = 0;            // the first item not yet ended
    std::optional<std::size_t> perdido; // the item whose send the connection took
    try {
        TransfereReconectando(pasta_, [&](ftp::FtpClient& c, bool retomada) {
            cliente = &c;
            if (retomada && perdido) {
                const std::size_t k = *perdido;
                bool aceito = aceitos[k];
                PreparaRetomada(c, itens[k], arquivos_[quem[k]], anotados[k], aceito, fins[k],
                                fragmentos, NomesDosOutros(itens, k));
                aceitos[k] = aceito;
            }
            const std::size_t inicio = proximo;
            const std::vector<ftp::UploadItem> resto(itens.begin() + static_cast<long>(inicio),
                                                     itens.end());
            ftp::UploadBatchEvents doResto;
            doResto.starting = [&, inicio](std::size_t j) {
                // The file that goes on keeps its figures: they go on from where
                // the lost attempt left them.
                if (perdido && *perdido == inicio + j) {
                    ContagemComecaEm(itens[inicio + j].resumeAt);
                    return;
                }
                ContagemComecaEm(0);
                if (eventos.starting)
                    eventos.starting(inicio + j);
            };
            doResto.verified = [&, inicio](std::size_t j) {
                if (eventos.verified)
                    eventos.verified(inicio + j);
            };
            doResto.finished = [&, inicio](std::size_t j, const ftp::UploadResult& r) {
                // Not reached yet, or going on once connected again: told later.
                if (r.outcome == ftp::UploadOutcome::NotSent || PerdidoAoEnviar(c, r))
                    return;
                if (eventos.finished)
                    eventos.finished(inicio + j, r);
            };
            const std::vector<ftp::UploadResult> r = ftp::SafeUploadBatch(c, resto, doResto);
            for (std::size_t j = 0; j < r.size(); ++j) {
                const std::size_t k = inicio + j;
                if (r[j].outcome == ftp::UploadOutcome::NotSent)
                    break;
                resultados[k] = r[j];
                aceitos[k] = aceitos[k] || r[j].accepted;
                fins[k].aceito = aceitos[k];
                proximo = k + 1;
                perdido.reset();
                if (!r[j].error || !SessaoAcabou(c, *r[j].error) ||
                    r[j].error->kind() == ftp::FtpError::Kind::Cancelled)
                    continue;
                if (PerdidoAoEnviar(c, r[j])) {
                    proximo = k;
                    perdido = k;
                }
                // The connection is made again for what is left.
                if (proximo < itens.size())
                    throw *r[j].error;
            }
        });
    } catch (const ftp::FtpError& e) {
        if (perdido) {
            // The file that waited to go on ends here: stopped by the user's
            // cancel while the line was down, or by the line that did not
            // come back.
            ftp::UploadResult& r = resultados[*perdido];
            if (e.kind() == ftp::FtpError::Kind::Cancelled) {
                r.outcome = ftp::UploadOutcome::Failed;
                r.step = ftp::UploadStep::Send;
                r.error = e;
            }
            r.accepted = aceitos[*perdido];
            if (eventos.finished)
                eventos.finished(*perdido, r);
        }
        throw;
    }
}

// What the sessions of a batch sent over several at once share. Each file's
// entries (its item, result and end) are written by the one session sending
// it; the names of the other files are read, and a new temporary name chosen,
// under `nomes`.
struct TFrmAtualiza::Paralelo {
    std::vector<ftp::UploadItem>& itens;
    const std::vector<std::size_t>& quem;
    const ArquivoFragmentos& fragmentos;
    std::vector<ftp::FileStamp> anotados;
    std::vector<ftp::UploadResult>& resultados;
    std::vector<FimDeEnvio>& fins;
    SessoesLote& sessoes;
    AgendaLote& agenda;
    int porcentoEspera;
    std::mutex nomes;
};

namespace {

// The line went (broke, went silent, or was already gone), or the server
// would not take the session back yet (421: it still counts the lost one).
bool LinhaCaiu(const ftp::FtpError& e) {
    using Kind = ftp::FtpError::Kind;
    return e.kind() == Kind::Connection || e.kind() == Kind::Timeout ||
           e.kind() == Kind::NotConnected || (e.kind() == Kind::Reply && e.code() == 421);
}

} // namespace

void TFrmAtualiza::EnviaEmParalelo(std::vector<ftp::UploadItem>& itens,
                                   const std::vector<std::size_t>& quem,
                                   const ArquivoFragmentos& fragmentos,
                                   std::vector<ftp::UploadResult>& resultados,
                                   std::vector<FimDeEnvio>& fins, int sessoes) {
    resultados.assign(itens.size(), ftp::UploadResult{});
    std::vector<ftp::FileStamp> anotados;
    for (std::size_t k = 0; k < itens.size(); ++k) {
        anotados.push_back(ftp::LocalStamp(itens[k].localPath));
        fins[k].temporario = itens[k].tempName;
        fins[k].tamanhoLocal = arquivos_[quem[k]].tamanho;
    }
    AgendaLote agenda(itens.size(), sessoes);
    SessoesLote lote(Servicos().sessao->Ajustes(), pasta_);
    Paralelo p{itens,
               quem,
               fragmentos,
               std::move(anotados),
               resultados,
               fins,
               lote,
               agenda,
               Servicos().esperaReconexaoPorcento,
               {}};

    // The band names the files under way and counts those ended; the figures
    // are the whole batch's.
    paralelo_ = true;
    vias_.assign(static_cast<std::size_t>(sessoes), ViaNaTela{});
    LblLote->setGeometry(6, 4, 380, LblLote->height());
    ProgressoLote->setGeometry(390, ProgressoLote->y(), 273, ProgressoLote->height());
    RecomecaArquivo();
    MostraVias();
    const QMetaObject::Connection noticias = connect(
        this, &TFrmAtualiza::NoticiaDaVia, this,
        [this](int noticia, int via, qulonglong indice, qlonglong valor) {
            TrataNoticiaDaVia(static_cast<NoticiaVia>(noticia), via,
                              static_cast<std::size_t>(indice), valor);
        },
        Qt::QueuedConnection);
    const QMetaObject::Connection trabalho = connect(
        this, &TFrmAtualiza::TrabalhoDaVia, this,
        [this](int via, qlonglong contagem) { ContaDaVia(via, contagem); }, Qt::QueuedConnection);
    QPointer<TFrmAtualiza> eu(this);
    sessoesLote_ = &lote;
    const auto fim = [&] {
        // The window may have gone during the wait: then nothing of it is touched.
        if (!eu)
            return;
        sessoesLote_ = nullptr;
        QCoreApplication::processEvents();
        disconnect(noticias);
        disconnect(trabalho);
        FimDaReconexao();
    };
    try {
        Ftp([&](ftp::FtpClient& c) {
            lote.Executa(
                c, agenda,
                [this, &p](ftp::FtpClient& cliente, std::size_t k, int via) {
                    return EnviaNaVia(p, cliente, k, via);
                },
                [this](int via, std::int64_t contagem) {
                    emit TrabalhoDaVia(via, static_cast<qlonglong>(contagem));
                });
        });
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

bool TFrmAtualiza::EnviaNaVia(Paralelo& p, ftp::FtpClient& c, std::size_t k, int via) {
    ftp::UploadItem& item = p.itens[k];
    Arquivo& a = arquivos_[p.quem[k]];
    const auto conta = [&](NoticiaVia noticia, qint64 valor) {
        emit NoticiaDaVia(static_cast<int>(noticia), via, static_cast<qulonglong>(p.quem[k]),
                          static_cast<qlonglong>(valor));
    };
    // The file ends here: its result, its record, the window told.
    const auto termina = [&](const ftp::UploadResult& r) {
        p.resultados[k] = r;
        p.fins[k] = FimDoArquivo(c, item.tempName, a.tamanho, r);
        conta(NoticiaVia::Termina, r.outcome == ftp::UploadOutcome::Sent ? 1 : 0);
    };
    TentativasReconexao tentativas(p.porcentoEspera);
    bool aceito = false; // the server took some attempt under the current temporary name
    bool perdeu = false; // the line went while this file was sent
    std::int64_t alcance = 0;
    conta(NoticiaVia::Comeca, 0);
    for (;;) {
        ftp::FtpError falha(ftp::FtpError::Kind::NotConnected, "not connected");
        try {
            // A line lost after the file before had been sent (during its
            // rename) is made again before this one goes.
            if (perdeu || !c.Connected())
                p.sessoes.Reconecta(c);
            if (perdeu) {
                const std::lock_guard<std::mutex> l(p.nomes);
                PreparaRetomada(c, item, a, p.anotados[k], aceito, p.fins[k], p.fragmentos,
                                NomesDosOutros(p.itens, k));
                // Further than any attempt before: the attempts count again.
                if (item.resumeAt > alcance) {
                    tentativas.MoveuDados();
                    alcance = item.resumeAt;
                }
            }
            conta(NoticiaVia::Retoma, item.resumeAt);
            ftp::UploadResult r = ftp::SafeUpload(c, item);
            aceito = aceito || r.accepted;
            r.accepted = aceito;
            if (!PerdidoAoEnviar(c, r)) {
                if (r.error && r.error->kind() == ftp::FtpError::Kind::Cancelled) {
                    // The user's cancel, or the window closing: every session stops.
                    p.sessoes.Cancela();
                    p.agenda.Para();
                }
                termina(r);
                return !r.error || !SessaoAcabou(c, *r.error) || LinhaCaiu(*r.error);
            }
            perdeu = true;
            falha = *r.error;
        } catch (const ftp::FtpError& e) {
            falha = e;
        }
        ftp::UploadResult r;
        r.outcome = ftp::UploadOutcome::Failed;
        r.step = ftp::UploadStep::Send;
        r.accepted = aceito;
        r.error = p.sessoes.Cancelado()
                      ? ftp::FtpError(ftp::FtpError::Kind::Cancelled, "cancelled by the user")
                      : falha;
        if (p.sessoes.Cancelado() || !LinhaCaiu(falha)) {
            conta(NoticiaVia::Reconecta, 0);
            termina(r);
            return c.Connected();
        }
        const std::optional<int> espera = tentativas.ProximaEspera();
        if (!espera) {
            conta(NoticiaVia::Reconecta, 0);
            termina(r);
            return false;
        }
        conta(NoticiaVia::Reconecta, tentativas.Tentativa());
        if (!p.sessoes.Espera(*espera)) {
            r.error = ftp::FtpError(ftp::FtpError::Kind::Cancelled, "cancelled by the user");
            conta(NoticiaVia::Reconecta, 0);
            termina(r);
            return false;
        }
    }
}

void TFrmAtualiza::TrataNoticiaDaVia(NoticiaVia noticia, int via, std::size_t i, qint64 valor) {
    if (via < 0 || static_cast<std::size_t>(via) >= vias_.size() || i >= arquivos_.size())
        return;
    ViaNaTela& v = vias_[static_cast<std::size_t>(via)];
    switch (noticia) {
    case NoticiaVia::Comeca:
        v = ViaNaTela{};
        v.arquivo = i;
        // The file panel shows the file that started last.
        MostraArquivo(i);
        EdtNome->setText(arquivos_[i].pedido.nomeFinal);
        break;
    case NoticiaVia::Reconecta:
        v.tentativa = static_cast<int>(valor);
        v.retomando = valor > 0;
        break;
    case NoticiaVia::Retoma:
        v.base = valor;
        v.retomando = false;
        break;
    case NoticiaVia::Termina:
        // The batch's bar counts the files that arrived, and only those.
        if (valor != 0)
            feitoLote_ += arquivos_[i].tamanho;
        ++concluidos_;
        v = ViaNaTela{};
        break;
    }
    MostraVias();
}

void TFrmAtualiza::ContaDaVia(int via, qint64 contagem) {
    if (via < 0 || static_cast<std::size_t>(via) >= vias_.size())
        return;
    ViaNaTela& v = vias_[static_cast<std::size_t>(via)];
    if (!v.arquivo || v.retomando)
        return;
    v.mostrado = std::clamp<qint64>(v.base + contagem, v.mostrado, arquivos_[*v.arquivo].tamanho);
    if (contagem > 0)
        v.tentativa = 0;
    MostraVias();
}

void TFrmAtualiza::MostraVias() {
    std::vector<std::size_t> numeros;
    int tentativa = 0;
    qint64 emCurso = 0;
    for (const ViaNaTela& v : vias_) {
        if (v.arquivo)
            numeros.push_back(*v.arquivo + 1);
        tentativa = std::max(tentativa, v.tentativa);
        emCurso += v.mostrado;
    }
    std::sort(numeros.begin(), numeros.end());
    LblLote->setText(
        QString::fromStdString(TextoLoteEmCurso(numeros, arquivos_.size(), concluidos_)));
    if (tentativa > 0)
        MostraReconexao(tentativa);
    else
        FimDaReconexao();
    FTransferido = feitoLote_ + emCurso;
    AtualizaProcesso();
}

void TFrmAtualiza::RecebeTrabalho(qint64 contagem) {
    if (paralelo_)
        ContaDaVia(0, contagem);
    else
        JanelaTransferencia::RecebeTrabalho(contagem);
}

void TFrmAtualiza::CancelaChamadas() {
    JanelaTransferencia::CancelaChamadas();
    if (sessoesLote_)
        sessoesLote_->Cancela();
}

void TFrmAtualiza::ComecaArquivo(std::size_t i) {
    MostraArquivo(i);
    EdtNome->setText(arquivos_[i].pedido.nomeFinal);
    FNomeTemp = QString::fromStdString(arquivos_[i].temp);
    TamanhoEnvio = arquivos_[i].tamanho;
    EdtTamanho->setText(QString::fromStdString(QtdeBytes(static_cast<double>(TamanhoEnvio))));
    LblLote->setText(QString::fromStdString(TextoArquivoDoLote(i + 1, arquivos_.size())));
    arquivoEmCurso_ = true;
    RecomecaArquivo();
}

void TFrmAtualiza::TerminaArquivo(std::size_t i, bool enviado) {
    // The batch's bar counts the files that arrived, and only those.
    if (enviado)
        feitoLote_ += arquivos_[i].tamanho;
    arquivoEmCurso_ = false;
    if (enviado)
        FTransferido = TamanhoEnvio;
    AtualizaProcesso();
}

TFrmAtualiza::Etapa TFrmAtualiza::EtapaDe(const Arquivo& a) const {
    if (!a.resultado)
        return Etapa::Falhou;
    const ftp::UploadResult& r = *a.resultado;
    switch (r.outcome) {
    case ftp::UploadOutcome::Sent:
        return Etapa::Enviado;
    case ftp::UploadOutcome::NotRenamed:
        return Etapa::NaoRenomeado;
    case ftp::UploadOutcome::FinalDeleted:
        return Etapa::FinalApagado;
    case ftp::UploadOutcome::Unconfirmed:
        // Once the delete of the old final file was asked for, the new content
        // may be the only copy: the user is told where it is, and it stays.
        if (r.step == ftp::UploadStep::DeleteFinal)
            return Etapa::ExclusaoIncerta;
        return r.step == ftp::UploadStep::Rename ? Etapa::Falhou : Etapa::FinalApagado;
    case ftp::UploadOutcome::Failed:
    case ftp::UploadOutcome::NotSent:
        return Etapa::Falhou;
    }
    return Etapa::Falhou;
}

void TFrmAtualiza::TerminaUm() {
    Arquivo& a = arquivos_.front();
    const Etapa etapa = EtapaDe(a);
    if (a.resultado && a.erro.isEmpty())
        a.erro = DetalheDaFalha(*a.resultado);
    // Once the old final file is gone the new content is the only copy: the
    // user is told where it is, as for a failure.
    if (Cancelado() && etapa != Etapa::Enviado && etapa != Etapa::FinalApagado &&
        etapa != Etapa::ExclusaoIncerta) {
        // The cancel took the connection with it: the launcher removes the
        // temporary file once it has a connection again, if the server had
        // taken the send (before that, the name may be someone else's by now).
        if (temporarioNosso_ && !a.temp.empty() && a.resultado && a.resultado->accepted)
            ResultadoEmCurso().restoRemoto = QString::fromStdString(a.temp);
        TerminaCancelada();
        return;
    }
    const QString temp = FNomeTemp;
    const QString final = a.pedido.nomeFinal;
    switch (etapa) {
    case Etapa::Enviado:
        break;
    case Etapa::Falhou: {
        if (const std::optional<QString> conferencia = FalhaDeConferencia(a)) {
            Falhou(*conferencia);
            return;
        }
        if (!a.falhaLocal.isEmpty()) {
            Falhou(a.falhaLocal);
            return;
        }
        QString texto = QString::fromUtf8(kTextoErroEnvio.data(),
                                          static_cast<qsizetype>(kTextoErroEnvio.size()));
        if (!a.erro.isEmpty())
            texto += QStringLiteral("\r\n\r\n") + a.erro;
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
    case Etapa::ExclusaoIncerta:
        Falhou(QStringLiteral("O arquivo foi enviado, mas o servidor não permitiu gravá-lo como "
                              "\"%1\".\r\n\r\n")
                   .arg(final) +
               QString::fromStdString(
                   TextoExclusaoIncerta(final.toStdString(), temp.toStdString(), a.visto)));
        return;
    }
    setWindowTitle(QStringLiteral("Concluído"));
    LblMensagem->setText(QStringLiteral("CONCLUÍDO"));
    Mensagem(kTitulo,
             QStringLiteral("Atualização concluída com êxito.") + LinhaConferido() +
                 NotaDesdeOInicio(),
             IconeCaixa::Exclamacao, BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Concluido);
}

// The file that was to go on went again from its first byte: the user is
// told why, since it took longer than going on would have.
QString TFrmAtualiza::NotaDesdeOInicio() const {
    const std::string nota =
        TextoRecomecoDoInicio(SentidoTransferencia::Envio, recomeco_, recomecoAposQueda_);
    return nota.empty() ? QString() : QStringLiteral("\r\n\r\n") + QString::fromStdString(nota);
}

std::optional<std::string> TFrmAtualiza::RetomadaAnterior(Arquivo& a,
                                                          const ArquivoFragmentos& fragmentos) {
    const ArquivoInterrompidas interrompidas(Servicos().registroFragmentos);
    const RegistroInterrompidas registro = interrompidas.Arruma();
    const std::string local = a.pedido.caminhoLocal.toStdString();
    const std::string final = a.pedido.nomeFinal.toStdString();
    const bool algum =
        std::any_of(registro.Transferencias().begin(), registro.Transferencias().end(),
                    [&](const TransferenciaInterrompida& t) {
                        return t.sentido == SentidoTransferencia::Envio && t.local == local &&
                               t.nomeRemoto == final;
                    });
    if (!algum)
        return std::nullopt; // no need to ask the server where this is
    const TransferenciaInterrompida* achada = nullptr;
    std::int64_t feito = -1; // the fragment's size on the server now
    try {
        Ftp([&](ftp::FtpClient& c) {
            pasta_ = c.RetrieveCurrentDir();
            servidor_ = Servidor(c);
            achada = registro.Acha(SentidoTransferencia::Envio, servidor_, pasta_, final, local);
            // Only a fragment the fragments' record still holds as ours goes on.
            if (achada && !fragmentos.Le().Acha(servidor_, pasta_, achada->temporario))
                achada = nullptr;
            if (achada)
                feito = TamanhoRemoto(c, achada->temporario);
        });
    } catch (const std::exception&) {
        return std::nullopt; // the send that follows meets the same fault and tells it
    }
    if (!achada || feito <= 0)
        return std::nullopt;
    const TransferenciaInterrompida anterior = *achada;
    const ftp::FileStamp carimbo{anterior.tamanho, anterior.hora};
    if (Mensagem(kTitulo, QString::fromStdString(TextoPerguntaRetomada(feito, a.tamanho)),
                 IconeCaixa::Pergunta, BotoesCaixa::SimNao) != RespostaCaixa::Sim)
        return std::nullopt; // the fragment is left to the fragments' record
    ftp::ResumePlan plano;
    try {
        Ftp([&](ftp::FtpClient& c) {
            plano = ftp::CheckUploadResume(c, local, anterior.temporario, carimbo);
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
    interrompidas.Esquece(anterior);
    if (plano.reason != ftp::FromStartReason::None) {
        recomeco_ = MotivoDoRecomeco(plano.reason);
        recomecoAposQueda_ = false;
        if (plano.reason == ftp::FromStartReason::TailDiffers) {
            // Not the file's bytes: whatever is there is not ours to remove.
            MudancasRegistro alheio;
            alheio.esquecer.push_back({servidor_, pasta_, anterior.temporario, 0, {}, {}, 0});
            fragmentos.Aplica(alheio);
        }
        return std::nullopt;
    }
    a.retomarEm = plano.offset;
    a.carimbo = carimbo;
    // The figures start again after the question, counting only what moves.
    ZeraContagem();
    ContaSoOQueSeMove();
    return anterior.temporario;
}

void TFrmAtualiza::AnotaInterrompido(const Arquivo& a, const ArquivoFragmentos& fragmentos) {
    const ArquivoInterrompidas interrompidas(Servicos().registroFragmentos);
    TransferenciaInterrompida t;
    t.sentido = SentidoTransferencia::Envio;
    t.servidor = servidor_;
    t.pasta = pasta_;
    t.nomeRemoto = a.pedido.nomeFinal.toStdString();
    t.temporario = a.temp;
    t.local = a.pedido.caminhoLocal.toStdString();
    const RegistroFragmentos registro = fragmentos.Le();
    const FragmentoEnvio* fragmento =
        a.temp.empty() ? nullptr : registro.Acha(servidor_, pasta_, a.temp);
    // Only a send cut off part-way leaves a first part of the file to go on
    // from: one that went whole and then failed its checks does not.
    const bool deixado =
        !Cancelado() && a.resultado && a.resultado->outcome == ftp::UploadOutcome::Failed &&
        a.resultado->step == ftp::UploadStep::Send && a.carimbo && fragmento &&
        fragmento->estado != EstadoFragmento::Pretendido && fragmento->tamanho > 0 &&
        (fragmento->estado == EstadoFragmento::Aceito || fragmento->tamanho < a.tamanho);
    if (!deixado) {
        interrompidas.Esquece(t);
        return;
    }
    t.tamanho = a.carimbo->size;
    t.hora = a.carimbo->time;
    // What the server holds: measured, or at most what was sent.
    t.parcial = fragmento->tamanho;
    t.anotadoEm = ArquivoFragmentos::Agora();
    interrompidas.Anota(t);
}

// The line under the success text when every file sent was compared with the
// server's hash of it; empty where the server offers none.
QString TFrmAtualiza::LinhaConferido() const {
    std::optional<ftp::HashAlgorithm> algoritmo;
    for (const Arquivo& a : arquivos_) {
        if (!a.resultado || a.resultado->outcome != ftp::UploadOutcome::Sent)
            continue;
        if (!a.resultado->hash)
            return {};
        algoritmo = a.resultado->hash->algorithm;
    }
    if (!algoritmo)
        return {};
    return QStringLiteral("\r\n") +
           QString::fromStdString(TextoConferido(ftp::HashAlgorithmName(*algoritmo)));
}

// What a file that failed on the server's hash tells: the hashes that differ,
// or that the settings require one the server does not offer.
std::optional<QString> TFrmAtualiza::FalhaDeConferencia(const Arquivo& a) {
    if (!a.resultado || !a.resultado->error)
        return std::nullopt;
    const ftp::UploadResult& r = *a.resultado;
    if (r.error->kind() == ftp::FtpError::Kind::HashMismatch && r.hash)
        return QString::fromStdString(TextoEnvioNaoConfere(
            ftp::HashAlgorithmName(r.hash->algorithm), r.hash->remote, r.hash->local));
    if (r.error->kind() == ftp::FtpError::Kind::NoHash)
        return QString::fromStdString(TextoEnvioSemConferencia());
    return std::nullopt;
}

void TFrmAtualiza::TerminaLote() {
    std::vector<ArquivoNaoEnviado> naoEnviados;
    std::string restoRemoto;
    for (Arquivo& a : arquivos_) {
        ArquivoNaoEnviado n;
        n.nome = a.pedido.nomeFinal.toStdString();
        n.temporario = a.temp;
        if (!a.resultado) {
            n.detalhe = (a.falhaLocal.isEmpty() ? a.erro : a.falhaLocal).toStdString();
            if (a.cancelado)
                n.falha = FalhaLote::Cancelado;
            naoEnviados.push_back(std::move(n));
            continue;
        }
        const ftp::UploadResult& r = *a.resultado;
        const bool canceladoAqui = r.error && r.error->kind() == ftp::FtpError::Kind::Cancelled;
        if (r.error)
            n.detalhe = TextoErroFtp(*r.error).toStdString();
        switch (r.outcome) {
        case ftp::UploadOutcome::Sent:
            continue;
        case ftp::UploadOutcome::Failed:
            if (canceladoAqui) {
                n.falha = FalhaLote::Cancelado;
                if (r.accepted)
                    restoRemoto = a.temp;
            } else if (r.step == ftp::UploadStep::Verify && !r.error) {
                n.falha = FalhaLote::TamanhoDifere;
            } else if (r.step == ftp::UploadStep::Verify &&
                       r.error->kind() == ftp::FtpError::Kind::LocalFile) {
                // The file changed while it was sent: as the upload of one file says.
                n.detalhe = std::string(kTextoErroEnvio);
            }
            break;
        case ftp::UploadOutcome::NotRenamed:
            n.falha = FalhaLote::NaoRenomeado;
            break;
        case ftp::UploadOutcome::FinalDeleted:
            n.falha = FalhaLote::FinalApagado;
            break;
        case ftp::UploadOutcome::Unconfirmed:
            if (r.step == ftp::UploadStep::DeleteFinal) {
                // What a listing afterwards showed, after why the session ended.
                const std::string onde = TextoExclusaoIncerta(n.nome, a.temp, a.visto);
                n.detalhe = n.detalhe.empty() ? onde : n.detalhe + "\r\n" + onde;
            } else {
                n.falha = FalhaLote::Incerto;
            }
            break;
        case ftp::UploadOutcome::NotSent:
            n.falha = Cancelado() ? FalhaLote::Cancelado : FalhaLote::Interrompido;
            break;
        }
        naoEnviados.push_back(std::move(n));
    }
    if (Cancelado() && temporarioNosso_ && !restoRemoto.empty())
        ResultadoEmCurso().restoRemoto = QString::fromStdString(restoRemoto);
    const QString texto = QString::fromStdString(TextoResumoLote(arquivos_.size(), naoEnviados));
    if (naoEnviados.empty()) {
        setWindowTitle(QStringLiteral("Concluído"));
        LblLote->setText(
            QString::fromStdString(TextoArquivoDoLote(arquivos_.size(), arquivos_.size())));
        Atualiza();
        LblMensagem->setText(QStringLiteral("CONCLUÍDO"));
        Mensagem(kTitulo, texto + LinhaConferido(), IconeCaixa::Exclamacao, BotoesCaixa::Ok);
        TerminaTransferencia(Desfecho::Concluido);
        return;
    }
    if (Cancelado()) {
        // The user's own choice, not an error.
        Mensagem(kTitulo, texto, IconeCaixa::Informacao, BotoesCaixa::Ok);
        TerminaCancelada();
        return;
    }
    Falhou(texto);
}

void TFrmAtualiza::Falhou(const QString& mensagem) {
    // The leftover name of the folder goes, unless a file of the request is
    // that name: its previous version stays until a new one is in place.
    const bool apagaResto = std::all_of(arquivos_.begin(), arquivos_.end(), [](const Arquivo& a) {
        return ApagaRestoAposFalha(a.pedido.nomeFinal.toStdString());
    });
    if (apagaResto) {
        try {
            Ftp([](ftp::FtpClient& c) { c.Delete(std::string(kRestoEnvioFalho)); });
        } catch (const std::exception&) {
            // Not there, refused, or no connection left to ask with.
        }
    }
    setWindowTitle(QStringLiteral("ERRO"));
    LblMensagem->setText(QStringLiteral("E R R O"));
    Mensagem(kTitulo, mensagem, IconeCaixa::Erro, BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Falhou, mensagem);
}

} // namespace zev
