#pragma once
// Runs blocking FTP calls off the UI thread while the caller waits in a local
// event loop, so the window repaints and takes input during the call.

#include <QObject>

#include <functional>
#include <memory>

namespace zev::ftp {
class FtpClient;
}

namespace zev {

class ExecutorFtp : public QObject {
    Q_OBJECT
public:
    explicit ExecutorFtp(ftp::FtpClient& cliente, QObject* parent = nullptr);
    ~ExecutorFtp() override;

    // Runs `chamada` on the worker thread and returns when it is done; an
    // exception thrown by it is thrown again here, on the UI thread. The work
    // events of the client arrive as `trabalho` signals on the UI thread
    // meanwhile. A call made while another is under way throws
    // ftp::FtpError(Kind::Cancelled) without running; SessaoFtp asks first.
    // The executor may be destroyed while a caller waits here: the caller
    // then gets a Cancelled error.
    void Executa(const std::function<void(ftp::FtpClient&)>& chamada);

    bool Ocupado() const;

    // Cancels the call under way (if any) and makes later calls fail until the
    // client connects again. Used when the window closes.
    void Cancela();

    // Waits, without processing events, until the call under way has finished
    // or `milissegundos` have passed. True when no call runs any more.
    bool Espera(int milissegundos);

    // Cancels and joins the worker, detaches from the client and refuses every
    // later call. The owner calls it before the client is destroyed.
    void Encerra();

signals:
    void trabalho(int modo, qint64 contagem);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zev
