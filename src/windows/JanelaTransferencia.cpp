#include "JanelaTransferencia.h"

#include "FtpClient.h"
#include "Funcoes.h"
#include "LoteEnvio.h"
#include "Reconexao.h"
#include "SeloEmpresa.h"
#include "SessaoFtp.h"
#include "Unitfunc.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QShowEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <initializer_list>

namespace zev {

namespace {

constexpr int kLargura = 685;
constexpr int kAltura = 370;
// The two panels of four rows: a caption cell and a value cell per row.
constexpr int kLarguraPainel = 330;
constexpr int kXCelula = 6;      // the caption cell, from the panel's left edge
constexpr int kMargemRotulo = 2; // from a caption cell's left edge to its caption
constexpr int kFolgaRotulo = 4;  // from a caption's right end to its cell's edge
constexpr int kLarguraRotuloMinima = 144;
// The band a batch adds under the message band, and what it pushes down.
constexpr int kTopoLote = 296;
constexpr int kAlturaLote = 48;

QFont Arial(int pontos, bool negrito) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

// A bevel frame: no behaviour, only the sunken or raised edge.
QFrame* Moldura(QWidget* pai, const QString& nome, const QRect& r, bool elevada = false) {
    auto* f = new QFrame(pai);
    f->setObjectName(nome);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(elevada ? QFrame::Raised : QFrame::Sunken);
    f->setGeometry(r);
    return f;
}

QLabel* Rotulo(QWidget* pai, const QString& nome, const QString& texto, const QRect& r,
               Qt::Alignment alinhamento, const QFont& fonte) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setGeometry(r);
    l->setAlignment(alinhamento);
    l->setFont(fonte);
    return l;
}

QFrame* Painel(QWidget* pai, const QString& nome, const QRect& r) {
    auto* p = new QFrame(pai);
    p->setObjectName(nome);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setGeometry(r);
    return p;
}

// Background of the header and message bands: a plain blue gradient.
QPixmap Fundo(QSize tamanho, QColor de, QColor para) {
    QPixmap p(tamanho);
    QPainter g(&p);
    QLinearGradient grad(0, 0, 0, tamanho.height());
    grad.setColorAt(0, de);
    grad.setColorAt(1, para);
    g.fillRect(p.rect(), grad);
    return p;
}

// The connection went (broke, went silent, or was already gone): not a cancel,
// not a refusal of the server, not a fault of a local file.
bool ConexaoPerdida(const ftp::FtpError& erro) {
    using Kind = ftp::FtpError::Kind;
    return erro.kind() == Kind::Connection || erro.kind() == Kind::Timeout ||
           erro.kind() == Kind::NotConnected;
}

QPushButton* Botao(QWidget* pai, const QString& nome, const QString& texto, const QRect& r) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setGeometry(r);
    b->setFont(Arial(10, true));
    return b;
}

} // namespace

JanelaTransferencia::JanelaTransferencia(QWidget* dono, const ServicosTransferencia& servicos,
                                         const TextosTransferencia& textos)
    : QDialog(dono), servicos_(servicos) {
    MontaTela(textos);
    // FormCreate
    AjustaTela(this);
    EngoleAltF4(this);
}

JanelaTransferencia::~JanelaTransferencia() = default;

