// The main window itself: its controls, their wiring, the busy overlay, the
// button looks, the full-rights switch and closing.

#include "UntPrincipal.h"

#include "BotaoComando.h"
#include "Caixas.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "MensagensFtp.h"
#include "RegrasAcesso.h"
#include "RotuloClicavel.h"
#include "RotuloLinha.h"
#include "SessaoFtp.h"
#include "TextoQt.h"
#include "Unitfunc.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace zev {

TFrmPrincipal* FrmPrincipal = nullptr;

namespace {
const QString kAguarde = QStringLiteral("AGUARDE ... POR FAVOR !");
constexpr unsigned kPreto = 0x000000;
// How long closing waits for a cancelled call to give the client back.
constexpr int kEsperaFechar = 10000;
constexpr int kTentativasInterna = 3;
constexpr std::chrono::milliseconds kEsperaSenhaErrada{1000};
// The window's outer size, frame included.
constexpr int kLarguraExterna = 1022;
constexpr int kAlturaExterna = 726;

QLabel* Rotulo(const QString& nome, const QString& texto, QWidget* pai, const QRect& r) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setGeometry(r);
    return l;
}
} // namespace

TFrmPrincipal::TFrmPrincipal(const AmbientePrincipal& ambiente, QWidget* parent)
    : QMainWindow(parent), ambiente_(ambiente) {
    FrmPrincipal = this;
    sessao = new SessaoFtp(this);
    sessao->setObjectName(QStringLiteral("sessao"));
    EsperaSenhaErrada = [](std::chrono::milliseconds pausa) {
        // The window paints meanwhile; a click waits until the pause is over.
        QEventLoop laco;
        QTimer::singleShot(pausa, &laco, &QEventLoop::quit);
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    };
    MontaTela();
    LigaEventos();
    FormCreate();
}

TFrmPrincipal::~TFrmPrincipal() {
    if (FrmPrincipal == this)
        FrmPrincipal = nullptr;
}

void TFrmPrincipal::MontaTela() {
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowTitle(QStringLiteral("ZEV SISTEMAS - Gerenciador FTP"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("centro"));
    setCentralWidget(centro);
    // Fixed places: the controls keep their places and sizes when the frame is
    // resized. They fit inside the outer size less a usual frame; the frame
    // itself is known once the window is shown.
    resize(kLarguraExterna, kAlturaExterna);

    // --- remote pane -----------------------------------------------------------
    GroupBox1 = new QGroupBox(QStringLiteral(" ARQUIVOS NO SERVIDOR FTP "), centro);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(6, 4, 690, 336);
    FtpDiretorio = new QListWidget(GroupBox1);
    FtpDiretorio->setObjectName(QStringLiteral("FtpDiretorio"));
    FtpDiretorio->setGeometry(8, 22, 230, 306);
    FtpArquivos = new QListWidget(GroupBox1);
    FtpArquivos->setObjectName(QStringLiteral("FtpArquivos"));
    FtpArquivos->setGeometry(244, 22, 438, 306);
    // Several remote files may be selected (Ctrl/Shift+click, Ctrl+A), as in
    // the local list, for a download of them all.
    FtpArquivos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FtpDiretorio->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QListWidget* l : {FtpDiretorio, FtpArquivos}) {
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // One line per name: a folder of 100,000 files is laid out without
        // measuring each of them.
        l->setUniformItemSizes(true);
    }

    Panel2 = new QFrame(centro);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 344, 1022, 6);
    Panel2->setAutoFillBackground(true);
    Panel2->setStyleSheet(QStringLiteral("QFrame#Panel2 { background-color: #1f4e8c; }"));

    // --- local pane --------------------------------------------------------------
    GroupBox2 = new QGroupBox(QStringLiteral(" ARQUIVOS NO DISCO LOCAL "), centro);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(6, 354, 690, 326);
    Label6 = Rotulo(QStringLiteral("Label6"), QStringLiteral("INFORME A UNIDADE .:"), GroupBox2,
                    QRect(8, 24, 150, 22));
    ComboLetra = new QComboBox(GroupBox2);
    ComboLetra->setObjectName(QStringLiteral("ComboLetra"));
    ComboLetra->setGeometry(160, 22, 260, 24);
    ComboLetra->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    ComboLetra->setProperty("Tag", 1);          // created with its change guard raised
