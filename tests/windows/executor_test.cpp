// The wait of a blocking FTP call on the window's thread. The transfer
// windows process the pending messages from inside their work-event handler,
// which runs during that wait: the wait must still end as soon as the call
// does, even when such a handler took the worker's wake-up.

#include "ExecutorFtp.h"
#include "FtpClient.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zev::test {
namespace {

using namespace std::chrono_literals;

// Counts the queued calls the application object receives (the worker's
// wake-up is one).
class ContaChamadas : public QObject {
public:
    ContaChamadas() { QCoreApplication::instance()->installEventFilter(this); }
    ~ContaChamadas() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Chamadas() const { return chamadas_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override {
        if (alvo == QCoreApplication::instance() && e->type() == QEvent::MetaCall)
            ++chamadas_;
        return false;
    }

private:
    int chamadas_ = 0;
};

// Fails a wait that outlives the call by far: it then wakes the window's
// thread itself, so the test ends with a failure instead of hanging.
class Vigia {
public:
    explicit Vigia(std::chrono::seconds limite)
        : thread_([this, limite] {
              std::unique_lock<std::mutex> l(m_);
              if (!cv_.wait_for(l, limite, [this] { return fim_; })) {
                  travou_ = true;
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
              }
          }) {}
    ~Vigia() {
        {
            std::lock_guard<std::mutex> l(m_);
            fim_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool Travou() const { return travou_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool fim_ = false;
    std::atomic<bool> travou_{false};
    std::thread thread_;
};

// The test program's own timers (the guard against forgotten boxes ticks
// every 200 ms) would wake a stalled wait and hide the stall: they stop while
// an instance lives.
class SemRelogios {
public:
    SemRelogios() {
        for (QTimer* t : QCoreApplication::instance()->findChildren<QTimer*>())
            if (t->isActive()) {
                t->stop();
                parados_.push_back(t);
            }
    }
    ~SemRelogios() {
        for (QTimer* t : parados_)
            t->start();
    }
    SemRelogios(const SemRelogios&) = delete;
    SemRelogios& operator=(const SemRelogios&) = delete;

private:
    std::vector<QTimer*> parados_;
};

TEST(ExecutorFtp, WaitEndsWhenAHandlerProcessedTheWakeUpOfTheCall) {
    ftp::FtpClient cliente;
    ExecutorFtp executor(cliente);
    ContaChamadas chamadas;
    std::atomic<bool> noTratador{false};
    bool acordouNoTratador = false;
    // As the transfer windows' refresh: on a work event, the pending messages
    // are processed. This one first lets the call end and takes its wake-up.
    QObject::connect(&executor, &ExecutorFtp::trabalho, &executor, [&] {
        const int antes = chamadas.Chamadas();
        noTratador = true;
        ASSERT_TRUE(executor.Espera(10000));
        for (int i = 0; i < 5000 && chamadas.Chamadas() == antes; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(1ms);
        }
        acordouNoTratador = chamadas.Chamadas() > antes;
        QCoreApplication::processEvents();
    });
    SemRelogios semRelogios;
    Vigia vigia(10s);
    executor.Executa([&noTratador](ftp::FtpClient& c) {
        c.OnWork(ftp::WorkMode::Write, 1);
        // The call ends only once its work event is being handled.
        for (int i = 0; i < 10000 && !noTratador; ++i)
            std::this_thread::sleep_for(1ms);
    });
    EXPECT_TRUE(acordouNoTratador);
    EXPECT_FALSE(vigia.Travou()) << "the wait went on after the call had ended";
}

} // namespace
} // namespace zev::test