void JanelaTransferencia::MontaTela(const TextosTransferencia& textos) {
    setWindowTitle(textos.legenda);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kLargura, kAltura);
    setSizeGripEnabled(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0)); // button face
    setPalette(pal);

    const QFont regular = Arial(9, false);
    const QFont negrito = Arial(9, true);
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment esquerda = Qt::AlignLeft | Qt::AlignVCenter;

    // Header band.
    Panel6 = Painel(this, QStringLiteral("Panel6"), QRect(0, 0, kLargura, 70));
    Image3 = new QLabel(Panel6);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(0, 0, kLargura, 70);
    Image3->setScaledContents(true);
    Image3->setPixmap(
        Fundo(QSize(kLargura, 70), QColor(0x2F, 0x6B, 0xC4), QColor(0x9C, 0xC3, 0xF0)));
    Image4 = new QLabel(Panel6);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setGeometry(10, 5, 60, 60);
    Image4->setPixmap(SeloEmpresa());
    xLblMensagem = Rotulo(Panel6, QStringLiteral("xLblMensagem"), QStringLiteral("ZEV SISTEMAS"),
                          QRect(80, 8, kLargura - 160, 30), Qt::AlignCenter, Arial(18, true));
    xLblMensagem->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label5 = Rotulo(Panel6, QStringLiteral("Label5"),
                    QStringLiteral("SOLUÇÕES EM INFORMÁTICA PARA A SUA EMPRESA"),
                    QRect(80, 40, kLargura - 160, 20), Qt::AlignCenter, Arial(9, true));
    Label5->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    Panel7 = new QFrame(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setGeometry(0, 70, kLargura, 3);
    Panel7->setStyleSheet(QStringLiteral("background: black;"));

    // The two panels of four rows each: a caption cell and a value cell per row.
    struct Linha {
        QLabel** rotulo;
        const char* nomeRotulo;
        const char* texto;
        QLabel** valor;
        const char* nomeValor;
    };
    const Linha arquivo[4] = {
        {&Label1, "Label1", "NOME DO ARQUIVO .:", &EdtNome, "EdtNome"},
        {&Label2, "Label2", "DATA DO ARQUIVO .:", &EdtData, "EdtData"},
        {&Label4, "Label4", "HORA DO ARQUIVO .:", &EdtHora, "EdtHora"},
        {&Label3, "Label3", "TAMANHO .:", &EdtTamanho, "EdtTamanho"},
    };
    const Linha transf[4] = {
        {&Label8, "Label8", "TOTAL A TRANSFERIR .:", &EdtTotal, "EdtTotal"},
        {&Label9, "Label9", "TOTAL TRANSFERIDO .:", &EdtTransf, "EdtTransf"},
        {&Label12, "Label12", "TEMPO DECORRIDO .:", &EdtTempo, "EdtTempo"},
        {&Label10, "Label10", "TAXA TRANSFERÊNCIA .:", &EdtTaxa, "EdtTaxa"},
    };
    // The caption column fits its longest caption in the font the system gives
    // for Arial (a substitute, where Arial is missing, is wider), with the
    // same blank before it as after, and is never narrower than on Windows:
    // no caption runs into its frame. The value column takes the rest of the
    // panel.
    const QFontMetrics medida(regular);
    int larguraRotulo = kLarguraRotuloMinima;
    auto mede = [&](const Linha(&linhas)[4]) {
        for (const Linha& l : linhas)
            larguraRotulo = std::max(
                larguraRotulo, medida.horizontalAdvance(QString::fromUtf8(l.texto)) + kFolgaRotulo);
    };
    mede(arquivo);
    mede(transf);
    const int larguraCelulaRotulo = kMargemRotulo + larguraRotulo + kFolgaRotulo;
    const int xValor = kXCelula + larguraCelulaRotulo + 2;
    const int larguraCelulaValor = kLarguraPainel - kXCelula - xValor;
    int bevel = 5;
    auto montaPainel = [&](QFrame*& painel, const char* nomePainel, QLabel*& titulo,
                           const char* nomeTitulo, const QString& textoTitulo, int x,
                           const Linha(&linhas)[4]) {
        painel = Painel(this, QString::fromLatin1(nomePainel), QRect(x, 80, kLarguraPainel, 152));
        titulo = Rotulo(painel, QString::fromLatin1(nomeTitulo), textoTitulo, QRect(2, 2, 326, 24),
                        Qt::AlignCenter, negrito);
        titulo->setAutoFillBackground(true);
        titulo->setStyleSheet(QStringLiteral("background: white;"));
        int y = 32;
        for (const Linha& l : linhas) {
            const QString nomeBevelRotulo =
                bevel <= 19 ? QStringLiteral("Bevel%1").arg(bevel) : QStringLiteral("BV");
            ++bevel;
            const QString nomeBevelValor =
                bevel <= 19 ? QStringLiteral("Bevel%1").arg(bevel) : QStringLiteral("BV");
            ++bevel;
            Moldura(painel, nomeBevelRotulo, QRect(kXCelula, y, larguraCelulaRotulo, 26));
            Moldura(painel, nomeBevelValor, QRect(xValor, y, larguraCelulaValor, 26));
            *l.rotulo =
                Rotulo(painel, QString::fromLatin1(l.nomeRotulo), QString::fromUtf8(l.texto),
                       QRect(kXCelula + kMargemRotulo, y + 2, larguraRotulo, 22), direita, regular);
            *l.valor =
                Rotulo(painel, QString::fromLatin1(l.nomeValor), QString(),
                       QRect(xValor + 4, y + 2, larguraCelulaValor - 8, 22), esquerda, negrito);
            y += 29;
        }
    };
    montaPainel(Panel1, "Panel1", Panel5, "Panel5", textos.tituloArquivo, 8, arquivo);
    montaPainel(PnlTransf, "PnlTransf", Panel3, "Panel3", textos.tituloTransf, 347, transf);

    // Message band: the waiting text until a transfer starts, then the bar.
    Panel4 = Painel(this, QStringLiteral("Panel4"), QRect(8, 240, 669, 48));
    Image2 = new QLabel(Panel4);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(2, 2, 665, 44);
    Image2->setScaledContents(true);
    Image2->setPixmap(Fundo(QSize(665, 44), QColor(0xDD, 0xE8, 0xF7), QColor(0xA9, 0xC4, 0xEA)));
    LblMensagem =
        Rotulo(Panel4, QStringLiteral("LblMensagem"), QStringLiteral("AGUARDE ... CONECTANDO !"),
               QRect(2, 2, 665, 44), Qt::AlignCenter, Arial(12, true));
    LblMensagem->setStyleSheet(QStringLiteral("background: transparent;"));
    Progresso = new QProgressBar(Panel4);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Progresso->setGeometry(2, 2, 665, 44);
    Progresso->setTextVisible(false);
    Progresso->setRange(0, 0);
    Progresso->hide();
    // Fusion fills the bar with antialiased diagonal stripes, and Qt's raster
    // engine spreads fills of that size over its thread pool: on every refresh
    // those threads would take the processor from the transfer itself. The
    // classic Windows bar is drawn with plain rectangle fills.
    if (Progresso->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        if (QStyle* classico = QStyleFactory::create(QStringLiteral("Windows"))) {
            classico->setParent(Progresso);
            Progresso->setStyle(classico);
        }
    }

    // Bottom row: percentage, then the two buttons, each in its frame.
    Moldura(this, QStringLiteral("Bevel1"), QRect(8, 296, 330, 66));
    PnlPorcento = new QLabel(QStringLiteral("0.00 %"), this);
    PnlPorcento->setObjectName(QStringLiteral("PnlPorcento"));
    PnlPorcento->setGeometry(10, 298, 326, 62);
    PnlPorcento->setAlignment(Qt::AlignCenter);
    QFont grande(QStringLiteral("Arial"));
    grande.setPixelSize(24);
    grande.setBold(true);
    PnlPorcento->setFont(grande);
    Moldura(this, QStringLiteral("Bevel2"), QRect(347, 296, 161, 66));
    BtnAtualizar =
        Botao(this, QStringLiteral("BtnAtualizar"), textos.botao, QRect(352, 301, 151, 56));
    Moldura(this, QStringLiteral("Bevel3"), QRect(516, 296, 161, 66));
    BtnSair = Botao(this, QStringLiteral("BtnSair"), QStringLiteral("SAIR ( ESC )"),
                    QRect(521, 301, 151, 56));
    setTabOrder(BtnAtualizar, BtnSair);

    // What every refresh repaints fills its own background, the window's grey,
    // so the frames, panels and pictures under it are not painted again each
    // time: the bar covers the message band's picture whole.
    for (QWidget* figura :
         std::initializer_list<QWidget*>{EdtTempo, EdtTransf, EdtTaxa, PnlPorcento, Progresso})
        figura->setAutoFillBackground(true);

    connect(BtnAtualizar, &QPushButton::clicked, this,
            [this] { Protege([this] { BtnAtualizarClick(); }); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
}

void JanelaTransferencia::MontaLote(std::size_t arquivos) {
    // The bottom row moves down to make room for the batch's band.
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->y() >= kTopoLote)
            w->move(w->x(), w->y() + kAlturaLote);
    }
    setFixedSize(width(), height() + kAlturaLote);
    PnlLote = new QFrame(this);
    PnlLote->setObjectName(QStringLiteral("PnlLote"));
    PnlLote->setFrameShape(QFrame::Panel);
    PnlLote->setFrameShadow(QFrame::Raised);
    PnlLote->setGeometry(8, kTopoLote, 669, kAlturaLote - 8);
    LblLote = new QLabel(PnlLote);
    LblLote->setObjectName(QStringLiteral("LblLote"));
    LblLote->setGeometry(6, 4, 180, kAlturaLote - 16);
    LblLote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LblLote->setFont(Arial(10, true));
    ProgressoLote = new QProgressBar(PnlLote);
    ProgressoLote->setObjectName(QStringLiteral("ProgressoLote"));
    ProgressoLote->setGeometry(190, 6, 473, kAlturaLote - 20);
    ProgressoLote->setTextVisible(false);
    ProgressoLote->setRange(0, 1);
    ProgressoLote->setValue(0);
    ProgressoLote->setStyle(Progresso->style());
    ProgressoLote->setAutoFillBackground(true);
    LblLote->setText(QString::fromStdString(TextoArquivoDoLote(1, arquivos)));
}

