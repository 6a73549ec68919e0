/*
 * Shows the program's modal boxes, or in test mode answers them from queues without showing any.
 * Each call in test mode records what it would have shown, then takes the front of the queue for
 * its kind of box; the queues and the record live in one shared state. Mensagem builds its real
 * box in both modes, so that a test's Enter gets the answer of the true default button. The two
 * file dialogs are Qt's own and pass through a proxy that rewrites sizes and dates.
 */
#include "Caixas.h"

#include "CampoSenha.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <deque>
#include <memory>

namespace zev {

namespace {

// Every kind of box has its own queue, so answers need the right order only within one kind. In
// the optional queues a nullopt is a queued Cancel; `entradas` needs none, since Entrada reports
// Cancel as an empty text.
struct EstadoTeste {
    bool ligado = false;
    std::deque<RespostaCaixa> respostas;
    std::deque<QString> entradas;
    std::deque<std::optional<QString>> senhas;
    std::deque<std::optional<QString>> arquivos;
    std::deque<std::optional<QString>> pastas;
    std::vector<CaixaMostrada> mostradas;
};

// Made at the first call and kept until the program ends, so what one test leaves behind reaches
// the next unless Limpa is called. Nothing here locks it.
EstadoTeste& Teste() {
    static EstadoTeste estado;
    return estado;
}

// Without a given owner the box belongs to the active window; when there is none either, this is
// null and the box has no parent.
QWidget* DonoOuAtiva(QWidget* dono) {
    return dono ? dono : QApplication::activeWindow();
}

QMessageBox::Icon IconeQt(IconeCaixa icone) {
    switch (icone) {
    case IconeCaixa::Erro:
        return QMessageBox::Critical;
    case IconeCaixa::Pergunta:
        return QMessageBox::Question;
    case IconeCaixa::Exclamacao:
        return QMessageBox::Warning;
    case IconeCaixa::Informacao:
        return QMessageBox::Information;
    case IconeCaixa::Nenhum:
        break;
    }
    return QMessageBox::NoIcon;
}

// The button texts are set here as well as by the translation file, so that the
// boxes read Sim / Não / OK even where Qt's translations are not installed.
std::unique_ptr<QMessageBox> MontaCaixa(QWidget* dono, const QString& titulo, const QString& texto,
                                        IconeCaixa icone, BotoesCaixa botoes, bool padraoNao) {
    auto caixa = std::make_unique<QMessageBox>(DonoOuAtiva(dono));
    caixa->setWindowTitle(titulo);
    // Messages break their lines with CR, as "NÃO FOI POSSÍVEL CRIAR O
    // DIRETÓRIO\r" + path; a Qt label breaks them only at LF.
    QString tela = texto;
    // CRLF goes first: "A\r\nB" becomes "A\nB", while replacing the lone CR first would give two
    // breaks.
    tela.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    caixa->setText(tela);
    // Without this Qt guesses the format, and a file name or path that looks like markup could be
    // shown as rich text.
    caixa->setTextFormat(Qt::PlainText);
    caixa->setIcon(IconeQt(icone));
    caixa->setWindowModality(Qt::ApplicationModal);
    if (botoes == BotoesCaixa::SimNao) {
        QPushButton* sim = caixa->addButton(QMessageBox::Yes);
        QPushButton* nao = caixa->addButton(QMessageBox::No);
        sim->setText(QStringLiteral("&Sim"));
        nao->setText(QStringLiteral("&Não"));
        caixa->setDefaultButton(padraoNao ? nao : sim);
        // Escape and closing the window answer No, even when Yes is the default button.
        caixa->setEscapeButton(nao);
    } else {
        QPushButton* ok = caixa->addButton(QMessageBox::Ok);
        ok->setText(QStringLiteral("OK"));
        caixa->setDefaultButton(ok);
        caixa->setEscapeButton(ok);
    }
    return caixa;
}

// Anything but Yes and No becomes Ok, which includes the NoButton Qt gives for an unknown button.
RespostaCaixa RespostaDe(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Yes:
        return RespostaCaixa::Sim;
    case QMessageBox::No:
        return RespostaCaixa::Nao;
    default:
        return RespostaCaixa::Ok;
    }
}

// The one-line input box of Entrada and Senha; nullopt when cancelled.
// The file dialog's sizes and dates in the program's locale: the file-system
// model writes them in the system's, whatever the program chose.
class NumerosNoLocal : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Replaces the display text of two columns and passes the rest on. Other roles, a source that
    // is not a QFileSystemModel, and the size column of a folder keep the base text.
    QVariant data(const QModelIndex& indice, int papel) const override {
        constexpr int kColunaTamanho = 1;
        constexpr int kColunaData = 3;
        const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (papel != Qt::DisplayRole || !arquivos)
            return QIdentityProxyModel::data(indice, papel);
        // The file-system model understands its own indexes, not the proxy's, so the index is
        // translated before asking for date or size.
        const QModelIndex origem = mapToSource(indice);
        if (indice.column() == kColunaData)
            return QLocale().toString(arquivos->lastModified(origem), QLocale::ShortFormat);
        if (indice.column() == kColunaTamanho && !arquivos->isDir(origem))
            return QLocale().formattedDataSize(arquivos->size(origem));
        return QIdentityProxyModel::data(indice, papel);
    }
};

