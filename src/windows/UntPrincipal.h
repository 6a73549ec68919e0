#pragma once
// TFrmPrincipal: the main window. Its behaviour is split by concern across
// UntPrincipal*.cpp files; this header is shared by all of them.

#include "Configuracao.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QComboBox;
class QFrame;
class QAction;
class QPushButton;

namespace zev {
class Plataforma;
class ExecutorFtp;
class BotaoComando;
class ListaDiretorios;
class ListaArquivos;
class RotuloClicavel;
class TFrmAtualiza;
class TFrmBaixar;
namespace ftp {
class FtpClient;
}

// What the window needs from outside; tests pass fakes.
struct AmbientePrincipal {
    Plataforma* plataforma = nullptr;     // not owned
    const Configuracao* config = nullptr; // not owned
};

class TFrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // Creation runs the start-up sequence (FormCreate). When it ends the run,
    // Encerrado() is true and the window must not be shown.
    explicit TFrmPrincipal(const AmbientePrincipal& ambiente, QWidget* parent = nullptr);
    ~TFrmPrincipal() override;

    bool Encerrado() const { return FEncerrado; }

    // --- state of the run ----------------------------------------------------
    QString FUnidade;
    QString FMaquina;
    QString FEmpresa;
    QString FRaizEmpresa;
    int FServidor = 0;
    bool FLoginOk = false;
    bool FAtivado = false;
    bool FModoInterno = false;
    // The profile's account lives in the company folder (PastaEmpresa=/): the
    // connection enters no folder, and the company root is where it starts.
    bool FEmpresaNaPastaInicial = false;
    QString DirAtual;      // remote directory label, as LblFtp while connected
    int LetraAnterior = 0; // drive selector entry when it last got the focus

    // --- controls ------------------------------------------------------------
    QGroupBox* GroupBox1 = nullptr;
    QListWidget* FtpDiretorio = nullptr;
    QListWidget* FtpArquivos = nullptr;
    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboLetra = nullptr; // its change guard is the "Tag" property
    ListaDiretorios* Diretorios = nullptr;
    ListaArquivos* Arquivos = nullptr;
    QFrame* Panel1 = nullptr;
    RotuloClicavel* Label1 = nullptr;
    QLabel* LblFtp = nullptr;
    QFrame* PnlAguarde = nullptr;
    QLabel* LblAguarde = nullptr;
    QLabel* LblServidor = nullptr;
    QFrame* PnlArquivo = nullptr;
    QLabel* DirArquivo = nullptr;
    QLabel* EdtNome = nullptr;
    QLabel* EdtData = nullptr;
    QLabel* EdtHora = nullptr;
    QLabel* EdtTamanho = nullptr;
    QPushButton* BtnOkTamanho = nullptr; // its "Tag" property: 0 remote list, 1 local list
    BotaoComando* BtnConectar = nullptr;
    BotaoComando* BtnDesconectar = nullptr;
    BotaoComando* BtnRenomear = nullptr;
    BotaoComando* BtnTamanho = nullptr;
    BotaoComando* BtnCriaDir = nullptr;
    BotaoComando* BtnApagaDir = nullptr;
    BotaoComando* BtnEnviar = nullptr;
    BotaoComando* BtnExcluir = nullptr;
    BotaoComando* BtnBaixar = nullptr;
    BotaoComando* BtnSair = nullptr;
    QAction* Esc = nullptr;

    // The one FTP client, and the runner that keeps the window alive during calls.
    std::unique_ptr<ftp::FtpClient> ftp;
    ExecutorFtp* executor = nullptr;

    // Open transfer windows, for the work event routing.
    QPointer<TFrmAtualiza> FrmAtualiza;
    QPointer<TFrmBaixar> FrmBaixar;

    // --- overlay and buttons (window) -----------------------------------------
    void LigaAguarde(const QString& texto);
    void DesligaAguarde();
    void Botoes(bool conectado);
    void Label1DblClick();
    void BtnSairClick();
    void EscExecute();

    // --- start-up -------------------------------------------------------------
    void FormCreate();
    void FormActivate();
    void Termina(); // ends the run before the window is shown, or on a fatal error

    // --- connection and remote listing -----------------------------------------
    void BtnConectarClick();
    void BtnDesconectarClick();
    void PegaDiretorio();
    void PegaArquivos();
    void FtpDiretorioDblClick();
    void Panel1DblClick();
    // Runs an FTP call through the executor (see ExecutorFtp::Executa).
    void Ftp(const std::function<void(ftp::FtpClient&)>& chamada);
    // After a failed refresh or command: shows the error (MsgErro), lifts the
    // overlay and, when the connection is gone, returns to the disconnected
    // look so the user can connect again. Commands call it from their catch.
    void TrataFalha(const std::exception& erro);
    // PegaArquivos, with TrataFalha when it fails. True when the refresh worked.
    bool AtualizaComRecuperacao();

    // --- local pane -------------------------------------------------------------
    void IniciaPainelLocal(); // start-folder rule
    void ComboLetraEnter();
    void ComboLetraChange();
    void DiretoriosChange();
    int VoltaLetra(const QString& raiz) const;
    // The selector's change guard: its "Tag" property, 1 = the change handling
    // does nothing (raised around the program's own changes).
    void GuardaLetra(bool levantada);

    // --- remote commands and information panel ------------------------------------
    void BtnExcluirClick();
    void BtnRenomearClick();
    void BtnCriaDirClick();
    void BtnApagaDirClick();
    void BtnTamanhoClick();
    void BtnOkTamanhoClick();
    void PnlArquivoExit();
    void BtnOkTamanhoEnter();
    void BtnOkTamanhoExit();

    // --- transfers -------------------------------------------------------------
    void BtnEnviarClick();
    void BtnBaixarClick();
    void ftpWork(int modo, qint64 contagem);

    const AmbientePrincipal& Ambiente() const { return ambiente_; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override; // FormClose
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void MontaTela();   // builds the controls (UntPrincipal.cpp)
    void LigaEventos(); // connects the controls to the handlers
    void FormClose();
    void EmpresaNaoEncontrada(); // the company folder is missing: the run ends
    void PreencheUnidades();     // the selector's entries for this system

    AmbientePrincipal ambiente_;
    bool FEncerrado = false;
};

// The application-wide reference to the main window, set before its start-up runs.
extern TFrmPrincipal* FrmPrincipal;

} // namespace zev
