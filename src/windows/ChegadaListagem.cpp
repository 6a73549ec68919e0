#include "ChegadaListagem.h"

#include "RegrasListagem.h"

#include <utility>
#include <vector>

namespace zev {

namespace {

TipoEntrada TipoDe(ftp::ItemType t) {
    switch (t) {
    case ftp::ItemType::File:
        return TipoEntrada::Arquivo;
    case ftp::ItemType::Directory:
        return TipoEntrada::Diretorio;
    default:
        return TipoEntrada::Outro;
    }
}

const QString kPai = QStringLiteral("..");

} // namespace

ChegadaListagem::ChegadaListagem(QListWidget& diretorios, QListWidget& arquivos,
                                 std::string dirAtual, std::string raizEmpresa, bool modoInterno)
    : diretorios_(&diretorios), arquivos_(&arquivos), dirAtual_(std::move(dirAtual)),
      raizEmpresa_(std::move(raizEmpresa)), modoInterno_(modoInterno) {
    diretorios.setUpdatesEnabled(false);
    arquivos.setUpdatesEnabled(false);
}

ChegadaListagem::~ChegadaListagem() {
    for (QListWidget* lista : {diretorios_.data(), arquivos_.data()})
        if (lista)
            lista->setUpdatesEnabled(true);
}

void ChegadaListagem::Recebe(const ftp::ListEntry* primeira, std::size_t quantas) {
    std::vector<EntradaListagem> pedaco;
    pedaco.reserve(quantas);
    for (std::size_t i = 0; i < quantas; ++i)
        pedaco.push_back({primeira[i].FileName, TipoDe(primeira[i].Type)});
    const ListagemFiltrada lista = FiltraListagem(pedaco, dirAtual_, raizEmpresa_, modoInterno_);
    QStringList diretorios;
    QStringList arquivos;
    diretorios.reserve(static_cast<qsizetype>(lista.diretorios.size()));
    arquivos.reserve(static_cast<qsizetype>(lista.arquivos.size()));
    for (const std::string& d : lista.diretorios)
        diretorios.append(QString::fromStdString(d));
    for (const std::string& a : lista.arquivos)
        arquivos.append(QString::fromStdString(a));
    std::lock_guard<std::mutex> l(m_);
    novosDiretorios_.append(std::move(diretorios));
    novosArquivos_.append(std::move(arquivos));
}

void ChegadaListagem::Insere() {
    QStringList novosDiretorios;
    QStringList novosArquivos;
    {
        std::lock_guard<std::mutex> l(m_);
        novosDiretorios.swap(novosDiretorios_);
        novosArquivos.swap(novosArquivos_);
    }
    if (!diretorios_ || !arquivos_)
        return;
    if (!pai_ && novosDiretorios.contains(kPai))
        pai_ = true;
    if (!novosDiretorios.isEmpty())
        diretorios_->addItems(novosDiretorios);
    if (!novosArquivos.isEmpty())
        arquivos_->addItems(novosArquivos);
}

void ChegadaListagem::Conclui() {
    Insere();
    if (!diretorios_)
        return;
    // Many servers never list "..": where the way up is allowed it is offered
    // all the same, first as servers put it, or a customer who opened a
    // subfolder could not get back.
    if (!pai_ && MostraPai(dirAtual_, raizEmpresa_, modoInterno_)) {
        diretorios_->insertItem(0, kPai);
        pai_ = true;
    }
}

} // namespace zev
