/*
 * Answers modal dialogs from inside their own event loop. QuandoModal starts a timer that looks
 * for an accepted modal widget, acts on it once and records the outcome in a shared Agenda; the
 * login and company helpers build on it. Schedule first and open the dialog afterwards, because
 * the opening code blocks until the dialog closes. The timers are also listed in Pendentes for
 * CancelaAgendas, while the timer of InstalaGuarda stays outside that list and keeps running.
 */
#include "AjudaDialogo.h"

#include "UntChecaSenha.h"
#include "UntLogin.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace zev::test {

namespace {

// A QPointer turns null when its timer is deleted, so entries of finished schedules can stay in
// the list.
std::vector<QPointer<QTimer>>& Pendentes() {
    static std::vector<QPointer<QTimer>> lista;
    return lista;
}

// Picks an entry of a list as a user does: the selection changes and the
// list reports it as the user's choice.
void EscolheComo(QComboBox* lista, int indice) {
    if (indice < 0 || lista->currentIndex() == indice)
        return;
    // Setting the index from code does not emit activated, so the next line emits it for slots
    // that react to a user's choice.
    lista->setCurrentIndex(indice);
    emit lista->activated(indice);
}

} // namespace

std::shared_ptr<Agenda> QuandoModal(std::function<bool(QWidget*)> aceita,
                                    std::function<void(QWidget*)> acao, int limiteMs) {
    auto agenda = std::make_shared<Agenda>();
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && aceita(modal)) {
            // Stop before acting: the wait below and the action can process events, and a running
            // timer would then act on the dialog a second time. Deletion is deferred because this
            // code runs in the timer's own signal.
            timer->stop();
            timer->deleteLater();
            // Set before the action, so it tells that a dialog was found, not that the action
            // succeeded.
            agenda->executada = true;
            // Keys and focus need the dialog to be the active window: without
            // it the answer below would go astray and the test fail far from
            // the cause, or wait for the guard.
            modal->activateWindow();
            if (!QTest::qWaitForWindowActive(modal, 2000))
                ADD_FAILURE() << "the " << modal->metaObject()->className() << " \""
                              << modal->windowTitle().toStdString()
                              << "\" never became the active window";
            acao(modal);
            return;
        }
        // Reached only when this tick found no accepted dialog, so one that appears right at the
        // limit is still answered.
        if (relogio->elapsed() > limiteMs) {
            timer->stop();
            timer->deleteLater();
            agenda->esgotada = true;
        }
    });
    Pendentes().push_back(timer);
    timer->start();
    return agenda;
}

std::shared_ptr<Agenda> AgendaLogin(int servidor, int empresa, const QString& senha) {
    return QuandoAparecer<TFrmLogin>([=](TFrmLogin* d) {
        EscolheComo(d->ComboServ, servidor);
        EscolheComo(d->ComboEmp, empresa);
        d->EdtSenha->setFocus();
        d->EdtSenha->clear();
        Digita(d->EdtSenha, senha);
        QTest::mouseClick(d->BtnLogin, Qt::LeftButton);
    });
}

std::shared_ptr<Agenda> AgendaLoginSair() {
    return QuandoAparecer<TFrmLogin>(
        [](TFrmLogin* d) { QTest::mouseClick(d->BtnSair, Qt::LeftButton); });
}

std::shared_ptr<Agenda> AgendaEmpresa(const QString& nome) {
    return QuandoAparecer<TFrmChecaSenha>([=](TFrmChecaSenha* d) {
        if (nome.isEmpty()) {
            QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
            return;
        }
        d->EdtSenha->setFocus();
        Digita(d->EdtSenha, nome);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
}

void Digita(QWidget* alvo, const QString& texto) {
    for (const QChar c : texto) {
        // keyClicks handles ASCII only. An 'a' (97) goes through it, while a 'ç' (231) is sent as
        // a press and release that carry the character as text with an unknown key.
        if (c.unicode() < 128) {
            QTest::keyClicks(alvo, QString(c));
            continue;
        }
        QKeyEvent aperta(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(alvo, &aperta);
        QApplication::sendEvent(alvo, &solta);
    }
}

// A cancelled schedule leaves both flags of its Agenda false.
void CancelaAgendas() {
    for (auto& t : Pendentes())
        if (t) {
            t->stop();
            t->deleteLater();
        }
    Pendentes().clear();
}

void InstalaGuarda() {
    auto* guarda = new QTimer(qApp);
    guarda->setInterval(200);
    auto visto = std::make_shared<QPointer<QWidget>>();
    auto desde = std::make_shared<QElapsedTimer>();
    QObject::connect(guarda, &QTimer::timeout, guarda, [=]() {
        QWidget* modal = QApplication::activeModalWidget();
        // Any change of the active modal, also to none, restarts the clock, so a dialog opened on
        // top of another gets its own full time.
        if (modal != visto->data()) {
            *visto = modal;
            desde->start();
            return;
        }
        if (modal && desde->elapsed() > 120000) {
            ADD_FAILURE() << "a modal " << modal->metaObject()->className()
                          << " stayed open with nothing to answer it";
            // Rejecting ends the dialog's exec, so the blocked test goes on. Clearing the
            // remembered widget afterwards gives one that is still open a fresh count instead of a
            // failure on each tick.
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
            *visto = nullptr;
        }
    });
    guarda->start();
}

} // namespace zev::test