#ifdef Q_OS_WIN
    ComboLetra->addItems({QStringLiteral("DESKTOP"), QStringLiteral("C:\\"), QStringLiteral("D:\\"),
                          QStringLiteral("E:\\"), QStringLiteral("F:\\"), QStringLiteral("G:\\"),
                          QStringLiteral("H:\\"), QStringLiteral("I:\\"), QStringLiteral("J:\\")});
    ComboLetra->setCurrentIndex(1);
#else
    // The drive list of this system is known only once the drive root is; the
    // start-folder rule fills it.
    ComboLetra->addItem(QStringLiteral("DESKTOP"));
#endif
    Diretorios = new ListaDiretorios(GroupBox2);
    Diretorios->setObjectName(QStringLiteral("Diretorios"));
    Diretorios->setGeometry(8, 52, 260, 266);
    Arquivos = new ListaArquivos(GroupBox2);
    Arquivos->setObjectName(QStringLiteral("Arquivos"));
    Arquivos->setGeometry(274, 52, 408, 266);

    // --- right column ----------------------------------------------------------------
    Panel1 = new QFrame(centro);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(702, 8, 298, 84);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Label1 = new RotuloClicavel(QStringLiteral("DIRETÓRIO ATUAL"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(2, 2, 294, 24);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet(
        QStringLiteral("background-color: #1f4e8c; color: white; font-weight: bold;"));
    LblFtp = Rotulo(QStringLiteral("LblFtp"), QStringLiteral("DESCONECTADO"), Panel1,
                    QRect(4, 32, 290, 44));
    LblFtp->setAlignment(Qt::AlignCenter);
    LblFtp->setWordWrap(true);
    {
        QFont f = LblFtp->font();
        f.setBold(true);
        LblFtp->setFont(f);
    }

    PnlAguarde = new QFrame(centro);
    PnlAguarde->setObjectName(QStringLiteral("PnlAguarde"));
    PnlAguarde->setGeometry(Panel1->geometry());
    // Stands for the stretched background picture of the overlay.
    PnlAguarde->setStyleSheet(
        QStringLiteral("QFrame#PnlAguarde { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 #0b2a55, stop:0.5 #2d6fb8, stop:1 #0b2a55); }"));
    LblAguarde = Rotulo(QStringLiteral("LblAguarde"), kAguarde, PnlAguarde,
                        QRect(0, 0, Panel1->width(), Panel1->height()));
    LblAguarde->setAlignment(Qt::AlignCenter);
    LblAguarde->setWordWrap(true);
    LblAguarde->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    PnlAguarde->hide();

    LblServidor = Rotulo(QStringLiteral("LblServidor"), QStringLiteral("SERVIDOR 1"), centro,
                         QRect(702, 98, 298, 40));
    LblServidor->setAlignment(Qt::AlignCenter);
    {
        QFont f = LblServidor->font();
        f.setPointSize(16);
        f.setBold(true);
        LblServidor->setFont(f);
    }

    PnlArquivo = new QFrame(centro);
    PnlArquivo->setObjectName(QStringLiteral("PnlArquivo"));
    PnlArquivo->setGeometry(702, 142, 298, 196);
    // Edged on all four sides as the buttons' bevels are: a sunken panel's
    // light lower edge vanishes against the window, and the panel then looked
    // cut off by the separator below it.
    PnlArquivo->setFrameShape(QFrame::Box);
    PnlArquivo->setFrameShadow(QFrame::Sunken);
    // One line: a long folder shows its start and its end, whole in the tooltip.
    DirArquivo = new RotuloLinha(PnlArquivo);
    DirArquivo->setObjectName(QStringLiteral("DirArquivo"));
    DirArquivo->setGeometry(6, 4, 286, 22);
    Rotulo(QStringLiteral("Label2"), QStringLiteral("NOME DO ARQUIVO .:"), PnlArquivo,
           QRect(6, 28, 286, 18));
    EdtNome = Rotulo(QStringLiteral("EdtNome"), QString(), PnlArquivo, QRect(6, 46, 286, 20));
    Rotulo(QStringLiteral("Label3"), QStringLiteral("DATA DO ARQUIVO .:"), PnlArquivo,
           QRect(6, 70, 140, 18));
    EdtData = Rotulo(QStringLiteral("EdtData"), QString(), PnlArquivo, QRect(6, 88, 140, 20));
    Rotulo(QStringLiteral("Label4"), QStringLiteral("HORA DO ARQUIVO .:"), PnlArquivo,
           QRect(152, 70, 140, 18));
    EdtHora = Rotulo(QStringLiteral("EdtHora"), QString(), PnlArquivo, QRect(152, 88, 140, 20));
    Rotulo(QStringLiteral("Label5"), QStringLiteral("TAMANHO .:"), PnlArquivo,
           QRect(6, 112, 286, 18));
    EdtTamanho =
        Rotulo(QStringLiteral("EdtTamanho"), QString(), PnlArquivo, QRect(6, 130, 286, 20));
    for (QLabel* l : {EdtNome, EdtData, EdtHora, EdtTamanho}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
    }
    BtnOkTamanho = new QPushButton(QStringLiteral("OK"), PnlArquivo);
    BtnOkTamanho->setObjectName(QStringLiteral("BtnOkTamanho"));
    BtnOkTamanho->setGeometry(104, 158, 90, 30);
    BtnOkTamanho->setProperty("Tag", 0);
    // Enter presses the focused OK as it does any focused button; outside a
    // dialog Qt leaves that to the space bar alone.
    BtnOkTamanho->setAutoDefault(true);
    PnlArquivo->hide();

    // --- command buttons: two columns, five rows -------------------------------------
    struct Def {
        BotaoComando** membro;
        const char* nome;
        QString legenda;
        QStyle::StandardPixmap figura;
    };
    const Def defs[] = {
        {&BtnConectar, "BtnConectar", QStringLiteral("CONECTAR"), QStyle::SP_DriveNetIcon},
        {&BtnDesconectar, "BtnDesconectar", QStringLiteral("DESCONECTAR"), QStyle::SP_BrowserStop},
        {&BtnRenomear, "BtnRenomear", QStringLiteral("RENOMEAR"),
         QStyle::SP_FileDialogDetailedView},
        {&BtnTamanho, "BtnTamanho", QStringLiteral("TAMANHO"), QStyle::SP_FileDialogInfoView},
        {&BtnCriaDir, "BtnCriaDir", QStringLiteral("CRIAR DIRETÓRIO"),
         QStyle::SP_FileDialogNewFolder},
        {&BtnApagaDir, "BtnApagaDir", QStringLiteral("EXCLUIR DIRETÓRIO"), QStyle::SP_TrashIcon},
        {&BtnEnviar, "BtnEnviar", QStringLiteral("UPLOAD"), QStyle::SP_ArrowUp},
        {&BtnExcluir, "BtnExcluir", QStringLiteral("EXCLUIR ARQUIVO"),
         QStyle::SP_DialogDiscardButton},
        {&BtnBaixar, "BtnBaixar", QStringLiteral("DOWNLOAD"), QStyle::SP_ArrowDown},
        {&BtnSair, "BtnSair", QStringLiteral("SAIR (ALT+F4)"), QStyle::SP_DialogCloseButton},
    };
    // Below the separator, level with the local pane's bottom edge.
    constexpr int x0 = 702, y0 = 352, larg = 149, alt = 66;
    for (int i = 0; i < 10; ++i) {
        const int col = i % 2, lin = i / 2;
        auto* moldura = new QFrame(centro); // the bevel around each button
        moldura->setObjectName(QStringLiteral("Bevel%1").arg(i + 1));
        moldura->setFrameShape(QFrame::Box);
        moldura->setFrameShadow(QFrame::Sunken);
        moldura->setGeometry(x0 + col * larg, y0 + lin * alt, larg - 2, alt - 2);
        auto* b = new BotaoComando(QString::fromLatin1(defs[i].nome), defs[i].legenda, moldura);
        b->setGeometry(2, 2, larg - 6, alt - 6);
        b->setIcon(style()->standardIcon(defs[i].figura));
        *defs[i].membro = b;
        // Every button but CONECTAR starts inactive; SAIR keeps a black caption.
        b->DefineTag(b == BtnConectar ? 0 : 1);
    }
    BtnSair->DefineCor(kPreto);

    // --- no visual -----------------------------------------------------------------------
    Esc = new QAction(QStringLiteral("Esc"), this);
    Esc->setObjectName(QStringLiteral("Esc"));
    Esc->setShortcut(QKeySequence(Qt::Key_Escape));
    Esc->setShortcutContext(Qt::WindowShortcut);
    addAction(Esc);
}

void TFrmPrincipal::LigaEventos() {
    auto liga = [this](auto* emissor, auto sinal, void (TFrmPrincipal::*tratador)()) {
        connect(emissor, sinal, this, [this, tratador] { Protege([&] { (this->*tratador)(); }); });
    };
    // The commands that talk to the server give way at once while another call
    // holds the connection: a name chosen in the folder being left must not be
    // sent once the change of directory has landed.
    auto ligaFtp = [this](auto* emissor, auto sinal, void (TFrmPrincipal::*tratador)()) {
        connect(emissor, sinal, this, [this, tratador] {
            Protege([&] {
                if (sessao->Ocupada())
                    throw SessaoOcupada{};
                (this->*tratador)();
            });
        });
    };
    ligaFtp(BtnConectar, &QToolButton::clicked, &TFrmPrincipal::BtnConectarClick);
    ligaFtp(BtnDesconectar, &QToolButton::clicked, &TFrmPrincipal::BtnDesconectarClick);
    ligaFtp(BtnRenomear, &QToolButton::clicked, &TFrmPrincipal::BtnRenomearClick);
    liga(BtnTamanho, &QToolButton::clicked, &TFrmPrincipal::BtnTamanhoClick);
    ligaFtp(BtnCriaDir, &QToolButton::clicked, &TFrmPrincipal::BtnCriaDirClick);
    ligaFtp(BtnApagaDir, &QToolButton::clicked, &TFrmPrincipal::BtnApagaDirClick);
    ligaFtp(BtnEnviar, &QToolButton::clicked, &TFrmPrincipal::BtnEnviarClick);
    ligaFtp(BtnExcluir, &QToolButton::clicked, &TFrmPrincipal::BtnExcluirClick);
    ligaFtp(BtnBaixar, &QToolButton::clicked, &TFrmPrincipal::BtnBaixarClick);
    liga(BtnSair, &QToolButton::clicked, &TFrmPrincipal::BtnSairClick);
    liga(BtnOkTamanho, &QPushButton::clicked, &TFrmPrincipal::BtnOkTamanhoClick);
    liga(Esc, &QAction::triggered, &TFrmPrincipal::EscExecute);
    liga(Label1, &RotuloClicavel::doubleClicked, &TFrmPrincipal::Label1DblClick);
    liga(ComboLetra, &QComboBox::currentIndexChanged, &TFrmPrincipal::ComboLetraChange);
    liga(Diretorios, &ListaDiretorios::alterado, &TFrmPrincipal::DiretoriosChange);
    connect(
        sessao, &SessaoFtp::trabalho, this,
        [this](int modo, qint64 contagem) { ftpWork(modo, contagem); }, Qt::QueuedConnection);

    // Double-clicks, focus and keys that have no signal of their own.
    FtpDiretorio->viewport()->installEventFilter(this);
    Panel1->installEventFilter(this);
    LblFtp->installEventFilter(this);
    ComboLetra->installEventFilter(this);
    BtnOkTamanho->installEventFilter(this);
    // The information panel's "exit": the focus leaves the panel and its children.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* depois) {
        if (antes && PnlArquivo->isAncestorOf(antes) &&
            !(depois && PnlArquivo->isAncestorOf(depois)))
            PnlArquivoExit();
    });
}

