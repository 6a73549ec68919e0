#include "UntLogin.h"

#include "CampoMaiusculas.h"
#include "CampoSenha.h"
#include "Unitfunc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace zev {

QPointer<TFrmLogin> FrmLogin;
int TFrmLogin::Tentativas = 0;

namespace {

const QColor kFundo(12, 24, 78);
const QColor kFaixa(28, 48, 128);
const QColor kCampo(213, 216, 255);
constexpr int kLargura = 284;
constexpr int kAltura = 422;
constexpr int kTentativasMax = 3;

// Rows: top of each framed band; the caption and the control sit inside it.
constexpr int kLinhas[3] = {128, 180, 232};
constexpr int kAlturaFaixa = 44;
const QRect kFaixaBotoes(4, 326, kLargura - 8, 88);

// The lists show the field colour inside their frame. Fusion paints a closed
// list as a button, a gradient lighter than its palette; the field is painted
// over with the palette's own colour, so every style shows the same blue.
class EstiloCampo : public QProxyStyle {
public:
    // On the style the program runs with, not on the desktop's default.
    EstiloCampo() : QProxyStyle(QApplication::style()->name()) {}

    void drawComplexControl(ComplexControl controle, const QStyleOptionComplex* opcao,
                            QPainter* pintor, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(controle, opcao, pintor, widget);
        if (controle != CC_ComboBox)
            return;
        const auto* lista = qstyleoption_cast<const QStyleOptionComboBox*>(opcao);
        if (!lista || lista->editable)
            return;
        pintor->fillRect(subControlRect(CC_ComboBox, opcao, SC_ComboBoxEditField, widget),
                         opcao->palette.color(QPalette::Base));
    }
};

QLabel* Legenda(QWidget* pai, const QString& nome, const QString& texto, int linha) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setGeometry(14, kLinhas[linha] + 8, 92, 28);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void PintaCampo(QWidget* w, int linha) {
    w->setGeometry(110, kLinhas[linha] + 8, 161, 28);
    QPalette p = w->palette();
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(grupo, QPalette::Base, kCampo);
        p.setColor(grupo, QPalette::Button, kCampo);
        p.setColor(grupo, QPalette::Text, Qt::black);
        p.setColor(grupo, QPalette::ButtonText, Qt::black);
    }
    // Disabled, the field takes the system's disabled look (the company list
    // on the firm's machines, or beside the second and third profiles).
    const QPalette sistema = QApplication::palette();
    for (const QPalette::ColorRole papel :
         {QPalette::Base, QPalette::Button, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, papel, sistema.color(QPalette::Disabled, papel));
    w->setPalette(p);
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// A list: the field colour in its closed field and in its drop-down list too,
// which is a window of its own and takes nothing from the list's palette.
void PintaLista(QComboBox* lista, int linha) {
    PintaCampo(lista, linha);
    auto* estilo = new EstiloCampo;
    estilo->setParent(lista);
    lista->setStyle(estilo);
    QAbstractItemView* vista = lista->view();
    for (QWidget* w : {static_cast<QWidget*>(vista), vista->viewport(), vista->parentWidget()}) {
        if (!w)
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, kCampo);
        p.setColor(QPalette::Window, kCampo);
        p.setColor(QPalette::Text, Qt::black);
        w->setPalette(p);
    }
}

QPushButton* Botao(QWidget* pai, const QString& nome, const QString& texto, int x,
                   QStyle::StandardPixmap icone) {
    auto* moldura = new QFrame(pai);
    moldura->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    moldura->setGeometry(x, kFaixaBotoes.top() + 16, 128, 56);
    auto* b = new QPushButton(texto, moldura);
    b->setObjectName(nome);
    b->setGeometry(2, 2, 124, 52);
    b->setIcon(pai->style()->standardIcon(icone));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

bool Enter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TFrmLogin::TFrmLogin(const QString& empresa, const SenhasLogin& senhas, QWidget* parent)
    : QDialog(parent), empresa_(empresa), senhas_(senhas) {
    setObjectName(QStringLiteral("FrmLogin"));
    MontaTela();
    LigaEventos();
    FormCreate();
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::MontaTela() {
    setWindowTitle(QStringLiteral("ZEV SISTEMAS - FTP"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kLargura, kAltura);

    LblServ = Legenda(this, QStringLiteral("LblServ"), QStringLiteral("SERVIDOR .:"), 0);
    LblEmp = Legenda(this, QStringLiteral("LblEmp"), QStringLiteral("EMPRESA .:"), 1);
    LblSenha = Legenda(this, QStringLiteral("LblSenha"), QStringLiteral("SENHA .:"), 2);

    ComboServ = new QComboBox(this);
    ComboServ->setObjectName(QStringLiteral("ComboServ"));
    PintaLista(ComboServ, 0);
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setBold(true);
    fixa.setPointSizeF(ComboServ->font().pointSizeF() + 2);
    ComboServ->setFont(fixa);
    ComboServ->addItems({QStringLiteral("SERVIDOR ZEV"), QStringLiteral("SERVIDOR WEB"),
                         QStringLiteral("SERVIDOR JXT")});

    ComboEmp = new QComboBox(this);
    ComboEmp->setObjectName(QStringLiteral("ComboEmp"));
    PintaLista(ComboEmp, 1);
    ComboEmp->setProperty("Tag", 0);

    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    PintaCampo(EdtSenha, 2);
    MostraAsteriscos(EdtSenha);
    LigaMaiusculas(EdtSenha);

    BtnLogin = Botao(this, QStringLiteral("BtnLogin"), QStringLiteral("CONECTAR-SE"), 8,
                     QStyle::SP_DialogApplyButton);
    BtnSair = Botao(this, QStringLiteral("BtnSair"), QStringLiteral("SAIR"), kLargura - 8 - 128,
                    QStyle::SP_DialogCloseButton);

    setTabOrder(ComboServ, ComboEmp);
    setTabOrder(ComboEmp, EdtSenha);
}

void TFrmLogin::LigaEventos() {
    // activated: only the user's choices, never the program's own selections.
    connect(ComboServ, &QComboBox::activated, this, &TFrmLogin::ComboServChange);
    connect(ComboEmp, &QComboBox::activated, this, &TFrmLogin::ComboEmpChange);
    connect(BtnLogin, &QPushButton::clicked, this, &TFrmLogin::BtnLoginClick);
    connect(BtnSair, &QPushButton::clicked, this, &TFrmLogin::BtnSairClick);
    // Key preview: the dialog sees every key before its controls.
    FiltraTeclas(this);
    for (QWidget* filho : findChildren<QWidget*>())
        FiltraTeclas(filho);
}

void TFrmLogin::FiltraTeclas(QObject* obj) {
    obj->installEventFilter(this);
}

void TFrmLogin::FormCreate() {
    AjustaTela(this);
}

void TFrmLogin::FormShow() {
    Tentativas = 0;
    ComboEmp->clear();
    ComboEmp->addItem(QStringLiteral("ZEV SISTEMAS"));
    if (empresa_ != QLatin1String("ZEVDADOS"))
        ComboEmp->addItem(empresa_);
    ComboServ->setCurrentIndex(0);
    ComboEmp->setCurrentIndex(ComboEmp->count() - 1);
    ComboServ->setEnabled(ComboServ->count() > 1);
    ComboEmp->setEnabled(ComboEmp->count() > 1);
    EdtSenha->clear();
    EdtSenha->setFocus();
}

void TFrmLogin::ComboServChange() {
    ComboEmp->setEnabled(true);
    ComboEmp->setProperty("Tag", 0);
    if (ComboServ->currentIndex() == 0)
        return;
    // The second and third profiles are for the firm's own entry only.
    ComboEmp->setProperty("Tag", 1);
    ComboEmp->setCurrentIndex(0);
    ComboEmp->setEnabled(false);
}

void TFrmLogin::ComboEmpChange() {
    if (ComboEmp->property("Tag").toInt() == 0)
        EdtSenha->clear();
}

bool TFrmLogin::ComboServKeyPress(QComboBox* lista, int key) {
    if (Enter(key)) {
        if (lista == ComboServ && ComboEmp->isEnabled())
            ComboEmp->setFocus();
        else
            EdtSenha->setFocus();
    }
    // Every typed character is consumed: the lists are chosen from, not typed in.
    return true;
}

bool TFrmLogin::EdtSenhaKeyPress(int key) {
    if (!Enter(key))
        return false;
    BtnLoginClick();
    return true;
}

bool TFrmLogin::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    shift &= ~Qt::KeypadModifier;
    if (key == Qt::Key_F4 && shift == Qt::AltModifier)
        return true; // Alt+F4 does not close this dialog
    if (key == Qt::Key_Escape) {
        BtnSairClick();
        return true;
    }
    return false;
}

void TFrmLogin::BtnLoginClick() {
    const int servidor = ComboServ->currentIndex();
    const int empresa = ComboEmp->currentIndex();
    const std::string senha = EdtSenha->text().toStdString();
    const auto recusa =
        VerificaLogin(servidor < 0 ? std::nullopt : std::optional<int>(servidor),
                      empresa < 0 ? std::nullopt : std::optional<int>(empresa), senha);
    if (recusa) {
        MsgErro(QString::fromStdString(recusa->mensagem));
        switch (recusa->foco) {
        case FocoLogin::Servidor:
            if (ComboServ->isEnabled())
                ComboServ->setFocus();
            break;
        case FocoLogin::Empresa:
            if (ComboEmp->isEnabled())
                ComboEmp->setFocus();
            break;
        case FocoLogin::Senha:
            EdtSenha->selectAll();
            EdtSenha->setFocus();
            break;
        }
        return;
    }

    const std::string entrada = ComboEmp->itemText(empresa).toStdString();
    if (!SenhaConfere(empresa, entrada, senha, senhas_)) {
        ++Tentativas;
        MsgErro(QString::fromUtf8(kMsgSenhaInvalida));
        if (Tentativas < kTentativasMax) {
            EdtSenha->selectAll();
            EdtSenha->setFocus();
            return;
        }
        resultado_.ok = false;
        reject();
        return;
    }

    resultado_.servidor = servidor;
    resultado_.ok = true;
    resultado_.empresa = QString::fromStdString(CodigoEmpresa(entrada));
    resultado_.modoInterno = empresa == 0;
    accept();
}

void TFrmLogin::BtnSairClick() {
    reject();
}

void TFrmLogin::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TFrmLogin::closeEvent(QCloseEvent* e) {
    e->ignore();
}

void TFrmLogin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kFundo);

    // Header band: the firm's name as its logo and the program's title.
    QLinearGradient cabecalho(0, 0, 0, 112);
    cabecalho.setColorAt(0, QColor(40, 70, 170));
    cabecalho.setColorAt(1, kFundo);
    p.fillRect(QRect(0, 0, kLargura, 112), cabecalho);
    p.setPen(QColor(255, 255, 255));
    QFont logo = font();
    logo.setBold(true);
    logo.setPointSizeF(logo.pointSizeF() * 2);
    p.setFont(logo);
    p.drawText(QRect(0, 16, kLargura, 44), Qt::AlignCenter, QStringLiteral("ZEV SISTEMAS"));
    QFont titulo = font();
    titulo.setBold(true);
    p.setFont(titulo);
    p.setPen(QColor(190, 200, 255));
    p.drawText(QRect(0, 62, kLargura, 28), Qt::AlignCenter, QStringLiteral("GERENCIADOR FTP"));
    p.setPen(QPen(QColor(120, 140, 230), 2));
    p.drawLine(16, 104, kLargura - 16, 104);

    // Framed bands behind the three rows and behind the buttons.
    p.setPen(QPen(QColor(110, 130, 220), 1));
    p.setBrush(kFaixa);
    for (int topo : kLinhas)
        p.drawRoundedRect(QRect(4, topo, kLargura - 8, kAlturaFaixa), 6, 6);
    p.drawRoundedRect(kFaixaBotoes, 6, 6);
}

bool TFrmLogin::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(obj, e);
    auto* tecla = static_cast<QKeyEvent*>(e);
    if (FormKeyDown(tecla->key(), tecla->modifiers()))
        return true;
    if ((obj == ComboServ || obj == ComboEmp) && tecla->key() != Qt::Key_Tab &&
        tecla->key() != Qt::Key_Backtab) {
        // Arrow keys and the like still move through the entries; typed
        // characters (and Enter) are ours.
        if (!tecla->text().isEmpty() || Enter(tecla->key()))
            return ComboServKeyPress(static_cast<QComboBox*>(obj), tecla->key());
        return false;
    }
    if (obj == EdtSenha)
        return EdtSenhaKeyPress(tecla->key());
    return QDialog::eventFilter(obj, e);
}

} // namespace zev
