// The file information panel: name, date, time and size of the remote or local
// file selected in the list that holds the focus.

#include "UntPrincipal.h"

#include "BotaoComando.h"
#include "ChegadaListagem.h"
#include "EntradaListada.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "ListaArquivos.h"
#include "Plataforma.h"
#include "RegrasListagem.h"
#include "SessaoFtp.h"
#include "TextoQt.h"
#include "Unitfunc.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace zev {

namespace {

constexpr int kOrigemRemota = 0;
constexpr int kOrigemLocal = 1;

QString Texto(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

void TFrmPrincipal::BtnTamanhoClick() {
    if (BtnTamanho->Tag == 1)
        return;

    if (FtpArquivos->hasFocus()) {
        // SIZE and the change of directory run without the overlay, so TAMANHO
        // can be pressed while one of them waits on the server: the client is
        // busy then, and the press is left alone.
        if (sessao->Ocupada())
            return;
        const QListWidgetItem* selecionado = EntradaDoComando(*FtpArquivos);
        if (!selecionado)
            return;
        const QString nome = selecionado->text();

        EdtNome->setText(nome);
        if (EmBranco(nome))
            return;

        // The entry's stamp is read from the client's listing on the FTP
        // thread, with the size query: the client is the worker's during a call.
        // The list holds only files, so a directory whose name differs only in
        // case is not the entry meant.
        CarimboRemotoTexto carimbo;
        std::int64_t tamanho = -1;
        std::int64_t listado = -1; // the size in the listing entry, -1 when it gives none
        const std::string nomeFtp = nome.toStdString();
        auto mostraCarimbo = [&] {
            EdtData->setText(Texto(carimbo.data));
            EdtHora->setText(Texto(carimbo.hora));
        };
        try {
            Ftp([&](ftp::FtpClient& c) {
                const ftp::ListEntry* entrada =
                    EntradaListada(c.DirectoryListing(), nomeFtp, ftp::ItemType::File);
                if (entrada) {
                    carimbo = CarimboRemoto(entrada->ModifiedDate);
                    listado = entrada->Size;
                }
                tamanho = c.Size(entrada ? entrada->FileName : nomeFtp);
            });
        } catch (const std::exception& e) {
            mostraCarimbo();
            ErroFtp(e);
            return;
        }
        mostraCarimbo();
        // A server that refuses SIZE still gave the size in its listing, as the
        // download takes it; with neither, no size is shown rather than -1.
        if (tamanho < 0)
            tamanho = listado;
        EdtTamanho->setText(tamanho >= 0 ? Texto(QtdeBytes(static_cast<double>(tamanho)))
                                         : QString());

        PnlArquivo->show();
        PnlArquivo->raise();
        BtnOkTamanho->setProperty("Tag", kOrigemRemota);
        DirArquivo->setText(LblFtp->text());
        BtnOkTamanho->setFocus();
        return;
    }

    if (Arquivos->hasFocus()) {
        const QString caminho = Arquivos->CaminhoSelecionado();
        if (caminho.isEmpty())
            return;
        const auto lido = Ambiente().plataforma->Carimbo(caminho.toStdString());
        if (!lido)
            return; // gone since the list was read
        // The size is kept in 64 bits so that files of 2 GiB and more show their
        // true size.
        const CarimboLocalTexto carimbo = CarimboLocal(*lido);

        EdtData->setText(Texto(carimbo.data));
        EdtHora->setText(Texto(carimbo.hora));
        EdtTamanho->setText(Texto(QtdeBytes(static_cast<double>(carimbo.tamanho))));
        EdtNome->setText(MaiusculoAparado(Arquivos->currentItem()->text()));

        PnlArquivo->show();
        PnlArquivo->raise();
        BtnOkTamanho->setProperty("Tag", kOrigemLocal);
        DirArquivo->setText(MaiusculoAparado(Arquivos->Pasta()));
        BtnOkTamanho->setFocus();
    }
}

void TFrmPrincipal::BtnOkTamanhoClick() {
    PnlArquivo->hide();
    if (BtnOkTamanho->property("Tag").toInt() != kOrigemRemota)
        Arquivos->setFocus();
    else
        FtpArquivos->setFocus();
}

void TFrmPrincipal::PnlArquivoExit() {
    if (!PnlArquivo->isVisible())
        return;
    // No focus at all (another application active) is not a move out of the panel.
    QWidget* foco = QApplication::focusWidget();
    if (foco && foco != PnlArquivo && !PnlArquivo->isAncestorOf(foco))
        PnlArquivo->hide();
}

void TFrmPrincipal::BtnOkTamanhoEnter() {
    Esc->setEnabled(false);
}

void TFrmPrincipal::BtnOkTamanhoExit() {
    Esc->setEnabled(true);
}

} // namespace zev