bool TFrmPrincipal::eventFilter(QObject* obj, QEvent* e) {
    if (obj == FtpDiretorio->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        Protege([this] { FtpDiretorioDblClick(); });
        return true;
    }
    if (obj == Panel1 && e->type() == QEvent::MouseButtonDblClick) {
        Protege([this] { Panel1DblClick(); });
        return true;
    }
    if (obj == LblFtp && e->type() == QEvent::MouseButtonDblClick)
        return true; // the directory text itself does not show the raw path
    if (obj == ComboLetra) {
        if (e->type() == QEvent::FocusIn) {
            // Only a real arrival counts: not the return from the drop-down or
            // from a message box, so a second failed change goes back to the
            // entry the selector had before the first one.
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
                ComboLetraEnter();
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                Diretorios->setFocus(Qt::OtherFocusReason);
                return true;
            }
            // Tab and Shift+Tab move the focus on, as everywhere else.
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
                return false;
            if (!k->text().isEmpty())
                return true; // typed characters never change the selector
        } else if (e->type() == QEvent::Wheel && !ComboLetra->hasFocus()) {
            // The wheel over a selector that lacks the focus would change the
            // drive without the entry being noted to go back to.
            return true;
        }
    }
    if (obj == BtnOkTamanho) {
        if (e->type() == QEvent::FocusIn)
            BtnOkTamanhoEnter();
        else if (e->type() == QEvent::FocusOut)
            BtnOkTamanhoExit();
    }
    return QMainWindow::eventFilter(obj, e);
}

