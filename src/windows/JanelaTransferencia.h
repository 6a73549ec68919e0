#pragma once
// What the upload and the download windows share: one layout, the progress
// state and its refresh, the way out of a running transfer (SAIR, Esc or a
// close request asks whether to cancel it), the one guard for a window closed
// during a wait, and the result handed back to the launcher. Each window adds
// its texts, its activation and its transfer.

#include "Caixas.h"
#include "PedidoTransferencia.h"
#include "Progresso.h"

#include <QDialog>
#include <QPointer>
#include <QRegion>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zev {

class Plataforma;
class SessaoFtp;
namespace ftp {
class FtpClient;
}

// What a transfer window uses of the program; the launcher passes the main
// window's own.
struct ServicosTransferencia {
    SessaoFtp* sessao = nullptr;            // runs the FTP calls; its Tag routes the work events
    const Plataforma* plataforma = nullptr; // local file stamps, files in use, renames
    QString registroFragmentos;             // the fragments' record file; empty: none kept
    // The waits before each attempt to connect again, in percent of the usual ones.
    int esperaReconexaoPorcento = 100;
    // Sessions a batch may use at once (ConexoesSimultaneas).
    int conexoesSimultaneas = 1;
};

// The texts by which the two windows differ.
struct TextosTransferencia {
    QString legenda;       // window caption at rest
    QString tituloArquivo; // title strip of the file panel
    QString tituloTransf;  // title strip of the transfer panel
    QString botao;         // caption of BtnAtualizar
};

class JanelaTransferencia : public QDialog {
    Q_OBJECT
public:
    ~JanelaTransferencia() override;

    // --- controls (object names are these names) -----------------------------
    QFrame* Panel6 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* xLblMensagem = nullptr;
    QLabel* Label5 = nullptr;
    QFrame* Panel7 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Panel5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* EdtNome = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* EdtData = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* EdtHora = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* EdtTamanho = nullptr;
    QFrame* PnlTransf = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* EdtTotal = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* EdtTransf = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* EdtTempo = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* EdtTaxa = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* LblMensagem = nullptr;
    QProgressBar* Progresso = nullptr;
    QLabel* PnlPorcento = nullptr;
    QPushButton* BtnAtualizar = nullptr;
    QPushButton* BtnSair = nullptr;

    // --- a batch's own band, shown only for several files ------------------------
    QFrame* PnlLote = nullptr;
    QLabel* LblLote = nullptr;             // "ARQUIVO 3 DE 12"
    QProgressBar* ProgressoLote = nullptr; // the bytes of the whole batch

    // Bytes moved so far in this window's transfer.
    qint64 FTransferido = 0;

    // Recomputes and shows every progress figure, then lets the window paint.
    void AtualizaProcesso();
    // A work event for this window: the running count, then a refresh.
    virtual void RecebeTrabalho(qint64 contagem);

    // The attempt to connect again under way after a lost connection (1 to 5),
    // 0 while none is.
    int TentativaReconexao() const { return tentativaReconexao_; }

    // The start of a transfer (raises JanelaFechada when the window went during
    // its refresh): the transfer button off (SAIR stays on, as the
    // way to cancel), bar in the message band and reset, total shown, start
    // instant taken.
    void IniciaTransferencia();

    virtual void FormActivate() = 0;
    virtual void BtnAtualizarClick() = 0;
    // Closes the window; while a transfer runs, asks whether to cancel it.
    void BtnSairClick();

    // True from the start of the transfer until its outcome is settled.
    bool Transferindo() const { return transferindo_; }
    // The user chose to cancel the transfer under way.
    bool Cancelado() const { return cancelado_; }

    // The activation on being shown has run (whatever it found).
    bool Ativada() const { return ativacaoFeita_; }

    // The transfer button acts only once the activation has finished (a key
    // pressed while it waits for the server is ignored), and only once: a
    // window transfers at most one time.
    bool PodeTransferir() const;

    // Sample instant of the latest refresh, start instant and average rate.
    const EstadoProgresso& Estado() const { return estado_; }

    // What came of the window, for the launcher once it has closed.
    const ResultadoTransferencia& Resultado() const { return resultado_; }

protected:
    JanelaTransferencia(QWidget* dono, const ServicosTransferencia& servicos,
                        const TextosTransferencia& textos);

    // Bytes to transfer, as this window holds them.
    virtual qint64 BytesATransferir() const = 0;
    // Whether that count is the file's size; a download of a file whose size the
    // server never gave shows no total rather than 0.
    virtual bool TotalConhecido() const { return true; }