std::optional<QString> PedeTexto(QWidget* dono, const QString& titulo, const QString& rotulo,
                                 QLineEdit::EchoMode eco) {
    QInputDialog caixa(DonoOuAtiva(dono));
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(rotulo);
    caixa.setInputMode(QInputDialog::TextInput);
    caixa.setTextEchoMode(eco);
    if (eco == QLineEdit::Password) {
        // QInputDialog gives no access to its line edit, so it is looked up among the children. If
        // none were found, the text would still be hidden, with the style's own mask.
        if (auto* campo = caixa.findChild<QLineEdit*>())
            MostraAsteriscos(campo);
    }
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    caixa.setWindowModality(Qt::ApplicationModal);
    // Cancel gives nullopt and OK on an empty field gives an empty text; Senha passes this
    // difference on, Entrada drops it.
    if (caixa.exec() != QDialog::Accepted)
        return std::nullopt;
    return caixa.textValue();
}

} // namespace

RespostaCaixa Caixas::Mensagem(QWidget* dono, const QString& titulo, const QString& texto,
                               IconeCaixa icone, BotoesCaixa botoes, bool padraoNao) {
    auto caixa = MontaCaixa(dono, titulo, texto, icone, botoes, padraoNao);
    auto& t = Teste();
    if (t.ligado) {
        // Records the caller's text, with its CRs, not the converted one on the box; a test must
        // compare against that.
        t.mostradas.push_back(
            {CaixaMostrada::Tipo::Mensagem, titulo, texto, icone, botoes, padraoNao, {}});
        RespostaCaixa r = RespostaCaixa::Enter;
        if (!t.respostas.empty()) {
            r = t.respostas.front();
            t.respostas.pop_front();
        }
        // A queued Ok, Sim or Nao is returned as it stands, without checking that the box has such
        // a button.
        if (r != RespostaCaixa::Enter)
            return r;
        // What Enter does on the real box: its default button.
        auto* padrao = caixa->defaultButton();
        // For a yes/no box with `padraoNao` true the default is No, so Enter gives Nao; with false
        // it gives Sim.
        return RespostaDe(padrao ? caixa->standardButton(padrao) : QMessageBox::Ok);
    }
    caixa->exec();
    auto* clicado = caixa->clickedButton();
    // A box that ended without a clicked button counts as No, or as Ok where that is the one
    // button, so a Yes needs a real choice.
    if (!clicado)
        return botoes == BotoesCaixa::SimNao ? RespostaCaixa::Nao : RespostaCaixa::Ok;
    return RespostaDe(caixa->standardButton(clicado));
}

QString Caixas::Entrada(QWidget* dono, const QString& titulo, const QString& rotulo) {
    auto& t = Teste();
    if (t.ligado) {
        t.mostradas.push_back({CaixaMostrada::Tipo::Entrada,
                               titulo,
                               rotulo,
                               IconeCaixa::Nenhum,
                               BotoesCaixa::Ok,
                               false,
                               {}});
        if (t.entradas.empty())
            return {};
        QString texto = t.entradas.front();
        t.entradas.pop_front();
        return texto;
    }
    // Cancel and OK on an empty field both come back as an empty text; a caller that must tell
    // them apart needs an optional result, as Senha gives.
    return PedeTexto(dono, titulo, rotulo, QLineEdit::Normal).value_or(QString());
}

std::optional<QString> Caixas::Senha(QWidget* dono, const QString& titulo, const QString& rotulo) {
    auto& t = Teste();
    if (t.ligado) {
        t.mostradas.push_back({CaixaMostrada::Tipo::Senha,
                               titulo,
                               rotulo,
                               IconeCaixa::Nenhum,
                               BotoesCaixa::Ok,
                               false,
                               {}});
        std::optional<QString> texto;
        if (!t.senhas.empty()) {
            // Takes the value out before pop_front destroys the element. A queued nullopt and an
            // empty queue give the same result: cancelled.
            texto.swap(t.senhas.front());
            t.senhas.pop_front();
        }
        return texto;
    }
    return PedeTexto(dono, titulo, rotulo, QLineEdit::Password);
}