bool TFrmPrincipal::event(QEvent* e) {
    const bool r = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate)
        Protege([this] { FormActivate(); });
    return r;
}

// --- busy overlay and buttons ---------------------------------------------------------

void TFrmPrincipal::LigaAguarde(const QString& texto) {
    LblAguarde->setText(EmBranco(texto) ? kAguarde : texto);
    PnlAguarde->show();
    PnlAguarde->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{
             FtpArquivos, FtpDiretorio, Diretorios, Arquivos, BtnConectar, BtnDesconectar,
             BtnRenomear, BtnTamanho, BtnCriaDir, BtnApagaDir, BtnEnviar, BtnExcluir, BtnBaixar,
             BtnSair})
        w->setEnabled(false);
    ProcessaMensagens();
}

void TFrmPrincipal::DesligaAguarde() {
    for (QWidget* w : std::initializer_list<QWidget*>{FtpArquivos, FtpDiretorio, Diretorios,
                                                      Arquivos, BtnConectar, BtnDesconectar,
                                                      BtnTamanho, BtnEnviar, BtnBaixar})
        w->setEnabled(true);
    if (FModoInterno)
        for (QWidget* w :
             std::initializer_list<QWidget*>{BtnRenomear, BtnCriaDir, BtnApagaDir, BtnExcluir})
            w->setEnabled(true);
    BtnSair->setEnabled(true);
    PnlAguarde->hide();
    LblAguarde->setText(kAguarde);
    ProcessaMensagens();
}