QRegion JanelaTransferencia::AtualizaFigurasExtras() {
    if (!ProgressoLote)
        return {};
    const qint64 emCurso =
        arquivoEmCurso_ ? std::clamp<qint64>(FTransferido, 0, BytesATransferir()) : 0;
    const int maximo = totalLote_ > 0 ? MaximoBarra(totalLote_) : 1;
    const int posicao = PosicaoBarra(totalLote_, feitoLote_ + emCurso);
    if (ProgressoLote->maximum() == maximo && ProgressoLote->value() == posicao)
        return {};
    ProgressoLote->setRange(0, maximo);
    ProgressoLote->setValue(posicao);
    return QRegion(QRect(ProgressoLote->mapTo(this, QPoint(0, 0)), ProgressoLote->size()));
}

void JanelaTransferencia::AtualizaProcesso() {
    estado_.total = BytesATransferir();
    estado_.transferido = FTransferido;
    const FigurasProgresso f = zev::AtualizaProcesso(estado_, Relogio().Agora());
    // The part of the window whose figures changed: that is what gets painted
    // at the end. Painting the whole window on every work event would redraw
    // the header, frames and buttons each time, and on a machine with few
    // cores that work is taken from the transfer itself.
    QRegion mudou;
    auto parte = [this](const QWidget* w) {
        return QRect(w->mapTo(this, QPoint(0, 0)), w->size());
    };
    // The total may be learnt only at the end (a size the server never gave):
    // the bar's range follows it, or the full bar would fall outside it.
    const int maximo = estado_.total > 0 ? MaximoBarra(estado_.total) : 1;
    if (Progresso->maximum() != maximo) {
        Progresso->setRange(0, maximo);
        mudou += parte(Progresso);
    }
    const int posicao = PosicaoBarra(estado_.total, FTransferido);
    if (Progresso->value() != posicao) {
        Progresso->setValue(posicao);
        mudou += parte(Progresso);
    }
    if (f.textos) {
        auto mostra = [&mudou, &parte](QLabel* rotulo, const std::string& texto) {
            const QString novo = QString::fromStdString(texto);
            if (rotulo->text() == novo)
                return;
            rotulo->setText(novo);
            mudou += parte(rotulo);
        };
        mostra(EdtTempo, f.tempo);
        if (f.legenda)
            setWindowTitle(QString::fromStdString(*f.legenda));
        mostra(PnlPorcento, f.porcento);
        mostra(EdtTransf, f.transferido);
        mostra(EdtTaxa, f.taxa);
    }
    mudou += AtualizaFigurasExtras();
    // Called from the work event too, where nothing catches JanelaFechada: a
    // window gone meanwhile is left alone here, and the handlers that call
    // this raise it themselves.
    QPointer<JanelaTransferencia> eu(this);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (eu && isVisible() && !mudou.isEmpty())
        repaint(mudou);
}

