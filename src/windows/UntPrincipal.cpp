// The main window itself: its controls, their wiring, the busy overlay, the
// button looks, the full-rights switch and closing.

#include "UntPrincipal.h"

#include "BotaoComando.h"
#include "ExecutorFtp.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "RotuloClicavel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace zev {

TFrmPrincipal* FrmPrincipal = nullptr;

namespace {
const QString kAguarde = QStringLiteral("AGUARDE ... POR FAVOR !");
constexpr unsigned kPreto = 0x000000;
// How long closing waits for a cancelled call to give the client back.
constexpr int kEsperaFechar = 10000;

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
    ftp = std::make_unique<ftp::FtpClient>();
    executor = new ExecutorFtp(*ftp, this);
    executor->setObjectName(QStringLiteral("executor"));
    MontaTela();
    LigaEventos();
    FormCreate();
}

TFrmPrincipal::~TFrmPrincipal() {
    // The worker thread must let go of the client before the client goes.
    if (executor)
        executor->Encerra();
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
    // Fixed places: the controls keep their places and sizes when the frame is resized.
    resize(1022, 726);
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }

    // --- remote pane -----------------------------------------------------------
    GroupBox1 = new QGroupBox(QStringLiteral(" ARQUIVOS NO SERVIDOR FTP "), centro);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(6, 4, 706, 336);
    FtpDiretorio = new QListWidget(GroupBox1);
    FtpDiretorio->setObjectName(QStringLiteral("FtpDiretorio"));
    FtpDiretorio->setGeometry(8, 22, 230, 306);
    FtpArquivos = new QListWidget(GroupBox1);
    FtpArquivos->setObjectName(QStringLiteral("FtpArquivos"));
    FtpArquivos->setGeometry(244, 22, 454, 306);
    for (QListWidget* l : {FtpDiretorio, FtpArquivos}) {
        l->setSelectionMode(QAbstractItemView::SingleSelection);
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
    GroupBox2->setGeometry(6, 354, 706, 342);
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
    Diretorios->setGeometry(8, 52, 260, 282);
    Arquivos = new ListaArquivos(GroupBox2);
    Arquivos->setObjectName(QStringLiteral("Arquivos"));
    Arquivos->setGeometry(274, 52, 424, 282);

    // --- right column ----------------------------------------------------------------
    Panel1 = new QFrame(centro);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(718, 8, 298, 84);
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
                         QRect(718, 98, 298, 40));
    LblServidor->setAlignment(Qt::AlignCenter);
    {
        QFont f = LblServidor->font();
        f.setPointSize(16);
        f.setBold(true);
        LblServidor->setFont(f);
    }

    PnlArquivo = new QFrame(centro);
    PnlArquivo->setObjectName(QStringLiteral("PnlArquivo"));
    PnlArquivo->setGeometry(718, 142, 298, 196);
    PnlArquivo->setFrameShape(QFrame::Panel);
    PnlArquivo->setFrameShadow(QFrame::Sunken);
    DirArquivo = Rotulo(QStringLiteral("DirArquivo"), QString(), PnlArquivo, QRect(6, 4, 286, 22));
    DirArquivo->setWordWrap(true);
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
    constexpr int x0 = 718, y0 = 346, larg = 149, alt = 70;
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
    connect(BtnConectar, &QToolButton::clicked, this, [this] { BtnConectarClick(); });
    connect(BtnDesconectar, &QToolButton::clicked, this, [this] { BtnDesconectarClick(); });
    connect(BtnRenomear, &QToolButton::clicked, this, [this] { BtnRenomearClick(); });
    connect(BtnTamanho, &QToolButton::clicked, this, [this] { BtnTamanhoClick(); });
    connect(BtnCriaDir, &QToolButton::clicked, this, [this] { BtnCriaDirClick(); });
    connect(BtnApagaDir, &QToolButton::clicked, this, [this] { BtnApagaDirClick(); });
    connect(BtnEnviar, &QToolButton::clicked, this, [this] { BtnEnviarClick(); });
    connect(BtnExcluir, &QToolButton::clicked, this, [this] { BtnExcluirClick(); });
    connect(BtnBaixar, &QToolButton::clicked, this, [this] { BtnBaixarClick(); });
    connect(BtnSair, &QToolButton::clicked, this, [this] { BtnSairClick(); });
    connect(BtnOkTamanho, &QPushButton::clicked, this, [this] { BtnOkTamanhoClick(); });
    connect(Esc, &QAction::triggered, this, [this] { EscExecute(); });
    connect(Label1, &RotuloClicavel::doubleClicked, this, [this] { Label1DblClick(); });
    connect(ComboLetra, &QComboBox::currentIndexChanged, this, [this] { ComboLetraChange(); });
    connect(Diretorios, &ListaDiretorios::alterado, this, [this] { DiretoriosChange(); });
    connect(
        executor, &ExecutorFtp::trabalho, this,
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
        FtpDiretorioDblClick();
        return true;
    }
    if (obj == Panel1 && e->type() == QEvent::MouseButtonDblClick) {
        Panel1DblClick();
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
            if (!k->text().isEmpty())
                return true; // typed characters never change the selector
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
        FormActivate();
    return r;
}