void TFrmPrincipal::Botoes(bool conectado) {
    BtnConectar->DefineTag(conectado ? 1 : 0);
    for (BotaoComando* b : {BtnDesconectar, BtnRenomear, BtnTamanho, BtnCriaDir, BtnApagaDir,
                            BtnEnviar, BtnExcluir, BtnBaixar})
        b->DefineTag(conectado ? 0 : 1);
    ProcessaMensagens();
}

void TFrmPrincipal::Label1DblClick() {
    // Full rights reach every company's folder and the top of the server: at a
    // customer's seat only the firm's staff, who know the internal password,
    // may switch them on. Already on, there is nothing to ask for. Guessing
    // gets what it gets at the login: three tries, each wrong one slowed.
    if (!FModoInterno) {
        if (TentativasInterna >= kTentativasInterna)
            return;
        const std::optional<QString> senha =
            Senha(QStringLiteral("SENHA INTERNA"), QStringLiteral("Informe a senha interna"));
        if (!senha)
            return;
        if (Vazio(senha->toStdString())) {
            Erro(QString::fromUtf8(kMsgInformeSenha));
            return;
        }
        if (!SenhaInternaConfere(*senha)) {
            ++TentativasInterna;
            QPointer<TFrmPrincipal> eu(this);
            EsperaSenhaErrada(kEsperaSenhaErrada);
            Segue(eu);
            Erro(QString::fromUtf8(kMsgSenhaInvalida));
            return;
        }
    }
    FModoInterno = true;
    if (BtnTamanho->isEnabled())
        for (QWidget* w :
             std::initializer_list<QWidget*>{BtnRenomear, BtnCriaDir, BtnApagaDir, BtnExcluir})
            w->setEnabled(true);
}

bool TFrmPrincipal::SenhaInternaConfere(const QString& digitada) const {
    const Configuracao* config = ambiente_.config;
    if (!config)
        return false;
    const SenhasLogin senhas{config->senhaInterna.toStdString(),
                             config->prefixoSenha.toStdString()};
    // Upper-cased as the login's password field shows what is typed, then
    // checked as the login checks the firm's own entry.
    return SenhaConfere(0, "ZEV SISTEMAS", MaiusculasSistema(digitada.toStdString()), senhas);
}

void TFrmPrincipal::BtnSairClick() {
    close();
}

void TFrmPrincipal::EscExecute() {
    close();
}

// --- waiting ------------------------------------------------------------------------

void TFrmPrincipal::Protege(const std::function<void()>& tratador) {
    QPointer<TFrmPrincipal> eu(this);
    const bool aguardeAntes = PnlAguarde->isVisible();
    try {
        tratador();
    } catch (const JanelaFechada&) {
        // The window went while the handler waited: nothing is left to tell.
    } catch (const SessaoOcupada&) {
        // A change of directory or a size query (they run without the
        // overlay) holds the connection: this command gives way, and the
        // overlay it raised goes.
        try {
            if (eu && !aguardeAntes && eu->PnlAguarde->isVisible())
                eu->DesligaAguarde();
        } catch (const JanelaFechada&) {
        }
    } catch (const std::exception& erro) {
        // What a handler leaves uncaught reaches the default error report.
        if (eu && !eu->fechada_)
            ErroPadrao(TextoErroFtp(erro));
    }
}