void JanelaTransferencia::Atualiza() {
    QPointer<JanelaTransferencia> eu(this);
    AtualizaProcesso();
    Segue(eu);
}

void JanelaTransferencia::RecebeTrabalho(qint64 contagem) {
    ultimaContagem_ = contagem;
    if (contagem > 0 && tentativaReconexao_ != 0)
        FimDaReconexao();
    const qint64 base = baseContagem_.load();
    // Gone on from where it was: what it read again before that point does
    // not take the figure back.
    FTransferido = base > 0 ? std::max(piso_, base + contagem) : base + contagem;
    // Only bytes past the furthest point reached before count as progress: a
    // line that breaks before every resume gets past what it reads again (or,
    // from the first byte, what it had) would otherwise be tried for ever.
    if (FTransferido > alcance_)
        moveuNaTentativa_ = true;
    if (estado_.movido)
        estado_.movido = movidoAntes_ + contagem;
    AtualizaProcesso();
}

void JanelaTransferencia::ContagemComecaEm(qint64 posicao) {
    baseContagem_.store(posicao);
}

void JanelaTransferencia::TransfereReconectando(
    const std::string& pasta, const std::function<void(ftp::FtpClient&, bool)>& passo) {
    TentativasReconexao tentativas(servicos_.esperaReconexaoPorcento);
    bool retomada = false;
    for (;;) {
        moveuNaTentativa_ = false;
        try {
            Ftp([&](ftp::FtpClient& c) {
                if (retomada) {
                    c.Connect();
                    c.ChangeDir(pasta);
                }
                passo(c, retomada);
            });
            FimDaReconexao();
            return;
        } catch (const ftp::FtpError& erro) {
            if (cancelado_ || !ConexaoPerdida(erro)) {
                FimDaReconexao();
                throw;
            }
            if (moveuNaTentativa_)
                tentativas.MoveuDados();
            const std::optional<int> espera = tentativas.ProximaEspera();
            if (!espera) {
                FimDaReconexao();
                throw;
            }
            // The figures go on from here; the rate counts only what moves.
            piso_ = FTransferido;
            alcance_ = std::max(alcance_, FTransferido);
            movidoAntes_ += ultimaContagem_;
            ultimaContagem_ = 0;
            estado_.movido = movidoAntes_;
            EsperaReconexao(tentativas.Tentativa(), *espera);
            retomada = true;
        }
    }
}

