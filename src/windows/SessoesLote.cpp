/*
 * Sends a batch's files over several FTP sessions in parallel. Executa lists the clients under m_
 * for Cancela to reach, starts a thread for each extra session and runs session 0 on the caller's
 * thread. In Via each session draws files from the shared agenda until none is left, it can go no
 * further or the batch is cancelled. The first stray exception is kept, cancels the rest and is
 * rethrown after the joins. The cancel flag is never cleared.
 */
#include "SessoesLote.h"

#include "FtpClient.h"

#include <chrono>
#include <thread>

namespace zev {

SessoesLote::SessoesLote(ftp::ClientSettings ajustes, std::string pasta)
    : ajustes_(std::move(ajustes)), pasta_(std::move(pasta)) {}

SessoesLote::~SessoesLote() = default;

void SessoesLote::Cancela() {
    // The flag first: a session that connects again after this sees it.
    cancelado_.store(true);
    // Executa empties the list under this lock before its clients are destroyed, so the pointers
    // stay valid here. Locking after the store also keeps Espera from missing the wake-up between
    // its test and its sleep.
    std::lock_guard<std::mutex> l(m_);
    for (ftp::FtpClient* c : clientes_)
        c->Cancel();
    acorda_.notify_all();
}

bool SessoesLote::Espera(int milissegundos) {
    std::unique_lock<std::mutex> l(m_);
    acorda_.wait_for(l, std::chrono::milliseconds(milissegundos),
                     [this] { return cancelado_.load(); });
    return !cancelado_.load();
}

void SessoesLote::Reconecta(ftp::FtpClient& c) {
    const auto cancelada = [] {
        return ftp::FtpError(ftp::FtpError::Kind::Cancelled, "cancelled by the user");
    };
    if (Cancelado())
        throw cancelada();
    c.Connect();
    // A cancel that came before the connection began was cleared by it.
    if (Cancelado()) {
        c.Cancel();
        throw cancelada();
    }
    c.ChangeDir(pasta_);
}

void SessoesLote::GuardaErro() {
    std::lock_guard<std::mutex> l(m_);
    if (!erro_)
        erro_ = std::current_exception();
}

void SessoesLote::Via(ftp::FtpClient& c, int via, AgendaLote& agenda, const Envio& envia) {
    while (!Cancelado()) {
        const std::optional<std::size_t> arquivo = agenda.Proximo();
        if (!arquivo)
            return;
        const bool segue = envia(c, *arquivo, via);
        agenda.Termina(*arquivo);
        if (!segue) {
            agenda.SessaoEncerrada();
            return;
        }
    }
}

void SessoesLote::Executa(ftp::FtpClient& principal, AgendaLote& agenda, const Envio& envia,
                          const Trabalho& trabalho) {
    // With 3 sessions, extras is 2: threads 1 and 2 use clientes[0] and clientes[1].
    const int extras = agenda.Sessoes() - 1;
    std::vector<std::unique_ptr<ftp::FtpClient>> clientes;
    {
        std::lock_guard<std::mutex> l(m_);
        clientes_.push_back(&principal);
        for (int v = 1; v <= extras; ++v) {
            auto c = std::make_unique<ftp::FtpClient>();
            c->Settings() = ajustes_;
            c->OnWork = [trabalho, v](ftp::WorkMode, std::int64_t contagem) {
                if (trabalho)
                    trabalho(v, contagem);
            };
            clientes_.push_back(c.get());
            clientes.push_back(std::move(c));
        }
    }
    // A Cancela that ran before the list was filled could not reach this client; the extra ones
    // meet the flag in Reconecta.
    if (Cancelado())
        principal.Cancel();
    std::vector<std::thread> threads;
    for (int v = 1; v <= extras; ++v) {
        ftp::FtpClient& c = *clientes[static_cast<std::size_t>(v - 1)];
        threads.emplace_back([this, &c, v, &agenda, &envia] {
            try {
                try {
                    Reconecta(c);
                } catch (const ftp::FtpError&) {
                    // Refused (421, a limit per address or per user) or not
                    // reached: the batch goes on with the sessions it has.
                    agenda.SessaoRecusada();
                    // Reconecta can also fail in ChangeDir, with the connection already made.
                    c.Disconnect();
                    return;
                }
                abertas_.fetch_add(1);
                Via(c, v, agenda, envia);
                c.Disconnect();
            } catch (...) {
                // An exception leaving a thread's function would terminate the program.
                GuardaErro();
                Cancela();
            }
        });
    }
    try {
        Via(principal, 0, agenda, envia);
    } catch (...) {
        GuardaErro();
        Cancela();
    }
    // The threads hold references to the agenda, envia and the clients, so they end before Executa
    // returns or throws.
    for (std::thread& t : threads)
        t.join();
    {
        std::lock_guard<std::mutex> l(m_);
        clientes_.clear();
        if (erro_)
            std::rethrow_exception(erro_);
    }
}

} // namespace zev
