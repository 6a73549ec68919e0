#pragma once
// The sessions a batch runs on at once: the main window's own (its client, on
// the thread of the call that runs the batch) and extra ones of the same
// account, each on a thread of its own, each taking the agenda's next file
// until none is left. A server that refuses an extra session leaves the batch
// to those it took. No widgets: the window hears what happens through the
// function it passes, on the sessions' threads.

#include "AgendaLote.h"
#include "FtpTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zev {

namespace ftp {
class FtpClient;
}

class SessoesLote {
public:
    // Sends file `arquivo` on `c`, session number `via` (0: the main one).
    // False when the session can go no further (its line did not come back):
    // it takes no more files. Must not throw.
    using Envio = std::function<bool(ftp::FtpClient& c, std::size_t arquivo, int via)>;
    // The running byte count of the transfer under way on extra session `via`.
    using Trabalho = std::function<void(int via, std::int64_t contagem)>;

    // The extra sessions log in with `ajustes` (the main session's: the same
    // server, account and TLS mode) and go to `pasta`.
    SessoesLote(ftp::ClientSettings ajustes, std::string pasta);
    ~SessoesLote();
    SessoesLote(const SessoesLote&) = delete;
    SessoesLote& operator=(const SessoesLote&) = delete;

    // Runs the batch: `principal` (connected, in the folder) on the calling
    // thread as session 0, and agenda.Sessoes() - 1 extra sessions on threads
    // of their own, which first log in; one that cannot is left out
    // (AgendaLote::SessaoRecusada). Returns once every session has ended; the
    // extra ones are closed. Throws what `envia` threw against its word.
    void Executa(ftp::FtpClient& principal, AgendaLote& agenda, const Envio& envia,
                 const Trabalho& trabalho);

    // From any thread: every session's call under way ends, every wait too,
    // and no session takes another file.
    void Cancela();
    bool Cancelado() const { return cancelado_.load(); }
    // Waits `milissegundos`, less when cancelled meanwhile; false when cancelled.
    bool Espera(int milissegundos);
    // Connects `c` again and returns to the folder, for a session whose line
    // dropped. Throws FtpError; Cancelled once the batch was cancelled.
    void Reconecta(ftp::FtpClient& c);
    // Extra sessions that logged in.
    int ExtrasAbertas() const { return abertas_.load(); }

private:
    void Via(ftp::FtpClient& c, int via, AgendaLote& agenda, const Envio& envia);
    void GuardaErro();

    const ftp::ClientSettings ajustes_;
    const std::string pasta_;
    std::atomic<bool> cancelado_{false};
    std::atomic<int> abertas_{0};
    std::mutex m_;
    std::condition_variable acorda_;
    std::vector<ftp::FtpClient*> clientes_; // guarded by m_: what Cancela reaches
    std::exception_ptr erro_;               // guarded by m_
};

} // namespace zev