void JanelaTransferencia::MostraReconexao(int tentativa) {
    tentativaReconexao_ = tentativa;
    Progresso->hide();
    LblMensagem->setText(
        QString::fromStdString(TextoReconectando(tentativa, TentativasReconexao::kMaximo)));
    LblMensagem->show();
}

void JanelaTransferencia::CancelaChamadas() {
    if (servicos_.sessao)
        servicos_.sessao->Cancela();
}

void JanelaTransferencia::EsperaReconexao(int tentativa, int milissegundos) {
    MostraReconexao(tentativa);
    QPointer<JanelaTransferencia> eu(this);
    QElapsedTimer relogio;
    relogio.start();
    // SAIR or Esc meanwhile asks, as during the transfer, whether to cancel.
    while (!cancelado_ && relogio.elapsed() < milissegundos) {
        QEventLoop laco;
        QTimer::singleShot(
            static_cast<int>(std::min<qint64>(50, milissegundos - relogio.elapsed())), &laco,
            &QEventLoop::quit);
        laco.exec();
        Segue(eu);
    }
    if (cancelado_) {
        FimDaReconexao();
        throw ftp::FtpError(ftp::FtpError::Kind::Cancelled, "cancelled by the user");
    }
}

void JanelaTransferencia::FimDaReconexao() {
    if (tentativaReconexao_ == 0)
        return;
    tentativaReconexao_ = 0;
    LblMensagem->hide();
    Progresso->show();
}

