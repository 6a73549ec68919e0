#pragma once
// Driving modal dialogs from a test: the test schedules what to do with the next
// dialog of a given type, then runs the code that opens it. The schedule polls
// QApplication::activeModalWidget() from the dialog's own event loop.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace zev::test {

struct Agenda {
    bool executada = false; // the action ran on a dialog
    bool esgotada = false;  // no such dialog appeared in time
};

// Runs `acao` once on the next modal widget accepted by `aceita`, polled every
// 10 ms for at most `limiteMs`.
std::shared_ptr<Agenda> QuandoModal(std::function<bool(QWidget*)> aceita,
                                    std::function<void(QWidget*)> acao, int limiteMs = 5000);

// Runs `acao` on the next modal dialog of type T.
template <class T>
std::shared_ptr<Agenda> QuandoAparecer(std::function<void(T*)> acao, int limiteMs = 5000) {
    return QuandoModal([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                       [acao](QWidget* w) { acao(qobject_cast<T*>(w)); }, limiteMs);
}

// Login dialog: chooses the server entry and the company entry as a user would
// (a negative index leaves the list as the dialog shows it), types `senha` into
// the password field and clicks CONECTAR-SE once.
std::shared_ptr<Agenda> AgendaLogin(int servidor, int empresa, const QString& senha);
// Login dialog: clicks SAIR.
std::shared_ptr<Agenda> AgendaLoginSair();

// Company-name dialog: types `nome` and clicks OK (an empty name: clicks SAIR).
std::shared_ptr<Agenda> AgendaEmpresa(const QString& nome);

// Types `texto` into `alvo` key by key, as QTest::keyClicks does, also for
// characters outside ASCII (accented letters).
void Digita(QWidget* alvo, const QString& texto);

// Stops every pending schedule (called after each test by main).
void CancelaAgendas();

// Rejects a modal dialog that stays open for 2 minutes with no schedule acting on it,
// and fails the running test, so that a forgotten dialog never hangs the run.
void InstalaGuarda();

} // namespace zev::test
