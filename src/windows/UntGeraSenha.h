#pragma once
// TFrmGeraSenha: the window of the password tool (ftpzev-senha). The firm types
// its own login password twice and gets the SenhaInterna line for the settings
// file, shown selected, with a button that copies it. The password itself is
// never shown nor kept.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zev {

class TFrmGeraSenha : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGeraSenha(QWidget* parent = nullptr);
    ~TFrmGeraSenha() override;

    QLabel* LblSenha = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QLabel* LblConfirma = nullptr;
    QLineEdit* EdtConfirma = nullptr;
    QPushButton* BtnGerar = nullptr;
    QLabel* LblLinha = nullptr;
    QLineEdit* EdtLinha = nullptr; // the line to paste, read-only
    QPushButton* BtnCopiar = nullptr;
    QPushButton* BtnSair = nullptr;

    void BtnGerarClick();
    void BtnCopiarClick();
    // Enter and Esc in the password fields; true when the key was used.
    bool CampoKeyPress(QLineEdit* campo, int key);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void MontaTela();
    // Empties both password fields and puts the cursor in the first.
    void RecomecaSenha();
    // The whole line selected, its start in view, the focus in it.
    void SelecionaLinha();
};

} // namespace zev
