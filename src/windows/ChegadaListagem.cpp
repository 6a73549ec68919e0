#include "ChegadaListagem.h"

#include "RegrasListagem.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zev {

namespace {

const QString kPai = QStringLiteral("..");

// Entries waiting that are worth waking the window's thread for, rather than
// leaving them to the caller's timer: a server that sends its listing in one
// burst (it built it first) then has it inserted while the rest is read, not
// all after the last byte. Every insert makes a list lay out all its rows
// again, so the more the lists hold, the more must wait: a long listing goes in
// in a few big steps instead of hundreds of small ones.
qsizetype LoteImediato(qsizetype inseridos) {
    return std::max<qsizetype>(1000, inseridos / 4);
}

// Appends the rows and gives each its entry's own spelling.
void Acrescenta(QListWidget& lista, const QStringList& nomes, const QStringList& grafias) {
    const int antes = lista.count();
    lista.addItems(nomes);
    for (qsizetype i = 0; i < grafias.size(); ++i)
        lista.item(antes + static_cast<int>(i))->setData(kGrafiaNoServidor, grafias[i]);
}

} // namespace

QString GrafiaNoServidor(const QListWidgetItem& item) {
    const QVariant grafia = item.data(kGrafiaNoServidor);
    return grafia.isValid() ? grafia.toString() : item.text();
}

QListWidgetItem* EntradaDoComando(const QListWidget& lista) {
    QListWidgetItem* atual = lista.currentItem();
    if (atual && atual->isSelected())
        return atual;
    const QList<QListWidgetItem*> selecionadas = SelecionadasEmOrdem(lista);
    return selecionadas.isEmpty() ? nullptr : selecionadas.front();
}

QList<QListWidgetItem*> SelecionadasEmOrdem(const QListWidget& lista) {
    QList<QListWidgetItem*> itens;
    for (int i = 0; i < lista.count(); ++i)
        if (lista.item(i)->isSelected())
            itens.append(lista.item(i));
    return itens;
}

ChegadaListagem::ChegadaListagem(QListWidget& diretorios, QListWidget& arquivos,
                                 std::string dirAtual, std::string raizEmpresa, bool modoInterno)
    : diretorios_(&diretorios), arquivos_(&arquivos), dirAtual_(std::move(dirAtual)),
      raizEmpresa_(std::move(raizEmpresa)), modoInterno_(modoInterno),
      mostraPai_(MostraPai(dirAtual_, raizEmpresa_, modoInterno_)) {
    diretorios.setUpdatesEnabled(false);
    arquivos.setUpdatesEnabled(false);
}

ChegadaListagem::~ChegadaListagem() {
    for (QListWidget* lista : {diretorios_.data(), arquivos_.data()})
        if (lista)
            lista->setUpdatesEnabled(true);
}

void ChegadaListagem::Recebe(const ftp::ListEntry* primeira, std::size_t quantas) {
    QStringList diretorios;
    QStringList arquivos;
    QStringList grafiasDiretorios;
    QStringList grafiasArquivos;
    for (std::size_t i = 0; i < quantas; ++i) {
        const ftp::ListEntry& e = primeira[i];
        // Links, devices and the like are in neither list.
        const bool arquivo = e.Type == ftp::ItemType::File;
        if (!arquivo && e.Type != ftp::ItemType::Directory)
            continue;
        if (std::optional<std::string> nome = NomeMostrado(e.FileName, mostraPai_)) {
            (arquivo ? arquivos : diretorios).append(QString::fromStdString(*nome));
            (arquivo ? grafiasArquivos : grafiasDiretorios)
                .append(QString::fromStdString(e.FileName));
        }
    }
    bool desperta = false;
    {
        std::lock_guard<std::mutex> l(m_);
        novosDiretorios_.append(std::move(diretorios));
        novosArquivos_.append(std::move(arquivos));
        grafiasDiretorios_.append(std::move(grafiasDiretorios));
        grafiasArquivos_.append(std::move(grafiasArquivos));
        if (!despertado_ &&
            novosDiretorios_.size() + novosArquivos_.size() >= LoteImediato(inseridos_))
            desperta = despertado_ = true;
    }
    // Called by name: the call Qt queues then holds nothing made on this
    // thread that the window's thread would read.
    if (desperta)
        QMetaObject::invokeMethod(this, "Insere", Qt::QueuedConnection);
}

void ChegadaListagem::Insere() {
    QStringList novosDiretorios;
    QStringList novosArquivos;
    QStringList grafiasDiretorios;
    QStringList grafiasArquivos;
    {
        std::lock_guard<std::mutex> l(m_);
        novosDiretorios.swap(novosDiretorios_);
        novosArquivos.swap(novosArquivos_);
        grafiasDiretorios.swap(grafiasDiretorios_);
        grafiasArquivos.swap(grafiasArquivos_);
        despertado_ = false;
        inseridos_ += novosDiretorios.size() + novosArquivos.size();
    }
    if (!diretorios_ || !arquivos_)
        return;
    if (!pai_ && novosDiretorios.contains(kPai))
        pai_ = true;
    if (!novosDiretorios.isEmpty())
        Acrescenta(*diretorios_, novosDiretorios, grafiasDiretorios);
    if (!novosArquivos.isEmpty())
        Acrescenta(*arquivos_, novosArquivos, grafiasArquivos);
}

void ChegadaListagem::Conclui() {
    Insere();
    if (!diretorios_)
        return;
    // Many servers never list "..": where the way up is allowed it is offered
    // all the same, first as servers put it, or a customer who opened a
    // subfolder could not get back.
    if (!pai_ && mostraPai_) {
        diretorios_->insertItem(0, kPai);
        pai_ = true;
    }
    // Laid out now, once: left to the views' own timer, the layout of a long
    // list would come just after the window's next paint and bring a second
    // paint of both lists with it.
    for (QListWidget* lista : {diretorios_.data(), arquivos_.data()})
        if (lista)
            lista->doItemsLayout();
}

} // namespace zev
