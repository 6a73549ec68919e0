#pragma once
// TFrmPrincipal: the main window. Its behaviour is split by concern across
// UntPrincipal*.cpp files; this header is shared by all of them.

#include "Configuracao.h"
#include "PedidoTransferencia.h"

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QListWidget;
class QComboBox;
class QFrame;
class QAction;
class QPushButton;

namespace zev {
class Plataforma;
class SessaoFtp;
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
    // Wrong answers to the full-rights switch's password box in this run: at
    // the third the switch stays shut until the program ends, as the login
    // ends the program at its third.
    int TentativasInterna = 0;
    // The pause that every wrong answer costs; the window's own wait, which
    // keeps it painting. Tests put in one that only takes note.
    std::function<void(std::chrono::milliseconds)> EsperaSenhaErrada;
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

    // The one FTP session: the client, its worker, the routing tag of the work
    // events and whether the connection is still there.
    SessaoFtp* sessao = nullptr;

    // Open transfer windows, for the work event routing.
    QPointer<TFrmAtualiza> FrmAtualiza;
    QPointer<TFrmBaixar> FrmBaixar;

    // --- overlay and buttons (window) -----------------------------------------
    void LigaAguarde(const QString& texto);
    void DesligaAguarde();
    void Botoes(bool conectado);
    void Label1DblClick();
    // The firm's internal password, typed in the full-rights switch's box.
    bool SenhaInternaConfere(const QString& digitada) const;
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
    // Runs an FTP call on the session (see SessaoFtp::Executa); raises
    // JanelaFechada when the window closed before or during the call.
    void Ftp(const std::function<void(ftp::FtpClient&)>& chamada);
    // After a failed refresh or command: shows the error, lifts the overlay
    // and, when the connection is gone, returns to the disconnected look so the
    // user can connect again. Commands call it from their catch.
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

    // --- waiting ---------------------------------------------------------------
    // Every handler of the window runs through here: a handler whose window
    // closed while it waited (JanelaFechada) ends silently, and one that found
    // the connection held by another call (SessaoOcupada) gives way to it.
    void Protege(const std::function<void()>& tratador);
    // The window's boxes and message processing. Each raises JanelaFechada when
    // the window closed before or while it waited, so no box outlives it.
    void Erro(const QString& texto);          // MsgErro
    void ErroFtp(const std::exception& erro); // the default error report, in Portuguese
    bool Pergunta(const QString& titulo, const QString& texto, bool padraoNao);
    QString Entrada(const QString& titulo, const QString& rotulo);
    std::optional<QString> Senha(const QString& titulo, const QString& rotulo);
    std::optional<QString> SalvarArquivo(const QString& nomeInicial, const QString& pasta = {});
    std::optional<QString> EscolherPasta(const QString& titulo, const QString& pasta);
    void Informa(const QString& titulo, const QString& texto);
    void ProcessaMensagens();
    // Raises JanelaFechada when the window `eu` went or was closed.
    static void Segue(const QPointer<TFrmPrincipal>& eu);

    // The window's outer size, frame included, and its place centred on `area`
    // by its frame, for the given frame widths.
    static QRect GeometriaInicial(const QMargins& moldura, const QRect& area);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override; // FormClose
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void MontaTela();   // builds the controls (UntPrincipal.cpp)
    void LigaEventos(); // connects the controls to the handlers
    void FormClose();
    // Enters the company folder; false when the server refuses it for good.
    bool EntraNaEmpresa();
    void EmpresaNaoEncontrada(); // the company folder is missing: the run ends
    void PreencheUnidades();     // the selector's entries for this system
    // UPLOAD of several selected local files: checked and confirmed at once.
    void EnviaVarios();
    // The upload window for `pedido`, then the listing refreshed once.
    void EnviaPedido(PedidoEnvio pedido);
    // DOWNLOAD of several selected remote files into one folder.
    void BaixaVarios();

    AmbientePrincipal ambiente_;
    bool FEncerrado = false;
    bool fechada_ = false;     // closed since it was last shown
    bool posicionada_ = false; // outer size and place set on the first show
};

// The application-wide reference to the main window, set before its start-up runs.
extern TFrmPrincipal* FrmPrincipal;

} // namespace zev
