// The local pane: drive selector, directory list and file list.

#include "UntPrincipal.h"

#include "Funcoes.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "RegrasListagem.h"
#include "TextoQt.h"
#include "Unitfunc.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace zev {

namespace {
const QString kUnidadeInvalida = QStringLiteral("Unidade inválida.");

#ifndef Q_OS_WIN
// A folder path as a drive root is written: absolute, with a final "/".
QString ComoRaiz(const QString& pasta) {
    QString r = QDir::cleanPath(pasta);
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return r;
}

bool VolumeDeSistema(const QStorageInfo& v) {
    static const char* const kPastas[] = {"/proc", "/sys", "/dev", "/run"};
    const QString raiz = v.rootPath();
    for (const char* p : kPastas) {
        const QString pasta = QString::fromLatin1(p);
        if (raiz == pasta || raiz.startsWith(pasta + QLatin1Char('/')))
            return true;
    }
    static const char* const kTipos[] = {
        "proc",   "sysfs",   "devtmpfs",    "devpts",   "cgroup",     "cgroup2", "securityfs",
        "pstore", "debugfs", "tracefs",     "configfs", "fusectl",    "mqueue",  "hugetlbfs",
        "bpf",    "autofs",  "binfmt_misc", "nsfs",     "rpc_pipefs", "efivarfs"};
    const QByteArray tipo = v.fileSystemType();
    return std::any_of(std::begin(kTipos), std::end(kTipos),
                       [&](const char* t) { return tipo == t; });
}
#endif
} // namespace

void TFrmPrincipal::GuardaLetra(bool levantada) {
    ComboLetra->setProperty("Tag", levantada ? 1 : 0);
}

void TFrmPrincipal::PreencheUnidades() {
#ifndef Q_OS_WIN
    // No drive letters here: the desktop, the folder that plays the program's
    // drive, the file system root and the mounted volumes.
    QStringList entradas{QStringLiteral("DESKTOP")};
    auto junta = [&entradas](const QString& raiz) {
        if (!raiz.isEmpty() && !entradas.contains(raiz))
            entradas << raiz;
    };
    if (!FUnidade.isEmpty())
        junta(ComoRaiz(FUnidade));
    junta(QStringLiteral("/"));
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        // A single file mounted over another (containers do that to
        // /etc/hosts) is no drive to open.
        if (v.isValid() && v.isReady() && !VolumeDeSistema(v) && QFileInfo(v.rootPath()).isDir())
            junta(ComoRaiz(v.rootPath()));
    ComboLetra->clear();
    ComboLetra->addItems(entradas);
#endif
}

int TFrmPrincipal::VoltaLetra(const QString& raiz) const {
    const int i = ComboLetra->findText(raiz, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return i >= 1 ? i : 1;
}

void TFrmPrincipal::IniciaPainelLocal() {
    GuardaLetra(true);
    PreencheUnidades();
    ComboLetra->setCurrentIndex(VoltaLetra(FUnidade));
    auto abre = [this](const QString& pasta) {
        Diretorios->setDiretorio(pasta);
        Arquivos->setPasta(Diretorios->Diretorio());
    };
    try {
        abre(FUnidade);
    } catch (const std::exception&) {
        // A drive root that cannot be opened leaves the lists empty.
    }
    try {
        if (FModoInterno) {
#ifdef Q_OS_WIN
            const QString ftp = QStringLiteral("E:\\FTP");
            if (QFileInfo(ftp).isDir()) {
                ComboLetra->setCurrentIndex(3);
                abre(ftp);
            }
#else
            // The staff folder lives on the program's own drive here.
            const QString ftp = FUnidade + QStringLiteral("FTP");
            if (QFileInfo(ftp).isDir())
                abre(ftp);
#endif
        } else {
            const QString dados = FUnidade + QStringLiteral("ZEVDADOS");
            if (QFileInfo(dados).isDir())
                abre(dados);
        }
    } catch (const std::exception&) {
        // A start folder that cannot be opened is no error: the lists stay on the root.
    }
    LetraAnterior = ComboLetra->currentIndex();
    GuardaLetra(false);
}

void TFrmPrincipal::ComboLetraEnter() {
    LetraAnterior = ComboLetra->currentIndex();
}

void TFrmPrincipal::ComboLetraChange() {
    if (ComboLetra->property("Tag").toInt() == 1)
        return;
    auto volta = [this] {
        Erro(kUnidadeInvalida);
        GuardaLetra(true);
        ComboLetra->setCurrentIndex(LetraAnterior);
        GuardaLetra(false);
    };
    const int indice = ComboLetra->currentIndex();
    if (indice == -1) {
        volta();
        return;
    }
    try {
        if (indice == 0) {
            Diretorios->setDiretorio(ambiente_.plataforma ? PastaDesktop(*ambiente_.plataforma)
                                                          : QString());
        } else {
#ifdef Q_OS_WIN
            const QString texto = MaiusculoAparado(ComboLetra->currentText());
#else
            // Paths here tell letter case apart: the entry is used as written.
            const QString texto = Aparado(ComboLetra->currentText());
#endif
            Diretorios->setDiretorio(texto);
        }
        Arquivos->setPasta(Diretorios->Diretorio());
    } catch (const std::exception&) {
        volta();
        return;
    }
    // This entry is now the one in use: a later failure goes back to it, not
    // to one whose folder the lists no longer show.
    LetraAnterior = indice;
}

void TFrmPrincipal::DiretoriosChange() {
    try {
        Arquivos->setPasta(Diretorios->Diretorio());
    } catch (const std::exception& erro) {
        ErroFtp(erro);
    }
}

} // namespace zev