// --- busy overlay and buttons ---------------------------------------------------------

void TFrmPrincipal::LigaAguarde(const QString& texto) {
    LblAguarde->setText(Vazio(texto.toStdString()) ? kAguarde : texto);
    PnlAguarde->show();
    PnlAguarde->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{
             FtpArquivos, FtpDiretorio, Diretorios, Arquivos, BtnConectar, BtnDesconectar,
             BtnRenomear, BtnTamanho, BtnCriaDir, BtnApagaDir, BtnEnviar, BtnExcluir, BtnBaixar,
             BtnSair})
        w->setEnabled(false);
    QCoreApplication::processEvents();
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
    QCoreApplication::processEvents();
}

void TFrmPrincipal::Botoes(bool conectado) {
    BtnConectar->DefineTag(conectado ? 1 : 0);
    for (BotaoComando* b : {BtnDesconectar, BtnRenomear, BtnTamanho, BtnCriaDir, BtnApagaDir,
                            BtnEnviar, BtnExcluir, BtnBaixar})
        b->DefineTag(conectado ? 0 : 1);
    QCoreApplication::processEvents();
}

void TFrmPrincipal::Label1DblClick() {
    FModoInterno = true;
    if (BtnTamanho->isEnabled())
        for (QWidget* w :
             std::initializer_list<QWidget*>{BtnRenomear, BtnCriaDir, BtnApagaDir, BtnExcluir})
            w->setEnabled(true);
}

void TFrmPrincipal::BtnSairClick() {
    close();
}

void TFrmPrincipal::EscExecute() {
    close();
}

// --- closing --------------------------------------------------------------------------

void TFrmPrincipal::closeEvent(QCloseEvent* e) {
    // A call under way is cancelled so the client comes back for the goodbye;
    // the handler that waited for it sees a cancelled call.
    if (executor->Ocupado()) {
        executor->Cancela();
        executor->Espera(kEsperaFechar);
    }
    FormClose();
    e->accept();
}

void TFrmPrincipal::FormClose() {
    if (BtnConectar->Tag != 1)
        return;
    QPointer<TFrmPrincipal> eu(this);
    LigaAguarde(QStringLiteral("AGUARDE ... DESCONECTANDO !"));
    FtpArquivos->clear();
    FtpDiretorio->clear();
    try {
        Ftp([](ftp::FtpClient& c) { c.Disconnect(); });
        if (eu)
            LblFtp->setText(QStringLiteral("DESCONECTADO"));
    } catch (...) {
        // Closing never fails.
    }
}

} // namespace zev