    // --- waiting ----------------------------------------------------------------
    // Every wait of a handler goes through these. Each raises JanelaFechada when
    // the window went (or the main window closed its session) during the wait,
    // and Protege, the one guard, ends the handler there: after a wait a
    // handler may assume its window is still there.
    //
    // Runs an FTP call on the session; throws what the call threw. A call asked
    // for once the user cancelled, or one that ended while the user was being
    // asked and answered Yes, fails as cancelled.
    void Ftp(const std::function<void(ftp::FtpClient&)>& chamada);
    void ProcessaMensagens();
    void Atualiza(); // AtualizaProcesso, from a handler
    RespostaCaixa Mensagem(const QString& titulo, const QString& texto, IconeCaixa icone,
                           BotoesCaixa botoes);
    void DefineTag(int tag);

    // Runs `passo`, the FTP calls of the transfer, on the session. When the
    // connection is lost (not a cancel, a refusal of the server or a local
    // fault), waits with the status line on, connects again, returns to
    // `pasta` and runs `passo` once more with `retomada` set, up to 5 times in
    // a row; the count starts again once data moved. Throws what the last try
    // threw, or a cancel when the user cancelled during a wait.
    void TransfereReconectando(const std::string& pasta,
                               const std::function<void(ftp::FtpClient&, bool retomada)>& passo);
    // Called on the FTP worker by a transfer that (re)starts: the work events'
    // count that follows begins at byte `posicao` of the file.
    void ContagemComecaEm(qint64 posicao);
    // The wait before an attempt, the status line on; raises a cancel when
    // the user cancelled meanwhile.
    void EsperaReconexao(int tentativa, int milissegundos);
    // The status line gives the band back to the bar.
    void FimDaReconexao();
    // The status line of attempt `tentativa` to connect again in the band.
    void MostraReconexao(int tentativa);
    // Ends every FTP call of the transfer under way: the session's, and those a
    // window runs on sessions of its own. Thread-safe, as the engine's Cancel.
    virtual void CancelaChamadas();

    // The end, whatever the outcome: the result noted, SAIR back and focused,
    // the transfer button stays off so a window transfers at most once.
    void TerminaTransferencia(Desfecho desfecho, const QString& motivo = {});
    // The end of a cancelled transfer: the window says so, without a box.
    void TerminaCancelada();
    // The next file of a batch starts: its figures from zero, its total shown.
    // Runs inside the wait of the transfer call: raises nothing.
    void RecomecaArquivo();
    // The bar, the total and the clock of the figures back at the start.
    void ZeraContagem();
    // A batch of `arquivos` files: the band with "ARQUIVO 1 DE N" and the bar
    // of the whole batch goes under the message band, the bottom row below it.
    void MontaLote(std::size_t arquivos);
    // A transfer that goes on from where an earlier run left it: from here
    // the rate counts only the bytes that move, not those already there.
    void ContaSoOQueSeMove();
    // Figures a window shows besides those of the file under way, refreshed
    // with them; gives the part of the window that changed. The batch's bar:
    // the bytes of the files ended, and of the file under way.
    virtual QRegion AtualizaFigurasExtras();
    ResultadoTransferencia& ResultadoEmCurso() { return resultado_; }

    // The batch's progress: the bytes of the files ended, and of all.
    qint64 feitoLote_ = 0;
    qint64 totalLote_ = 0;
    bool arquivoEmCurso_ = false;

    const ServicosTransferencia& Servicos() const { return servicos_; }

    void showEvent(QShowEvent* e) override;
    // A close request (the title bar, Alt+F4 as the window system sends it)
    // asks whether to cancel a running transfer and is refused otherwise:
    // SAIR, or Esc, closes the window.
    void closeEvent(QCloseEvent* e) override;

    // Runs a handler of the window: the one place that catches JanelaFechada.
    void Protege(const std::function<void()>& tratador);
    // A transfer under way was cut off by the window or the program closing;
    // raises nothing.
    virtual void TransferenciaCortada() {}

public:
    // Esc and every other way of cancelling the dialog press SAIR, and only
    // while SAIR is enabled.
    void reject() override;

private:
    void MontaTela(const TextosTransferencia& textos);
    // "Deseja cancelar a transferência?"; Yes cancels the call under way.
    void PedeCancelamento();
    // Raises JanelaFechada when the window `eu` went.
    static void Segue(const QPointer<JanelaTransferencia>& eu);

    ServicosTransferencia servicos_;
    EstadoProgresso estado_;
    ResultadoTransferencia resultado_;
    bool transferindo_ = false;
    bool cancelado_ = false;
    bool perguntando_ = false;
    bool ativada_ = false;
    bool saiu_ = false; // SAIR closed the window, perhaps before the activation began
    bool ativacaoFeita_ = false;
    bool iniciada_ = false;
    // What the work events add to: a transfer that went on after a lost
    // connection counts from where it went on (set on the worker).
    std::atomic<qint64> baseContagem_{0};
    qint64 piso_ = 0;        // the bytes shown when the connection was lost
    qint64 alcance_ = 0;     // the most ever shown when a connection was lost
    qint64 movidoAntes_ = 0; // bytes moved by the tries before this one
    qint64 ultimaContagem_ = 0;
    bool moveuNaTentativa_ = false;
    int tentativaReconexao_ = 0;
};

} // namespace zev
