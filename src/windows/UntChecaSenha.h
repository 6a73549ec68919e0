#pragma once
// TFrmChecaSenha: asks the company's name the first time the program runs on an
// installation without a company file. The accepted name becomes the company
// code; the caller reads it from Empresa().

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace zev {

class TFrmChecaSenha : public QDialog {
    Q_OBJECT
public:
    explicit TFrmChecaSenha(QWidget* parent = nullptr);
    ~TFrmChecaSenha() override;

    // The accepted name, upper-cased and trimmed; empty when the user gave up.
    const QString& Empresa() const { return empresa_; }

    QLineEdit* EdtSenha = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // SAIR

    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();
    // Enter and Esc in the name field; true when the key was used.
    bool EdtSenhaKeyPress(int key);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void MontaTela();

    QString empresa_;
};

// Set by the start-up while the dialog exists.
extern QPointer<TFrmChecaSenha> FrmChecaSenha;

} // namespace zev
