#include "SessaoFtp.h"

#include "ExecutorFtp.h"
#include "FtpClient.h"

#include <QPointer>

#include <algorithm>

namespace zev {

SessaoFtp::SessaoFtp(QObject* parent)
    : QObject(parent), cliente_(std::make_unique<ftp::FtpClient>()),
      executor_(std::make_unique<ExecutorFtp>(*cliente_)) {
    // Passed on from the worker thread as it comes: the window's own
    // connection carries the counts over to its thread.
    connect(executor_.get(), &ExecutorFtp::trabalho, this, &SessaoFtp::trabalho,
            Qt::DirectConnection);
}

SessaoFtp::~SessaoFtp() {
    // The worker lets go of the client before the client goes.
    executor_->Encerra();
}

ftp::ClientSettings& SessaoFtp::Ajustes() {
    return cliente_->Settings();
}

bool SessaoFtp::Ocupada() const {
    return executor_->Ocupado();
}

void SessaoFtp::Executa(const std::function<void(ftp::FtpClient&)>& chamada) {
    if (Ocupada())
        throw SessaoOcupada{};
    QPointer<SessaoFtp> eu(this);
    const int fechamentos = fechamentos_;
    // Read by the worker itself once the call is over: the window's thread
    // never asks the client while the worker uses it.
    bool conectadaDepois = false;
    auto comEstado = [&chamada, &conectadaDepois](ftp::FtpClient& c) {
        try {
            chamada(c);
        } catch (...) {
            conectadaDepois = c.Connected();
            throw;
        }
        conectadaDepois = c.Connected();
    };
    auto fechouNaEspera = [&eu, fechamentos] { return !eu || eu->fechamentos_ != fechamentos; };
    try {
        executor_->Executa(comEstado);
    } catch (...) {
        if (fechouNaEspera())
            throw JanelaFechada{};
        conectada_ = conectadaDepois;
        throw;
    }
    if (fechouNaEspera())
        throw JanelaFechada{};
    conectada_ = conectadaDepois;
}

void SessaoFtp::Cancela() {
    cliente_->Cancel();
}

void SessaoFtp::Fecha(int limiteMs) {
    // A new connection starts by clearing any cancel left from the session
    // before, so a cancel that reaches it before it begins is lost: the cancel
    // is repeated until the call ends or the time is up.
    constexpr int kRepeteMs = 50;
    for (int esperado = 0; Ocupada() && esperado < limiteMs; esperado += kRepeteMs) {
        executor_->Cancela();
        if (executor_->Espera(std::min(kRepeteMs, limiteMs - esperado)))
            break;
    }
    ++fechamentos_;
}

} // namespace zev
