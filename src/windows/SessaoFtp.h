#pragma once
// The main window's one FTP session: the client, the worker that runs its
// blocking calls while the window keeps processing its messages, the routing
// tag of the work events, and what the last call left of the connection.

#include "FtpTypes.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zev {

namespace ftp {
class FtpClient;
}
class ExecutorFtp;

// The window closed (or went) while a handler waited on a call or a box: the
// handler ends where it stands. Deliberately not a std::exception, so that no
// handler takes it for a failure of its own; the window's event wiring ends it.
struct JanelaFechada {};

// A call asked for while another one holds the connection: nothing was sent,
// and the command that asked gives way to the call under way.
struct SessaoOcupada {};

class SessaoFtp : public QObject {
    Q_OBJECT
public:
    explicit SessaoFtp(QObject* parent = nullptr);
    ~SessaoFtp() override;

    // The client's settings. Only between calls: during one the worker owns
    // the client.
    ftp::ClientSettings& Ajustes();

    // Runs `chamada` on the worker and returns when it is done, the window's
    // messages flowing meanwhile. Throws SessaoOcupada (without running it)
    // while another call runs, JanelaFechada when the session was closed or
    // destroyed during the wait, and otherwise what the call threw.
    void Executa(const std::function<void(ftp::FtpClient&)>& chamada);

    bool Ocupada() const;

    // Whether the client still held its connection when the last call ended:
    // after a failure, false means nothing more can be asked of it.
    bool Conectada() const { return conectada_; }

    // Aborts the call under way from any thread (as the engine's Cancel).
    void Cancela();

    // The window is closing: the call under way (if any) is cancelled and
    // given up to `limiteMs` to hand the client back, and the handler waiting
    // on it gets JanelaFechada. Calls started afterwards run normally (the
    // goodbye of the close).
    void Fecha(int limiteMs);

    // Routing tag of the work events: 1 the upload window, 2 the download
    // window, any other value none. 0 at rest.
    int Tag = 0;

signals:
    // Bytes moved by the running transfer, on the window's thread.
    void trabalho(int modo, qint64 contagem);

private:
    std::unique_ptr<ftp::FtpClient> cliente_;
    std::unique_ptr<ExecutorFtp> executor_; // after the client: goes first
    bool conectada_ = false;
    int fechamentos_ = 0;
};

} // namespace zev
