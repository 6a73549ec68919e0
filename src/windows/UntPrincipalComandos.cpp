// The full-rights commands on the current remote folder: delete a file, rename a
// file or directory, create and remove a directory.

#include "UntPrincipal.h"

#include "BotaoComando.h"
#include "ChegadaListagem.h"
#include "EntradaListada.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "RegrasListagem.h"
#include "TextoQt.h"
#include "Unitfunc.h"

#include <QListWidget>

#include <algorithm>
#include <optional>

namespace zev {

namespace {

// A remote list is the target of a command only while it holds the focus and
// has a selected entry.
bool Alvo(const QListWidget* lista) {
    return lista->hasFocus() && !lista->selectedItems().isEmpty();
}

QString NomeSelecionado(const QListWidget* lista) {
    return MaiusculoAparado(EntradaDoComando(*lista)->text());
}

// The selected row's own entry, as the server spells it: of two entries shown
// as one name, the one the user picked.
std::string GrafiaSelecionada(const QListWidget* lista) {
    return GrafiaNoServidor(*EntradaDoComando(*lista)).toStdString();
}

// A line break or NUL in a name would end the command early on the control
// connection and let the rest of the text act as a command of its own.
bool NomeInvalido(const QString& nome) {
    return nome.contains(QLatin1Char('\r')) || nome.contains(QLatin1Char('\n')) ||
           nome.contains(QChar(u'\0'));
}

// Runs one operation on the server. The server refusing it, or the connection
// failing under it, is not reported: the refresh that follows shows the folder
// as it really is. Returns whether it went through.
bool ExecutaSemErro(TFrmPrincipal& janela, const std::function<void(ftp::FtpClient&)>& chamada) {
    try {
        janela.Ftp(chamada);
        return true;
    } catch (const ftp::FtpError&) {
        return false;
    }
}

// After a command the focus goes back to the list it came from, on the entry
// named `nome` when the refreshed list holds it, else on the row the command's
// entry had (the next entry, after a directory's removal).
void VoltaAoAlvo(QListWidget* lista, const QString& nome, int linha) {
    if (!lista || !lista->isEnabled())
        return;
    lista->setFocus(Qt::OtherFocusReason);
    if (lista->count() == 0)
        return;
    const auto achados =
        nome.isEmpty() ? QList<QListWidgetItem*>() : lista->findItems(nome, Qt::MatchExactly);
    const int alvo =
        !achados.isEmpty() ? lista->row(achados.front()) : std::clamp(linha, 0, lista->count() - 1);
    lista->setCurrentRow(alvo);
}

// After a file's deletion the focus goes back to its list at the same place,
// with no entry selected: a second EXCLUIR ARQUIVO asks for a new click
// rather than proposing the file that happened to follow.
void VoltaSemSelecao(QListWidget* lista, int linha) {
    if (!lista || !lista->isEnabled())
        return;
    lista->setFocus(Qt::OtherFocusReason);
    // The keyboard goes on from where the deleted entry was.
    if (lista->count() > 0)
        lista->setCurrentRow(std::clamp(linha, 0, lista->count() - 1),
                             QItemSelectionModel::NoUpdate);
    lista->clearSelection();
}

} // namespace

void TFrmPrincipal::BtnExcluirClick() {
    // A full-rights command: refused here too, not only by its disabled button.
    if (BtnExcluir->Tag == 1 || !FModoInterno)
        return;
    if (!Alvo(FtpArquivos)) {
        Erro(QStringLiteral("Selecione o arquivo que deseja excluir."));
        return;
    }
    const QString nome = NomeSelecionado(FtpArquivos);
    const std::string alvo = GrafiaSelecionada(FtpArquivos);
    const int linha = FtpArquivos->currentRow();
    if (!Pergunta(QStringLiteral("Excluir arquivo"),
                  QStringLiteral("Confirma a exclusão do arquivo? \r\n\r\n") + nome, true))
        return;
    if (EmBranco(nome))
        return;

    LigaAguarde(QStringLiteral("AGUARDE ... EXCLUINDO !"));
    ExecutaSemErro(*this, [&alvo](ftp::FtpClient& c) { c.Delete(alvo); });
    DesligaAguarde();
    if (AtualizaComRecuperacao())
        VoltaSemSelecao(FtpArquivos, linha);
}

void TFrmPrincipal::BtnRenomearClick() {
    // A full-rights command: refused here too, not only by its disabled button.
    if (BtnRenomear->Tag == 1 || !FModoInterno)
        return;
    QString resposta;
    QString nomeVelho;
    std::string velho; // as the server spells it
    bool diretorio = false;
    QListWidget* origem = nullptr;
    int linha = 0;

    if (Alvo(FtpDiretorio)) {
        const QString nome = NomeSelecionado(FtpDiretorio);
        if (nome != QLatin1String("..") && !EmBranco(nome)) {
            velho = GrafiaSelecionada(FtpDiretorio);
            resposta = Entrada(QStringLiteral("Renomear diretório (") + nome + ")",
                               QStringLiteral("Informe o novo nome"));
            nomeVelho = nome;
            diretorio = true;
        }
        origem = FtpDiretorio;
    } else if (Alvo(FtpArquivos)) {
        const QString nome = NomeSelecionado(FtpArquivos);
        if (!EmBranco(nome)) {
            velho = GrafiaSelecionada(FtpArquivos);
            resposta = Entrada(QStringLiteral("Renomear Arquivo (") + nome + ")",
                               QStringLiteral("Informe o novo nome"));
            nomeVelho = nome;
        }
        origem = FtpArquivos;
    }
    if (origem)
        linha = origem->currentRow();
    if (NomeInvalido(resposta)) {
        Erro(QStringLiteral("Nome inválido."));
        return;
    }
    const QString nomeNovo = MaiusculoAparado(resposta);
    if (EmBranco(nomeNovo))
        return;

    LigaAguarde(QStringLiteral("AGUARDE ... RENOMEANDO !"));
    const std::string novo = nomeNovo.toStdString();
    std::optional<ftp::ItemType> ocupante;
    ExecutaSemErro(*this, [&](ftp::FtpClient& c) {
        // Many servers replace whatever has the new name without a word: a name
        // the lists already show (the entry itself aside, which may be changing
        // only its case) is refused before anything is sent.
        if (const ftp::ListEntry* outro = Ocupante(c.DirectoryListing(), novo, velho)) {
            ocupante = outro->Type;
            return;
        }
        if (!diretorio) {
            c.Rename(velho, novo);
            return;
        }
        // A directory is named with a trailing dot, which some servers strip and
        // others take literally; where the dotted name is refused, the plain name
        // is tried once.
        try {
            c.Rename(velho + ".", novo);
        } catch (const ftp::FtpError& e) {
            if (e.kind() != ftp::FtpError::Kind::Reply)
                throw;
            c.Rename(velho, novo);
        }
    });
    DesligaAguarde();
    if (ocupante) {
        Erro((*ocupante == ftp::ItemType::Directory
                  ? QStringLiteral("Já existe um diretório com o nome \"%1\".")
                  : QStringLiteral("Já existe um arquivo com o nome \"%1\"."))
                 .arg(nomeNovo));
        return;
    }
    if (AtualizaComRecuperacao())
        VoltaAoAlvo(origem, nomeNovo, linha);
}

void TFrmPrincipal::BtnCriaDirClick() {
    // A full-rights command: refused here too, not only by its disabled button.
    if (BtnCriaDir->Tag == 1 || !FModoInterno)
        return;
    // It needs no list, but it leaves the focus in the one that had it.
    QListWidget* origem = FtpDiretorio->hasFocus()  ? FtpDiretorio
                          : FtpArquivos->hasFocus() ? FtpArquivos
                                                    : nullptr;
    const int linha = origem ? origem->currentRow() : 0;
    const QString resposta = Entrada(QStringLiteral("Criar novo diretório"),
                                     QStringLiteral("Informe o nome do diretório"));
    if (NomeInvalido(resposta)) {
        Erro(QStringLiteral("Nome inválido."));
        return;
    }
    const QString nome = MaiusculoAparado(resposta);
    if (EmBranco(nome))
        return;

    LigaAguarde(QStringLiteral("AGUARDE ... CRIANDO DIRETÓRIO !"));
    const std::string alvo = nome.toStdString();
    // A refused directory leaves the lists as they were: nothing to refresh.
    const bool criado = ExecutaSemErro(*this, [&alvo](ftp::FtpClient& c) { c.MakeDir(alvo); });
    const bool listado = criado && AtualizaComRecuperacao();
    DesligaAguarde();
    if (!criado || listado)
        VoltaAoAlvo(origem, origem == FtpDiretorio ? nome : QString(), linha);
}

void TFrmPrincipal::BtnApagaDirClick() {
    // A full-rights command: refused here too, not only by its disabled button.
    if (BtnApagaDir->Tag == 1 || !FModoInterno)
        return;
    if (!Alvo(FtpDiretorio)) {
        Erro(QStringLiteral("Selecione o diretório que deseja excluir."));
        return;
    }
    const QString nome = NomeSelecionado(FtpDiretorio);
    const std::string alvo = GrafiaSelecionada(FtpDiretorio);
    const int linha = FtpDiretorio->currentRow();
    if (nome == QLatin1String("..") || EmBranco(nome))
        return;
    if (!Pergunta(QStringLiteral("Excluir diretório"),
                  QStringLiteral("Confirma a exclusão do diretório? \r\n\r\n") + nome, true))
        return;

    LigaAguarde(QStringLiteral("AGUARDE ... EXCLUINDO !"));
    ExecutaSemErro(*this, [&alvo](ftp::FtpClient& c) { c.RemoveDir(alvo); });
    DesligaAguarde();
    if (AtualizaComRecuperacao())
        VoltaAoAlvo(FtpDiretorio, nome, linha);
}

} // namespace zev
