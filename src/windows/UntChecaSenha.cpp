#include "UntChecaSenha.h"

#include "CampoMaiusculas.h"
#include "RegrasAcesso.h"
#include "Unitfunc.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>

namespace zev {

QPointer<TFrmChecaSenha> FrmChecaSenha;

namespace {

// A button standing in a sunken frame, as the dialog's two buttons do.
QPushButton* BotaoEmMoldura(QWidget* pai, const QRect& area, const QString& nome,
                            const QString& texto, QStyle::StandardPixmap icone) {
    auto* moldura = new QFrame(pai);
    moldura->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    moldura->setLineWidth(1);
    moldura->setGeometry(area);
    auto* botao = new QPushButton(texto, moldura);
    botao->setObjectName(nome);
    botao->setIcon(pai->style()->standardIcon(icone));
    botao->setGeometry(2, 2, area.width() - 4, area.height() - 4);
    return botao;
}

} // namespace

TFrmChecaSenha::TFrmChecaSenha(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmChecaSenha"));
    MontaTela();
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmChecaSenha::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmChecaSenha::BitBtn2Click);
    EdtSenha->installEventFilter(this);
    FormCreate();
}

TFrmChecaSenha::~TFrmChecaSenha() = default;

void TFrmChecaSenha::MontaTela() {
    setWindowTitle(QStringLiteral("NOME DA EMPRESA"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(193, 76);

    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    EdtSenha->setGeometry(8, 8, 177, 24);
    QPalette paleta = EdtSenha->palette();
    paleta.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    paleta.setColor(QPalette::Text, QColor(128, 0, 0));
    EdtSenha->setPalette(paleta);
    QFont fonte = EdtSenha->font();
    fonte.setBold(true);
    EdtSenha->setFont(fonte);
    // The name is stored in the company file, in the ANSI code page.
    LigaMaiusculas(EdtSenha, CaracteresCampo::CodigoAnsi);

    BitBtn1 = BotaoEmMoldura(this, QRect(8, 40, 87, 30), QStringLiteral("BitBtn1"),
                             QStringLiteral("OK"), QStyle::SP_DialogOkButton);
    BitBtn2 = BotaoEmMoldura(this, QRect(98, 40, 87, 30), QStringLiteral("BitBtn2"),
                             QStringLiteral("SAIR"), QStyle::SP_DialogCancelButton);
    // Enter in the field is handled by the field itself; on a button it presses
    // that button.
    BitBtn1->setDefault(false);
    BitBtn2->setDefault(false);

    setTabOrder(EdtSenha, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    EdtSenha->setFocus();
}

void TFrmChecaSenha::FormCreate() {
    AjustaTela(this);
}

void TFrmChecaSenha::BitBtn1Click() {
    const auto resultado = ValidaNomeEmpresa(EdtSenha->text().toStdString());
    if (const auto* recusa = std::get_if<RecusaEmpresa>(&resultado)) {
        MsgErro(QString::fromStdString(recusa->mensagem));
        EdtSenha->clear();
        EdtSenha->setFocus();
        return;
    }
    empresa_ = QString::fromStdString(std::get<std::string>(resultado));
    accept();
}

void TFrmChecaSenha::BitBtn2Click() {
    EdtSenha->clear();
    reject();
}

bool TFrmChecaSenha::EdtSenhaKeyPress(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BitBtn1Click();
        return true;
    case Qt::Key_Escape:
        BitBtn2Click();
        return true;
    default:
        return false;
    }
}

bool TFrmChecaSenha::eventFilter(QObject* obj, QEvent* e) {
    if (obj == EdtSenha && e->type() == QEvent::KeyPress)
        return EdtSenhaKeyPress(static_cast<QKeyEvent*>(e)->key());
    return QDialog::eventFilter(obj, e);
}

void TFrmChecaSenha::keyPressEvent(QKeyEvent* e) {
    // Esc cancels only from the name field; on a button it does nothing.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zev
