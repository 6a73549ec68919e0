#include "ExecutorFtp.h"

#include "FtpClient.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace zev {

namespace {
// One call on its own thread. Shared between the waiting caller and the
// executor, so either may outlive the other.
struct Chamada {
    std::thread worker;
    std::exception_ptr erro;
    std::mutex m;
    std::condition_variable cv;
    bool fim = false; // guarded by m

    bool Terminou() {
        std::lock_guard<std::mutex> l(m);
        return fim;
    }
    bool EsperaFim(std::chrono::milliseconds limite) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, limite, [this] { return fim; });
    }
    void Junta() {
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
            worker.join();
    }
};
} // namespace

struct ExecutorFtp::Impl {
    ftp::FtpClient* cliente = nullptr; // null once Encerra has run
    std::shared_ptr<Chamada> atual;
};

ExecutorFtp::ExecutorFtp(ftp::FtpClient& cliente, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>()) {
    impl_->cliente = &cliente;
    // The engine calls this on the worker thread at a bounded rate; the queued
    // connections of `trabalho` carry the counts to the UI thread. Encerra joins
    // the worker before this object goes, so the emit never outlives it.
    cliente.OnWork = [this](ftp::WorkMode modo, std::int64_t contagem) {
        emit trabalho(static_cast<int>(modo), static_cast<qint64>(contagem));
    };
}

ExecutorFtp::~ExecutorFtp() {
    Encerra();
}

bool ExecutorFtp::Ocupado() const {
    return impl_->atual && !impl_->atual->Terminou();
}

void ExecutorFtp::Cancela() {
    if (impl_->cliente && Ocupado())
        impl_->cliente->Cancel();
}

bool ExecutorFtp::Espera(int milissegundos) {
    const std::shared_ptr<Chamada> c = impl_->atual;
    return !c || c->EsperaFim(std::chrono::milliseconds(milissegundos));
}

void ExecutorFtp::Encerra() {
    if (!impl_->cliente)
        return;
    if (Ocupado())
        impl_->cliente->Cancel();
    if (const std::shared_ptr<Chamada> c = impl_->atual) {
        // Cancel ends the call within a fraction of a second; the join cannot
        // be skipped, the worker still uses the client.
        c->Junta();
    }
    impl_->cliente->OnWork = nullptr;
    impl_->cliente = nullptr;
}

void ExecutorFtp::Executa(const std::function<void(ftp::FtpClient&)>& chamada) {
    if (!impl_->cliente)
        throw ftp::FtpError(ftp::FtpError::Kind::Cancelled, "Conexão encerrada.");
    if (Ocupado())
        throw ftp::FtpError(ftp::FtpError::Kind::Cancelled,
                            "Outra operação FTP já está em andamento.");

    auto c = std::make_shared<Chamada>();
    impl_->atual = c;
    ftp::FtpClient* cliente = impl_->cliente;
    c->worker = std::thread([c, cliente, chamada] {
        try {
            chamada(*cliente);
        } catch (...) {
            c->erro = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> l(c->m);
            c->fim = true;
        }
        c->cv.notify_all();
        // Wakes the waiting loop below; the target is the application, which
        // outlives every window.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] {}, Qt::QueuedConnection);
    });

    QPointer<ExecutorFtp> eu(this);
    QEventLoop laco;
    // A handler run during the wait may process the pending messages itself
    // (the transfer windows do on every work event) and so take the worker's
    // wake-up; the wait would then sleep, with the call over, until some
    // unrelated message came (seconds when the user does not move). So a call
    // that has ended wakes this wait again whenever it is about to sleep. A
    // loop opened deeper meanwhile (a box) sleeps as usual.
    const int nivel = QThread::currentThread()->loopLevel();
    if (QAbstractEventDispatcher* despachante = QAbstractEventDispatcher::instance())
        connect(despachante, &QAbstractEventDispatcher::aboutToBlock, &laco,
                [c, nivel, despachante] {
                    if (c->Terminou() && QThread::currentThread()->loopLevel() == nivel)
                        despachante->wakeUp();
                });
    while (!c->Terminou())
        laco.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    c->Junta();
    if (eu && impl_->atual == c)
        impl_->atual.reset();
    if (c->erro)
        std::rethrow_exception(c->erro);
    if (!eu)
        throw ftp::FtpError(ftp::FtpError::Kind::Cancelled, "Conexão encerrada.");
}

} // namespace zev
