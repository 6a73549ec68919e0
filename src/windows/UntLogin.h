#pragma once
// TFrmLogin: the login dialog. The user picks a server profile and a company and
// types the password; success tells the main window which profile, company and
// mode to use.

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

namespace zev {

class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* parent = nullptr);
    ~TFrmLogin() override;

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
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void MontaTela();
    void LigaEventos();
    void FiltraTeclas(QObject* obj);
};

// Set by the start-up while the dialog exists.
extern QPointer<TFrmLogin> FrmLogin;

} // namespace zev