std::optional<QString> Caixas::SalvarArquivo(QWidget* dono, const QString& nomeInicial,
                                             const QString& pasta) {
    auto& t = Teste();
    if (t.ligado) {
        t.mostradas.push_back({CaixaMostrada::Tipo::SalvarArquivo,
                               {},
                               nomeInicial,
                               IconeCaixa::Nenhum,
                               BotoesCaixa::Ok,
                               false,
                               pasta});
        std::optional<QString> caminho;
        if (!t.arquivos.empty()) {
            caminho.swap(t.arquivos.front());
            t.arquivos.pop_front();
        }
        return caminho;
    }
    // Qt's own dialog, on every system: it speaks the program's language (the
    // system's dialog speaks the system's, English under an English Wine).
    // The caller asks about replacing an existing file itself.
    QFileDialog caixa(DonoOuAtiva(dono));
    caixa.setAcceptMode(QFileDialog::AcceptSave);
    caixa.setFileMode(QFileDialog::AnyFile);
    caixa.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    // Comes after the options, because Qt ignores a proxy model while the dialog is a native one.
    // The dialog is the proxy's parent and deletes it.
    caixa.setProxyModel(new NumerosNoLocal(&caixa));
    if (!pasta.isEmpty())
        caixa.setDirectory(pasta);
    // With a folder the full path is selected: "a.txt" in "/tmp/x" becomes "/tmp/x/a.txt", so the
    // name is not taken relative to another folder.
    caixa.selectFile(pasta.isEmpty() ? nomeInicial : QDir(pasta).filePath(nomeInicial));
    caixa.setWindowModality(Qt::ApplicationModal);
    if (caixa.exec() != QDialog::Accepted || caixa.selectedFiles().isEmpty())
        return std::nullopt;
    QString escolhido = caixa.selectedFiles().constFirst();
    if (escolhido.isEmpty())
        return std::nullopt;
    return escolhido;
}

std::optional<QString> Caixas::EscolherPasta(QWidget* dono, const QString& titulo,
                                             const QString& pasta) {
    auto& t = Teste();
    if (t.ligado) {
        // The title is recorded as the text too, since this dialog has no prompt of its own.
        t.mostradas.push_back({CaixaMostrada::Tipo::Pasta, titulo, titulo, IconeCaixa::Nenhum,
                               BotoesCaixa::Ok, false, pasta});
        std::optional<QString> escolhida;
        if (!t.pastas.empty()) {
            escolhida.swap(t.pastas.front());
            t.pastas.pop_front();
        }
        return escolhida;
    }
    // Qt's own dialog, as for saving a file: it speaks the program's language.
    QFileDialog caixa(DonoOuAtiva(dono), titulo);
    caixa.setAcceptMode(QFileDialog::AcceptOpen);
    caixa.setFileMode(QFileDialog::Directory);
    caixa.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    caixa.setProxyModel(new NumerosNoLocal(&caixa));
    if (!pasta.isEmpty())
        caixa.setDirectory(pasta);
    caixa.setWindowModality(Qt::ApplicationModal);
    if (caixa.exec() != QDialog::Accepted || caixa.selectedFiles().isEmpty())
        return std::nullopt;
    QString escolhida = caixa.selectedFiles().constFirst();
    if (escolhida.isEmpty())
        return std::nullopt;
    return escolhida;
}

// Switches the mode and nothing else: queued answers and recorded boxes stay until they are used
// or Limpa is called.
void Caixas::ModoTeste(bool ligado) {
    Teste().ligado = ligado;
}

// Answers may be queued before test mode is on; a real box does not consume them.
void Caixas::ProximaResposta(RespostaCaixa r) {
    Teste().respostas.push_back(r);
}

void Caixas::ProximaEntrada(const QString& texto) {
    Teste().entradas.push_back(texto);
}

void Caixas::ProximaSenha(std::optional<QString> texto) {
    Teste().senhas.push_back(std::move(texto));
}

// As with the other optional queues, nullopt makes the dialog act as cancelled.
void Caixas::ProximoArquivo(std::optional<QString> caminho) {
    Teste().arquivos.push_back(std::move(caminho));
}

void Caixas::ProximaPasta(std::optional<QString> pasta) {
    Teste().pastas.push_back(std::move(pasta));
}

// A reference to the live list: later boxes are added to it and Limpa empties it, so copy what
// must outlast them.
const std::vector<CaixaMostrada>& Caixas::Mostradas() {
    return Teste().mostradas;
}

// Leaves test mode as it was, so a test can clear the state between steps without real boxes
// appearing.
void Caixas::Limpa() {
    auto& t = Teste();
    t.respostas.clear();
    t.entradas.clear();
    t.senhas.clear();
    t.arquivos.clear();
    t.pastas.clear();
    t.mostradas.clear();
}

} // namespace zev
