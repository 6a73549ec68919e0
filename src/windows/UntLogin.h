#pragma once
// TFrmLogin: the login dialog. The user picks a server profile and a company and
// types the password; success tells the caller which profile, company and mode
// to use.

#include "RegrasAcesso.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

namespace zev {

// What the login settled.
struct ResultadoLogin {
    bool ok = false;          // accepted
    int servidor = 0;         // profile 0, 1 or 2
    QString empresa;          // the chosen entry, upper-cased and trimmed
    bool modoInterno = false; // the firm's own entry was chosen
};

class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    // `empresa`: the installation's company code, offered as the second entry.
    TFrmLogin(const QString& empresa, const SenhasLogin& senhas, QWidget* parent = nullptr);
    ~TFrmLogin() override;

    const ResultadoLogin& Resultado() const { return resultado_; }

    QLabel* LblServ = nullptr;
    QLabel* LblEmp = nullptr;
    QLabel* LblSenha = nullptr;
    QComboBox* ComboServ = nullptr;
    QComboBox* ComboEmp = nullptr; // its change guard is the "Tag" property
    QLineEdit* EdtSenha = nullptr;
    QPushButton* BtnLogin = nullptr;
    QPushButton* BtnSair = nullptr;

    void FormCreate();
    void FormShow();
    void ComboServChange();
    void ComboEmpChange();
    // Typed characters in the two lists; true when the key was used.
    bool ComboServKeyPress(QComboBox* lista, int key);
    // Enter in the password field; true when the key was used.
    bool EdtSenhaKeyPress(int key);
    // Every key of the dialog (key preview); true when it was consumed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void BtnLoginClick();
    void BtnSairClick();

    // Wrong passwords since the dialog was shown.
    static int Tentativas;

protected:
    void showEvent(QShowEvent* e) override;
    // A close request (Alt+F4 as the window system sends it) is refused: SAIR
    // and Esc are the ways out.
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void MontaTela();
    void LigaEventos();
    void FiltraTeclas(QObject* obj);

    QString empresa_;
    SenhasLogin senhas_;
    ResultadoLogin resultado_;
};

// Set by the start-up while the dialog exists.
extern QPointer<TFrmLogin> FrmLogin;

} // namespace zev