bool JanelaTransferencia::PodeTransferir() const {
    return ativacaoFeita_ && !iniciada_ && !transferindo_ && BtnAtualizar->isEnabled();
}

void JanelaTransferencia::BtnSairClick() {
    if (transferindo_) {
        PedeCancelamento();
        return;
    }
    // SAIR while the activation still waits on the server: the wait goes with
    // the window, at once, whatever the server does (nothing was transferred,
    // so nothing is asked); the launcher connects again.
    if (servicos_.sessao && servicos_.sessao->Ocupada()) {
        cancelado_ = true;
        resultado_.conexaoCancelada = true;
        servicos_.sessao->Cancela();
    }
    saiu_ = true;
    done(QDialog::Rejected);
}

void JanelaTransferencia::reject() {
    if (BtnSair->isEnabled())
        BtnSairClick();
}

void JanelaTransferencia::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (transferindo_)
        PedeCancelamento();
}

void JanelaTransferencia::PedeCancelamento() {
    // One question at a time: a second close request while the box is up
    // has nothing to add.
    if (perguntando_)
        return;
    // Cancelled already: what the window still asks of the server after the
    // cancel (a look at what it left) ends at once, without a second question.
    if (cancelado_) {
        CancelaChamadas();
        return;
    }
    QPointer<JanelaTransferencia> eu(this);
    perguntando_ = true;
    const RespostaCaixa resposta =
        Caixas::Mensagem(this, QStringLiteral("Cancelar transferência"),
                         QStringLiteral("Deseja cancelar a transferência?"), IconeCaixa::Pergunta,
                         BotoesCaixa::SimNao, /*padraoNao=*/true);
    // This runs inside the handler's wait, not as a handler of its own: a
    // window gone meanwhile is for that handler's guard to notice.
    if (!eu)
        return;
    perguntando_ = false;
    if (resposta != RespostaCaixa::Sim || !transferindo_)
        return;
    cancelado_ = true;
    // The engine ends the call under way within a fraction of a second,
    // whatever the server does, and refuses every later one on this
    // connection: nothing more is sent for a transfer the user stopped.
    CancelaChamadas();
}

void JanelaTransferencia::Protege(const std::function<void()>& tratador) {
    QPointer<JanelaTransferencia> eu(this);
    try {
        tratador();
    } catch (const JanelaFechada&) {
        if (eu) {
            if (transferindo_)
                TransferenciaCortada();
            transferindo_ = false;
            done(QDialog::Rejected);
        }
    }
}

void JanelaTransferencia::Segue(const QPointer<JanelaTransferencia>& eu) {
    if (!eu)
        throw JanelaFechada{};
}

void JanelaTransferencia::ProcessaMensagens() {
    QPointer<JanelaTransferencia> eu(this);
    QCoreApplication::processEvents();
    Segue(eu);
}

RespostaCaixa JanelaTransferencia::Mensagem(const QString& titulo, const QString& texto,
                                            IconeCaixa icone, BotoesCaixa botoes) {
    QPointer<JanelaTransferencia> eu(this);
    const RespostaCaixa r = Caixas::Mensagem(this, titulo, texto, icone, botoes);
    Segue(eu);
    return r;
}