void TFrmPrincipal::Segue(const QPointer<TFrmPrincipal>& eu) {
    if (!eu || eu->fechada_)
        throw JanelaFechada{};
}

void TFrmPrincipal::Erro(const QString& texto) {
    QPointer<TFrmPrincipal> eu(this);
    Segue(eu);
    MsgErro(texto);
    Segue(eu);
}

void TFrmPrincipal::ErroFtp(const std::exception& erro) {
    QPointer<TFrmPrincipal> eu(this);
    Segue(eu);
    ErroPadrao(TextoErroFtp(erro));
    Segue(eu);
}

bool TFrmPrincipal::Pergunta(const QString& titulo, const QString& texto, bool padraoNao) {
    QPointer<TFrmPrincipal> eu(this);
    Segue(eu);
    const RespostaCaixa r =
        Caixas::Mensagem(this, titulo, texto, IconeCaixa::Pergunta, BotoesCaixa::SimNao, padraoNao);
    Segue(eu);
    return r == RespostaCaixa::Sim;
}

QString TFrmPrincipal::Entrada(const QString& titulo, const QString& rotulo) {
    QPointer<TFrmPrincipal> eu(this);
    Segue(eu);
    const QString r = Caixas::Entrada(this, titulo, rotulo);
    Segue(eu);
    return r;
}

std::optional<QString> TFrmPrincipal::Senha(const QString& titulo, const QString& rotulo) {
    QPointer<TFrmPrincipal> eu(this);
    Segue(eu);
    std::optional<QString> r = Caixas::Senha(this, titulo, rotulo);
    Segue(eu);
    return r;
}

std::optional<QString> TFrmPrincipal::SalvarArquivo(const QString& nomeInicial,
                                                    const QString& pasta) {
    QPointer<TFrmPrincipal> eu(this);
    Segue(eu);
    std::optional<QString> r = Caixas::SalvarArquivo(this, nomeInicial, pasta);
    Segue(eu);
    return r;
}

std::optional<QString> TFrmPrincipal::EscolherPasta(const QString& titulo, const QString& pasta) {
    QPointer<TFrmPrincipal> eu(this);
    Segue(eu);
    std::optional<QString> r = Caixas::EscolherPasta(this, titulo, pasta);
    Segue(eu);
    return r;
}

void TFrmPrincipal::Informa(const QString& titulo, const QString& texto) {
    QPointer<TFrmPrincipal> eu(this);
    Segue(eu);
    Caixas::Mensagem(this, titulo, texto, IconeCaixa::Nenhum, BotoesCaixa::Ok);
    Segue(eu);
}

void TFrmPrincipal::ProcessaMensagens() {
    QPointer<TFrmPrincipal> eu(this);
    QCoreApplication::processEvents();
    // Only the window going away stops the handler here; a close is noticed
    // at its next call or box, so the close's own overlay still paints.
    if (!eu)
        throw JanelaFechada{};
}

QRect TFrmPrincipal::GeometriaInicial(const QMargins& moldura, const QRect& area) {
    QRect externo(0, 0, kLarguraExterna, kAlturaExterna);
    externo.moveCenter(area.center());
    return externo.marginsRemoved(moldura);
}

void TFrmPrincipal::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (e->spontaneous())
        return;
    fechada_ = false;
    if (posicionada_)
        return;
    posicionada_ = true;
    const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QMargins moldura = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setGeometry(GeometriaInicial(moldura, tela->availableGeometry()));
}

// --- closing --------------------------------------------------------------------------

void TFrmPrincipal::closeEvent(QCloseEvent* e) {
    // A call under way is cancelled so the client comes back for the goodbye;
    // the handler that waited for it ends silently.
    sessao->Fecha(kEsperaFechar);
    QPointer<TFrmPrincipal> eu(this);
    try {
        FormClose();
    } catch (...) {
        // Closing never fails.
    }
    if (eu)
        fechada_ = true;
    e->accept();
}

void TFrmPrincipal::FormClose() {
    if (BtnConectar->Tag != 1)
        return;
    LigaAguarde(QStringLiteral("AGUARDE ... DESCONECTANDO !"));
    FtpArquivos->clear();
    FtpDiretorio->clear();
    Ftp([](ftp::FtpClient& c) { c.Disconnect(); });
    LblFtp->setText(QStringLiteral("DESCONECTADO"));
}

} // namespace zev
