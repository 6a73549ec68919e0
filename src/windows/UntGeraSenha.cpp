#include "UntGeraSenha.h"

#include "CampoSenha.h"
#include "SenhaInterna.h"
#include "Unitfunc.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>

#include <exception>

namespace zev {

namespace {

constexpr int kLargura = 460;
constexpr int kAltura = 176;

// A button standing in a sunken frame, as the program's dialogs show them.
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
    botao->setDefault(false);
    botao->setAutoDefault(false);
    return botao;
}

QLabel* Rotulo(QWidget* pai, const QRect& area, const QString& nome, const QString& texto) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(nome);
    rotulo->setGeometry(area);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    rotulo->setFont(fonte);
    return rotulo;
}

// The fields as the company-name dialog shows its own: dark red bold text on
// the pale yellow of a hint.
QLineEdit* Campo(QWidget* pai, const QRect& area, const QString& nome) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(nome);
    campo->setGeometry(area);
    QPalette paleta = campo->palette();
    paleta.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    paleta.setColor(QPalette::Text, QColor(128, 0, 0));
    campo->setPalette(paleta);
    QFont fonte = campo->font();
    fonte.setBold(true);
    campo->setFont(fonte);
    return campo;
}

} // namespace

TFrmGeraSenha::TFrmGeraSenha(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmGeraSenha"));
    MontaTela();
    connect(BtnGerar, &QPushButton::clicked, this, &TFrmGeraSenha::BtnGerarClick);
    connect(BtnCopiar, &QPushButton::clicked, this, &TFrmGeraSenha::BtnCopiarClick);
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::reject);
    EdtSenha->installEventFilter(this);
    EdtConfirma->installEventFilter(this);
    AjustaTela(this);
}

TFrmGeraSenha::~TFrmGeraSenha() = default;

void TFrmGeraSenha::MontaTela() {
    setWindowTitle(QStringLiteral("SENHA INTERNA"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kLargura, kAltura);

    LblSenha =
        Rotulo(this, QRect(8, 8, 216, 18), QStringLiteral("LblSenha"), QStringLiteral("SENHA:"));
    EdtSenha = Campo(this, QRect(8, 26, 216, 24), QStringLiteral("EdtSenha"));
    MostraAsteriscos(EdtSenha);
    LblConfirma = Rotulo(this, QRect(236, 8, 216, 18), QStringLiteral("LblConfirma"),
                         QStringLiteral("CONFIRME A SENHA:"));
    EdtConfirma = Campo(this, QRect(236, 26, 216, 24), QStringLiteral("EdtConfirma"));
    MostraAsteriscos(EdtConfirma);
    BtnGerar = BotaoEmMoldura(this, QRect(8, 56, 110, 30), QStringLiteral("BtnGerar"),
                              QStringLiteral("GERAR"), QStyle::SP_DialogApplyButton);

    LblLinha = Rotulo(this, QRect(8, 94, 444, 18), QStringLiteral("LblLinha"),
                      QStringLiteral("COPIE ESTA LINHA PARA O ARQUIVO ftpzev.ini:"));
    EdtLinha = Campo(this, QRect(8, 112, 444, 24), QStringLiteral("EdtLinha"));
    EdtLinha->setReadOnly(true);
    BtnCopiar = BotaoEmMoldura(this, QRect(8, 142, 110, 30), QStringLiteral("BtnCopiar"),
                               QStringLiteral("Copiar"), QStyle::SP_FileDialogDetailedView);
    BtnCopiar->setEnabled(false);
    BtnSair = BotaoEmMoldura(this, QRect(342, 142, 110, 30), QStringLiteral("BtnSair"),
                             QStringLiteral("SAIR"), QStyle::SP_DialogCancelButton);

    setTabOrder(EdtSenha, EdtConfirma);
    setTabOrder(EdtConfirma, BtnGerar);
    setTabOrder(BtnGerar, EdtLinha);
    setTabOrder(EdtLinha, BtnCopiar);
    setTabOrder(BtnCopiar, BtnSair);
    EdtSenha->setFocus();
}

void TFrmGeraSenha::RecomecaSenha() {
    EdtSenha->clear();
    EdtConfirma->clear();
    EdtSenha->setFocus();
}

void TFrmGeraSenha::BtnGerarClick() {
    const std::string senha = EdtSenha->text().toStdString();
    const std::string confirma = EdtConfirma->text().toStdString();
    // A line made before stays only while it is the one shown for these fields.
    EdtLinha->clear();
    BtnCopiar->setEnabled(false);
    QString erro;
    std::string linha;
    if (FormaSenhaInterna(senha).empty()) {
        erro = QStringLiteral("Informe a senha.");
    } else if (!SenhasInternasIguais(senha, confirma)) {
        erro = QStringLiteral("As senhas digitadas não conferem.");
    } else {
        try {
            linha = LinhaSenhaInterna(senha);
        } catch (const std::exception&) {
            // No random bytes for the salt from the system.
            erro = QStringLiteral("Não foi possível gerar a linha da senha.");
        }
    }
    if (!erro.isEmpty()) {
        MsgErro(erro);
        RecomecaSenha();
        return;
    }
    EdtSenha->clear();
    EdtConfirma->clear();
    EdtLinha->setText(QString::fromStdString(linha));
    SelecionaLinha();
    BtnCopiar->setEnabled(true);
}

void TFrmGeraSenha::BtnCopiarClick() {
    if (EdtLinha->text().isEmpty())
        return;
    QApplication::clipboard()->setText(EdtLinha->text());
    SelecionaLinha();
}

void TFrmGeraSenha::SelecionaLinha() {
    // Selected from its end back to its start, so the field shows where the
    // line begins ("SenhaInterna=").
    const int tamanho = static_cast<int>(EdtLinha->text().size());
    EdtLinha->setSelection(tamanho, -tamanho);
    EdtLinha->setFocus();
}

bool TFrmGeraSenha::CampoKeyPress(QLineEdit* campo, int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (campo == EdtSenha)
            EdtConfirma->setFocus();
        else
            BtnGerarClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

bool TFrmGeraSenha::eventFilter(QObject* obj, QEvent* e) {
    if ((obj == EdtSenha || obj == EdtConfirma) && e->type() == QEvent::KeyPress)
        return CampoKeyPress(static_cast<QLineEdit*>(obj), static_cast<QKeyEvent*>(e)->key());
    return QDialog::eventFilter(obj, e);
}

} // namespace zev