void JanelaTransferencia::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    DesabilitaFechar(this);
    if (!ativada_) {
        ativada_ = true;
        // Once the dialog's own loop runs, as an activation on being shown.
        QTimer::singleShot(0, this, [this] {
            // SAIR may come before the activation began: then nothing is asked of
            // the server, which could keep the window's loop waiting on it.
            if (saiu_)
                return;
            Protege([this] {
                FormActivate();
                ativacaoFeita_ = true;
            });
        });
    }
}

void JanelaTransferencia::Ftp(const std::function<void(ftp::FtpClient&)>& chamada) {
    const auto cancelada = [] {
        return ftp::FtpError(ftp::FtpError::Kind::Cancelled, "cancelled by the user");
    };
    if (cancelado_)
        throw cancelada();
    if (!servicos_.sessao)
        throw ftp::FtpError(ftp::FtpError::Kind::NotConnected, "not connected");
    QPointer<JanelaTransferencia> eu(this);
    try {
        servicos_.sessao->Executa(chamada);
    } catch (const SessaoOcupada&) {
        // The main window's change of directory still holds the connection:
        // for a transfer that is a failure like any other.
        throw ftp::FtpError(ftp::FtpError::Kind::Cancelled, "another call is under way");
    }
    Segue(eu);
    if (cancelado_)
        throw cancelada();
}

void JanelaTransferencia::DefineTag(int tag) {
    if (servicos_.sessao)
        servicos_.sessao->Tag = tag;
}

void JanelaTransferencia::IniciaTransferencia() {
    iniciada_ = true;
    transferindo_ = true;
    BtnAtualizar->setEnabled(false);
    BtnSair->setEnabled(true);
    LblMensagem->hide();
    Progresso->show();
    PnlTransf->show();
    PnlPorcento->show();
    ZeraContagem();
    QPointer<JanelaTransferencia> eu(this);
    AtualizaProcesso();
    Segue(eu);
}

void JanelaTransferencia::ZeraContagem() {
    const qint64 total = BytesATransferir();
    Progresso->setRange(0, total > 0 ? MaximoBarra(total) : 1);
    Progresso->setValue(0);
    EdtTotal->setText(TotalConhecido()
                          ? QString::fromStdString(QtdeBytes(static_cast<double>(total)))
                          : QString());
    FTransferido = 0;
    estado_.inicio = Relogio().Agora();
    estado_.taxa = 0;
    estado_.movido.reset();
    baseContagem_.store(0);
    piso_ = 0;
    alcance_ = 0;
    movidoAntes_ = 0;
    ultimaContagem_ = 0;
}

void JanelaTransferencia::ContaSoOQueSeMove() {
    estado_.movido = movidoAntes_;
}

void JanelaTransferencia::RecomecaArquivo() {
    ZeraContagem();
    // The file before's figures would stay where no byte moves (an empty file).
    EdtTransf->clear();
    EdtTempo->clear();
    EdtTaxa->clear();
    PnlPorcento->setText(QStringLiteral("0.00 %"));
    AtualizaProcesso();
}

void JanelaTransferencia::TerminaTransferencia(Desfecho desfecho, const QString& motivo) {
    transferindo_ = false;
    resultado_.desfecho = desfecho;
    resultado_.motivo = motivo;
    BtnAtualizar->setEnabled(false);
    BtnSair->setEnabled(true);
    BtnSair->setFocus();
}

void JanelaTransferencia::TerminaCancelada() {
    setWindowTitle(QStringLiteral("Transferência cancelada"));
    Progresso->hide();
    LblMensagem->setText(QStringLiteral("TRANSFERÊNCIA CANCELADA !"));
    LblMensagem->show();
    TerminaTransferencia(Desfecho::Cancelado);
}

} // namespace zev
