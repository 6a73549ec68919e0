#include "Unitfunc.h"

#include "Caixas.h"
#include "Plataforma.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QScreen>
#include <QTranslator>
#include <QWindow>

#include <memory>

namespace zev {

namespace {

// The program has one main window; dialogs centre on it once it is on screen.
QWidget* JanelaPrincipalVisivel(const QWidget* excluida) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != excluida && w->isVisible() && qobject_cast<QMainWindow*>(w))
            return w;
    }
    return nullptr;
}

QRect AreaDaTela(const QWidget* janela) {
    QScreen* tela = janela->screen();
    if (!tela)
        tela = QGuiApplication::primaryScreen();
    return tela ? tela->availableGeometry() : QRect();
}

// Qt's Portuguese texts, and the few that Qt 6 moved to a context of their own
// that its translations do not hold yet: the type column of the file dialog
// ("Folder", "%1 File") is found under the file dialog's own context.
class TradutorQt : public QTranslator {
public:
    QString translate(const char* contexto, const char* texto, const char* desambiguacao,
                      int n) const override {
        QString traduzido = QTranslator::translate(contexto, texto, desambiguacao, n);
        if (traduzido.isEmpty() && qstrcmp(contexto, "QAbstractFileIconProvider") == 0)
            traduzido = QTranslator::translate("QFileDialog", texto, desambiguacao, n);
        return traduzido;
    }
};

class FiltroAltF4 : public QObject {
public:
    explicit FiltroAltF4(QWidget* janela) : QObject(janela), janela_(janela) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
            return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || w->window() != janela_)
            return false;
        auto* tecla = static_cast<QKeyEvent*>(e);
        const auto mods = tecla->modifiers() & ~Qt::KeypadModifier;
        if (tecla->key() == Qt::Key_F4 && mods == Qt::AltModifier) {
            e->accept();
            return true;
        }
        return false;
    }

private:
    QWidget* janela_;
};

} // namespace

void MsgErro(const QString& texto) {
    Caixas::Mensagem(nullptr, QStringLiteral("ZEV SISTEMAS"), texto, IconeCaixa::Erro,
                     BotoesCaixa::Ok);
}

void ErroPadrao(const QString& texto) {
    Caixas::Mensagem(nullptr, QStringLiteral("ZEV SISTEMAS - FTP"), texto, IconeCaixa::Erro,
                     BotoesCaixa::Ok);
}

void AjustaTela(QWidget* janela) {
    if (!janela)
        return;
    try {
        const QRect externo = janela->frameGeometry();
        const bool novaAltura = externo.height() > 700;
        const bool novaLargura = externo.width() > 1000;
        if (novaAltura || novaLargura) {
            // Cut by the frame so that the outer size is the one chosen.
            const int bordaV = externo.height() - janela->height();
            const int bordaH = externo.width() - janela->width();
            const int altura = novaAltura ? 726 - bordaV : janela->height();
            const int largura = novaLargura ? 1025 - bordaH : janela->width();
            janela->setFixedSize(largura, altura);
            if (!janela->isVisible())
                janela->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
        }
        QRect referencia;
        if (QWidget* principal = JanelaPrincipalVisivel(janela))
            referencia = principal->frameGeometry();
        else
            referencia = AreaDaTela(janela);
        if (referencia.isValid()) {
            const QSize tamanho = janela->frameGeometry().size();
            QPoint canto = referencia.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2);
            // Keep the frame's offset: move() places the frame's top-left corner.
            janela->move(canto);
        }
    } catch (...) {
        // The window is then shown as it was built.
    }
}

QString PastaDesktop(const Plataforma& plataforma) {
    try {
        return QString::fromStdString(plataforma.PastaDesktop());
    } catch (...) {
        return {};
    }
}

void DesabilitaFechar(QWidget* janela) {
    if (!janela)
        return;
    Qt::WindowFlags flags = janela->windowFlags();
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    flags &= ~Qt::WindowCloseButtonHint;
    if (!janela->isVisible()) {
        janela->setWindowFlags(flags);
        return;
    }
    // setWindowFlags would hide a visible window and end a modal dialog's loop;
    // change the native window in place instead.
    janela->overrideWindowFlags(flags);
    if (QWindow* nativa = janela->windowHandle())
        nativa->setFlags(flags);
}

void EngoleAltF4(QWidget* janela) {
    if (!janela || !qApp)
        return;
    // On the application, so the key is seen before whichever control has the
    // focus; the filter goes away with the window.
    qApp->installEventFilter(new FiltroAltF4(janela));
}

void CarregaTraducoes(QApplication& app) {
    // Without the file the boxes still read Sim / Não / OK / Cancelar: the box
    // service sets those texts itself.
    auto tradutor = std::make_unique<TradutorQt>();
    if (tradutor->load(QStringLiteral("qtbase_pt_BR"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        tradutor->setParent(&app);
        QApplication::installTranslator(tradutor.release());
    }
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

} // namespace zev
