// The full-rights commands (delete, rename, create and remove a directory)
// driving the real main window against a real pyftpdlib server. One window and
// one server serve the whole suite; every test works on names of its own in the
// server root, where full-rights mode starts.

#include "BotaoComando.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "FtpClient.h"
#include "ListaArquivos.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

class Comandos : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        OpcoesPrincipal o;
        o.modoInterno = true;
        f_ = std::make_unique<FixturePrincipal>(o);
    }
    static void TearDownTestSuite() { f_.reset(); }

    void SetUp() override {
        ASSERT_NE(f_, nullptr);
        ASSERT_TRUE(f_->JanelaExiste());
        ASSERT_TRUE(f_->GaranteConectado());
        ASSERT_EQ(f_->Rotulo(), "FTP:\\\\");
        Caixas::Limpa();
    }

    FixturePrincipal& F() { return *f_; }
    TFrmPrincipal& J() { return f_->Janela(); }
    fs::path Raiz() { return f_->RaizFtp(); }

    // Puts files and folders on the server behind the window's back, then lists
    // them as the user would see them.
    void CriaArquivo(const std::string& nome) { std::ofstream(Raiz() / nome) << "conteudo\n"; }
    void CriaPasta(const std::string& nome) { fs::create_directories(Raiz() / nome); }
    void Atualiza() {
        J().PegaArquivos();
        ASSERT_TRUE(F().EsperaOcioso());
    }

    // Gives a list the focus and selects one of its entries, as a click does.
    void Seleciona(QListWidget* lista, const QString& nome) {
        lista->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(lista->hasFocus());
        const auto achados = lista->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << nome.toStdString();
        lista->setCurrentRow(lista->row(achados.front()));
        ASSERT_TRUE(achados.front()->isSelected());
    }

    void Clica(const char* botao) {
        F().Clica(botao);
        ASSERT_TRUE(F().EsperaOcioso());
    }

    // The command lines the server received after the first `antes`, one a line.
    std::string RecebidosDesde(std::size_t antes) {
        const std::vector<std::string> linhas = F().Servidor().Received();
        std::string texto;
        for (std::size_t i = antes; i < linhas.size(); ++i)
            texto += linhas[i] + "\n";
        return texto;
    }
    std::size_t Recebidos() { return F().Servidor().Received().size(); }

    static inline std::unique_ptr<FixturePrincipal> f_;
};

const QString kSelecioneArquivo = QStringLiteral("Selecione o arquivo que deseja excluir.");
const QString kSelecioneDiretorio = QStringLiteral("Selecione o diretório que deseja excluir.");

void EsperaErro(const QString& texto) {
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    const CaixaMostrada& c = Caixas::Mostradas().front();
    EXPECT_EQ(c.titulo, "ZEV SISTEMAS");
    EXPECT_EQ(c.texto, texto);
    EXPECT_EQ(c.icone, IconeCaixa::Erro);
}

void EsperaConfirmacao(const CaixaMostrada& c, const QString& titulo, const QString& texto) {
    EXPECT_EQ(c.tipo, CaixaMostrada::Tipo::Mensagem);
    EXPECT_EQ(c.titulo, titulo);
    EXPECT_EQ(c.texto, texto);
    EXPECT_EQ(c.icone, IconeCaixa::Pergunta);
    EXPECT_EQ(c.botoes, BotoesCaixa::SimNao);
    EXPECT_TRUE(c.padraoNao);
}

TEST_F(Comandos, DeleteAFile) {
    CriaArquivo("APAGAR.TXT");
    CriaArquivo("minusculo.txt");
    Atualiza();
    Seleciona(J().FtpArquivos, "APAGAR.TXT");
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Clica("BtnExcluir");
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EsperaConfirmacao(Caixas::Mostradas().front(), "Excluir arquivo",
                      "Confirma a exclusão do arquivo? \r\n\r\nAPAGAR.TXT");
    EXPECT_FALSE(fs::exists(Raiz() / "APAGAR.TXT"));
    EXPECT_FALSE(F().ArquivosFtp().contains("APAGAR.TXT"));
    EXPECT_FALSE(J().PnlAguarde->isVisible());

    // The focus is back in the file list, with no entry selected: a second
    // delete without a new click proposes no other file.
    ASSERT_TRUE(J().FtpArquivos->hasFocus());
    EXPECT_TRUE(J().FtpArquivos->selectedItems().isEmpty());
    Caixas::Limpa();
    const auto antesDoSegundo = Recebidos();
    Clica("BtnExcluir");
    EsperaErro(kSelecioneArquivo);
    EXPECT_EQ(RecebidosDesde(antesDoSegundo).find("DELE"), std::string::npos);
    EXPECT_TRUE(J().FtpArquivos->hasFocus());

    // This server matches names by case: the file is deleted under the
    // server's own spelling, not the upper-cased name the list shows.
    Caixas::Limpa();
    Seleciona(J().FtpArquivos, "MINUSCULO.TXT");
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Clica("BtnExcluir");
    EXPECT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_FALSE(fs::exists(Raiz() / "minusculo.txt"));
    EXPECT_FALSE(F().ArquivosFtp().contains("MINUSCULO.TXT"));
    EXPECT_TRUE(F().Conectado());
}

TEST_F(Comandos, DeleteAnsweredNoOrEnterKeepsTheFile) {
    CriaArquivo("FICA.TXT");
    Atualiza();
    for (RespostaCaixa r : {RespostaCaixa::Nao, RespostaCaixa::Enter}) {
        Caixas::Limpa();
        Seleciona(J().FtpArquivos, "FICA.TXT");
        const auto antes = Recebidos();
        Caixas::ProximaResposta(r);
        Clica("BtnExcluir");
        EXPECT_EQ(Caixas::Mostradas().size(), 1u);
        EXPECT_TRUE(fs::exists(Raiz() / "FICA.TXT"));
        EXPECT_EQ(RecebidosDesde(antes).find("DELE"), std::string::npos);
    }
    fs::remove(Raiz() / "FICA.TXT");
    Atualiza();
}

TEST_F(Comandos, DeletionsNeedTheFocusInTheirOwnList) {
    CriaArquivo("FOCO.TXT");
    CriaPasta("FOCO");
    Atualiza();

    // A remote file is selected, but the focus is in the directory list.
    Seleciona(J().FtpArquivos, "FOCO.TXT");
    Seleciona(J().FtpDiretorio, "FOCO");
    Clica("BtnExcluir");
    EsperaErro(kSelecioneArquivo);

    // And the other way round.
    Caixas::Limpa();
    Seleciona(J().FtpArquivos, "FOCO.TXT");
    Clica("BtnApagaDir");
    EsperaErro(kSelecioneDiretorio);

    // The focus in the local pane.
    Caixas::Limpa();
    J().Arquivos->setFocus(Qt::MouseFocusReason);
    Clica("BtnExcluir");
    EsperaErro(kSelecioneArquivo);

    // The focus in the right list with nothing selected.
    Caixas::Limpa();
    J().FtpArquivos->setFocus(Qt::MouseFocusReason);
    J().FtpArquivos->clearSelection();
    Clica("BtnExcluir");
    EsperaErro(kSelecioneArquivo);

    EXPECT_TRUE(fs::exists(Raiz() / "FOCO.TXT"));
    EXPECT_TRUE(fs::exists(Raiz() / "FOCO"));
    fs::remove(Raiz() / "FOCO.TXT");
    fs::remove(Raiz() / "FOCO");
    Atualiza();
}

TEST_F(Comandos, RenameAFileAndADirectory) {
    CriaArquivo("VELHO.TXT");
    CriaPasta("NOTAS");
    std::ofstream(Raiz() / "NOTAS" / "DENTRO.TXT") << "x";
    Atualiza();

    Seleciona(J().FtpArquivos, "VELHO.TXT");
    Caixas::ProximaEntrada("  novo nome.txt  ");
    Clica("BtnRenomear");
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_EQ(Caixas::Mostradas()[0].tipo, CaixaMostrada::Tipo::Entrada);
    EXPECT_EQ(Caixas::Mostradas()[0].titulo, "Renomear Arquivo (VELHO.TXT)");
    EXPECT_EQ(Caixas::Mostradas()[0].texto, "Informe o novo nome");
    // Both words upper-cased, the inner space kept, the outer ones gone.
    EXPECT_TRUE(fs::exists(Raiz() / "NOVO NOME.TXT"));
    EXPECT_FALSE(fs::exists(Raiz() / "VELHO.TXT"));
    EXPECT_TRUE(F().ArquivosFtp().contains("NOVO NOME.TXT"));
    EXPECT_FALSE(J().PnlAguarde->isVisible());
    // Back in the list it came from, on the new name.
    EXPECT_TRUE(J().FtpArquivos->hasFocus());
    ASSERT_EQ(J().FtpArquivos->selectedItems().size(), 1);
    EXPECT_EQ(J().FtpArquivos->selectedItems().front()->text(), "NOVO NOME.TXT");

    // A directory is named with a trailing dot first; this server takes the dot
    // literally and refuses it, and the plain name then does the rename.
    Caixas::Limpa();
    Seleciona(J().FtpDiretorio, "NOTAS");
    const auto antes = Recebidos();
    Caixas::ProximaEntrada("arquivo morto");
    Clica("BtnRenomear");
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_EQ(Caixas::Mostradas()[0].titulo, "Renomear diretório (NOTAS)");
    EXPECT_EQ(Caixas::Mostradas()[0].texto, "Informe o novo nome");
    EXPECT_TRUE(fs::exists(Raiz() / "ARQUIVO MORTO" / "DENTRO.TXT"));
    EXPECT_FALSE(fs::exists(Raiz() / "NOTAS"));
    EXPECT_TRUE(F().Diretorios().contains("ARQUIVO MORTO"));
    EXPECT_TRUE(J().FtpDiretorio->hasFocus());
    ASSERT_EQ(J().FtpDiretorio->selectedItems().size(), 1);
    EXPECT_EQ(J().FtpDiretorio->selectedItems().front()->text(), "ARQUIVO MORTO");
    const std::string recebidos = RecebidosDesde(antes);
    const auto comPonto = recebidos.find("RNFR NOTAS.\n");
    ASSERT_NE(comPonto, std::string::npos) << recebidos;
    EXPECT_NE(recebidos.find("RNFR NOTAS\n", comPonto), std::string::npos) << recebidos;

    fs::remove(Raiz() / "NOVO NOME.TXT");
    fs::remove_all(Raiz() / "ARQUIVO MORTO");
    Atualiza();
}

// A new name the lists already show, in either list and whatever its case on
// the server, is refused before anything is sent: many servers would replace
// the entry without a word.
TEST_F(Comandos, RenameOntoATakenNameIsRefused) {
    CriaArquivo("LEIAME.TXT");
    CriaArquivo("importante.txt");
    CriaArquivo("ação.txt");
    CriaPasta("PASTA");
    CriaPasta("ARQUIVO");
    std::ofstream(Raiz() / "PASTA" / "DENTRO.TXT") << "x";
    Atualiza();

    struct Caso {
        QListWidget* lista;
        QString nome;
        QString resposta;
        QString erro;
    };
    const auto dir = [](const char* n) {
        return QStringLiteral("Já existe um diretório com o nome \"%1\".").arg(n);
    };
    const auto arq = [](const char* n) {
        return QStringLiteral("Já existe um arquivo com o nome \"%1\".").arg(n);
    };
    for (const Caso& c :
         {Caso{J().FtpArquivos, "LEIAME.TXT", "Importante.TXT ", arq("IMPORTANTE.TXT")},
          Caso{J().FtpArquivos, "LEIAME.TXT", "pasta", dir("PASTA")},
          // Accented letters fold as a server on Windows folds them.
          Caso{J().FtpArquivos, "LEIAME.TXT", "AÇÃO.TXT", arq("AÇÃO.TXT")},
          Caso{J().FtpDiretorio, "ARQUIVO", "leiame.txt", arq("LEIAME.TXT")},
          Caso{J().FtpDiretorio, "ARQUIVO", "PASTA", dir("PASTA")}}) {
        SCOPED_TRACE(c.resposta.toStdString());
        Caixas::Limpa();
        Seleciona(c.lista, c.nome);
        const auto antes = Recebidos();
        Caixas::ProximaEntrada(c.resposta);
        Clica("BtnRenomear");
        ASSERT_EQ(Caixas::Mostradas().size(), 2u);
        EXPECT_EQ(Caixas::Mostradas()[1].texto, c.erro);
        EXPECT_EQ(Caixas::Mostradas()[1].icone, IconeCaixa::Erro);
        const std::string recebidos = RecebidosDesde(antes);
        EXPECT_EQ(recebidos.find("RNFR"), std::string::npos) << recebidos;
        EXPECT_EQ(recebidos.find("RNTO"), std::string::npos) << recebidos;
        EXPECT_FALSE(J().PnlAguarde->isVisible());
    }
    // Opened and closed at once: a Windows disk removes no file held open.
    EXPECT_TRUE(std::ifstream(Raiz() / "LEIAME.TXT").good());
    EXPECT_TRUE(std::ifstream(Raiz() / "importante.txt").good());
    EXPECT_TRUE(std::ifstream(Raiz() / "ação.txt").good());
    EXPECT_TRUE(fs::exists(Raiz() / "PASTA" / "DENTRO.TXT"));
    EXPECT_TRUE(fs::exists(Raiz() / "ARQUIVO"));

    // The entry itself is no obstacle: a lower-case file takes the upper-case
    // name the list already shows for it.
    Caixas::Limpa();
    Seleciona(J().FtpArquivos, "IMPORTANTE.TXT");
    Caixas::ProximaEntrada("importante.txt");
    Clica("BtnRenomear");
    EXPECT_EQ(Caixas::Mostradas().size(), 1u);
    // The spelling as the disk keeps it: a Windows disk finds a file by either.
    std::vector<std::string> nomes;
    for (const fs::directory_entry& e : fs::directory_iterator(Raiz()))
        nomes.push_back(e.path().filename().string());
    EXPECT_NE(std::find(nomes.begin(), nomes.end(), "IMPORTANTE.TXT"), nomes.end());
    EXPECT_EQ(std::find(nomes.begin(), nomes.end(), "importante.txt"), nomes.end());

    fs::remove(Raiz() / "LEIAME.TXT");
    fs::remove(Raiz() / "IMPORTANTE.TXT");
    fs::remove(Raiz() / "ação.txt");
    fs::remove_all(Raiz() / "PASTA");
    fs::remove(Raiz() / "ARQUIVO");
    Atualiza();
}

// Names the server spells in lower case: every command on a listed entry sends
// the server's own spelling, while the lists keep showing them upper-cased.
TEST_F(Comandos, LowerCaseEntriesAreOpenedRenamedAndRemoved) {
    CriaPasta("docs");
    std::ofstream(Raiz() / "docs" / "relatorio.pdf") << "pdf";
    std::ofstream(Raiz() / "docs" / "velho.txt") << "velho";
    CriaPasta("docs/sub pasta");
    CriaPasta("docs/arquivo");
    Atualiza();

    // Into the folder.
    Seleciona(J().FtpDiretorio, "DOCS");
    J().FtpDiretorioDblClick();
    ASSERT_TRUE(F().EsperaOcioso());
    EXPECT_TRUE(Caixas::Mostradas().empty());
    ASSERT_EQ(F().Rotulo(), "FTP:\\\\DOCS");
    EXPECT_TRUE(F().ArquivosFtp().contains("RELATORIO.PDF"));

    // A file and a folder renamed: the new names are upper-cased as typed.
    Seleciona(J().FtpArquivos, "VELHO.TXT");
    Caixas::ProximaEntrada("novo.txt");
    Clica("BtnRenomear");
    EXPECT_TRUE(fs::exists(Raiz() / "docs" / "NOVO.TXT"));
    EXPECT_FALSE(fs::exists(Raiz() / "docs" / "velho.txt"));
    Caixas::Limpa();
    Seleciona(J().FtpDiretorio, "ARQUIVO");
    Caixas::ProximaEntrada("morto");
    Clica("BtnRenomear");
    EXPECT_TRUE(fs::exists(Raiz() / "docs" / "MORTO"));
    EXPECT_FALSE(fs::exists(Raiz() / "docs" / "arquivo"));

    // A file deleted and a folder removed.
    Caixas::Limpa();
    Seleciona(J().FtpArquivos, "RELATORIO.PDF");
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Clica("BtnExcluir");
    EXPECT_FALSE(fs::exists(Raiz() / "docs" / "relatorio.pdf"));
    Caixas::Limpa();
    Seleciona(J().FtpDiretorio, "SUB PASTA");
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Clica("BtnApagaDir");
    EXPECT_FALSE(fs::exists(Raiz() / "docs" / "sub pasta"));
    EXPECT_TRUE(F().Conectado());

    J().Ftp([](ftp::FtpClient& c) { c.ChangeDirUp(); });
    fs::remove_all(Raiz() / "docs");
    Atualiza();
}

TEST_F(Comandos, RenameWithoutANewNameOrTargetDoesNothing) {
    CriaArquivo("MESMO.TXT");
    CriaPasta("MESMA");
    Atualiza();
    const auto antes = Recebidos();

    // Cancel, an empty answer and spaces only, on each list.
    for (QListWidget* lista : {J().FtpArquivos, J().FtpDiretorio}) {
        for (const QString& resposta : {QString(), QStringLiteral("    ")}) {
            Caixas::Limpa();
            Seleciona(lista, lista == J().FtpArquivos ? "MESMO.TXT" : "MESMA");
            if (!resposta.isNull())
                Caixas::ProximaEntrada(resposta);
            Clica("BtnRenomear");
            ASSERT_EQ(Caixas::Mostradas().size(), 1u); // only the input box
            EXPECT_EQ(Caixas::Mostradas()[0].tipo, CaixaMostrada::Tipo::Entrada);
        }
    }

    // No remote list focused, and a focused list with nothing selected: no box.
    Caixas::Limpa();
    J().Arquivos->setFocus(Qt::MouseFocusReason);
    Clica("BtnRenomear");
    J().FtpArquivos->setFocus(Qt::MouseFocusReason);
    J().FtpArquivos->clearSelection();
    Clica("BtnRenomear");
    EXPECT_TRUE(Caixas::Mostradas().empty());

    EXPECT_EQ(RecebidosDesde(antes).find("RNFR"), std::string::npos);
    EXPECT_TRUE(fs::exists(Raiz() / "MESMO.TXT"));
    EXPECT_TRUE(fs::exists(Raiz() / "MESMA"));
    fs::remove(Raiz() / "MESMO.TXT");
    fs::remove(Raiz() / "MESMA");
    Atualiza();
}

TEST_F(Comandos, TheParentEntryIsNeverRenamedOrRemoved) {
    // pyftpdlib lists no "..", so the entry is put in as a server that lists it
    // would show it.
    J().FtpDiretorio->insertItem(0, "..");
    const auto antes = Recebidos();

    Seleciona(J().FtpDiretorio, "..");
    Caixas::ProximaEntrada("PAI");
    Clica("BtnRenomear");
    Seleciona(J().FtpDiretorio, "..");
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Clica("BtnApagaDir");

    EXPECT_TRUE(Caixas::Mostradas().empty());
    const std::string recebidos = RecebidosDesde(antes);
    EXPECT_EQ(recebidos.find("RNFR"), std::string::npos) << recebidos;
    EXPECT_EQ(recebidos.find("RMD"), std::string::npos) << recebidos;
    Atualiza();
}

TEST_F(Comandos, ATypedNameWithALineBreakIsRefusedBeforeAnythingIsSent) {
    CriaArquivo("ALVO.TXT");
    CriaPasta("ALVO");
    Atualiza();
    const auto antes = Recebidos();

    struct Caso {
        QListWidget* lista; // nullptr: create a directory
        QString nome;
        QString resposta;
    };
    const QString nul = QStringLiteral("X") + QChar(u'\0') + QStringLiteral("Y");
    for (const Caso& c :
         {Caso{J().FtpArquivos, "ALVO.TXT", "novo\r\nDELE ALVO.TXT"},
          Caso{J().FtpDiretorio, "ALVO", "novo\nRMD ALVO"}, Caso{J().FtpArquivos, "ALVO.TXT", nul},
          Caso{nullptr, {}, "pasta\rDELE ALVO.TXT"}}) {
        Caixas::Limpa();
        if (c.lista)
            Seleciona(c.lista, c.nome);
        Caixas::ProximaEntrada(c.resposta);
        Clica(c.lista ? "BtnRenomear" : "BtnCriaDir");
        ASSERT_EQ(Caixas::Mostradas().size(), 2u);
        EXPECT_EQ(Caixas::Mostradas()[1].texto, "Nome inválido.");
        EXPECT_EQ(Caixas::Mostradas()[1].icone, IconeCaixa::Erro);
    }

    const std::string recebidos = RecebidosDesde(antes);
    for (const char* comando : {"RNFR", "RNTO", "MKD", "DELE", "RMD"})
        EXPECT_EQ(recebidos.find(comando), std::string::npos) << comando << "\n" << recebidos;
    EXPECT_TRUE(fs::exists(Raiz() / "ALVO.TXT"));
    EXPECT_TRUE(fs::exists(Raiz() / "ALVO"));
    fs::remove(Raiz() / "ALVO.TXT");
    fs::remove(Raiz() / "ALVO");
    Atualiza();
}

TEST_F(Comandos, CreateADirectory) {
    // No selection and no focus needed.
    J().Arquivos->setFocus(Qt::MouseFocusReason);
    Caixas::ProximaEntrada("  novo dir  ");
    Clica("BtnCriaDir");
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_EQ(Caixas::Mostradas()[0].titulo, "Criar novo diretório");
    EXPECT_EQ(Caixas::Mostradas()[0].texto, "Informe o nome do diretório");
    EXPECT_TRUE(fs::is_directory(Raiz() / "NOVO DIR"));
    EXPECT_TRUE(F().Diretorios().contains("NOVO DIR"));
    EXPECT_FALSE(J().PnlAguarde->isVisible());

    // Cancel and blanks create nothing.
    const auto antes = Recebidos();
    Clica("BtnCriaDir");
    Caixas::ProximaEntrada("   ");
    Clica("BtnCriaDir");
    EXPECT_EQ(RecebidosDesde(antes).find("MKD"), std::string::npos);

    fs::remove(Raiz() / "NOVO DIR");
    Atualiza();
}

TEST_F(Comandos, ARefusedDirectoryLeavesTheListsAsTheyWere) {
    Atualiza();
    // Changes made on the server since the last listing stay unseen: no refresh.
    CriaArquivo("DEPOIS.TXT");
    const QStringList diretorios = F().Diretorios();
    const QStringList arquivos = F().ArquivosFtp();
    F().Servidor().Deny("MKD");
    const auto antes = Recebidos();

    Caixas::ProximaEntrada("RECUSADO");
    Clica("BtnCriaDir");
    F().Servidor().Allow("MKD");

    EXPECT_EQ(Caixas::Mostradas().size(), 1u); // the input box, no error
    EXPECT_FALSE(fs::exists(Raiz() / "RECUSADO"));
    EXPECT_EQ(F().Diretorios(), diretorios);
    EXPECT_EQ(F().ArquivosFtp(), arquivos);
    EXPECT_FALSE(F().ArquivosFtp().contains("DEPOIS.TXT"));
    const std::string recebidos = RecebidosDesde(antes);
    EXPECT_EQ(recebidos.find("LIST"), std::string::npos) << recebidos;
    EXPECT_EQ(recebidos.find("MLSD"), std::string::npos) << recebidos;
    EXPECT_FALSE(J().PnlAguarde->isVisible());
    EXPECT_TRUE(J().BtnCriaDir->isEnabled());

    fs::remove(Raiz() / "DEPOIS.TXT");
    Atualiza();
}

TEST_F(Comandos, RemoveADirectory) {
    CriaPasta("VAZIA");
    CriaPasta("CHEIA");
    std::ofstream(Raiz() / "CHEIA" / "DENTRO.TXT") << "x";
    Atualiza();

    Seleciona(J().FtpDiretorio, "VAZIA");
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Clica("BtnApagaDir");
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EsperaConfirmacao(Caixas::Mostradas().front(), "Excluir diretório",
                      "Confirma a exclusão do diretório? \r\n\r\nVAZIA");
    EXPECT_FALSE(fs::exists(Raiz() / "VAZIA"));
    EXPECT_FALSE(F().Diretorios().contains("VAZIA"));

    // The server refuses a directory that is not empty: no message, and the
    // refresh shows it still there, selected in the list that has the focus.
    Caixas::Limpa();
    Seleciona(J().FtpDiretorio, "CHEIA");
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Clica("BtnApagaDir");
    EXPECT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_TRUE(fs::exists(Raiz() / "CHEIA" / "DENTRO.TXT"));
    EXPECT_TRUE(F().Diretorios().contains("CHEIA"));
    EXPECT_TRUE(J().FtpDiretorio->hasFocus());
    ASSERT_EQ(J().FtpDiretorio->selectedItems().size(), 1);
    EXPECT_EQ(J().FtpDiretorio->selectedItems().front()->text(), "CHEIA");
    EXPECT_FALSE(J().PnlAguarde->isVisible());
    EXPECT_TRUE(F().Conectado());

    // No and Enter keep it.
    for (RespostaCaixa r : {RespostaCaixa::Nao, RespostaCaixa::Enter}) {
        Seleciona(J().FtpDiretorio, "CHEIA");
        Caixas::ProximaResposta(r);
        Clica("BtnApagaDir");
    }
    EXPECT_TRUE(fs::exists(Raiz() / "CHEIA"));

    fs::remove_all(Raiz() / "CHEIA");
    Atualiza();
}

// "A.TXT" and "a.txt" both show as "A.TXT": a command on either row touches
// that row's file and no other. Run on each row in turn, the two runs touch the
// two different files.
TEST_F(Comandos, TheSelectedRowIsTheFileTheCommandTouches) {
    struct Caso {
        const char* botao;
        const char* verbo; // the command that names the file
    };
    for (const Caso& c : {Caso{"BtnExcluir", "DELE "}, Caso{"BtnRenomear", "RNFR "}}) {
        SCOPED_TRACE(c.botao);
        std::vector<std::string> tocados;
        for (int linha = 0; linha < 2; ++linha) {
            std::ofstream(Raiz() / "A.TXT") << "maiusculo";
            std::ofstream(Raiz() / "a.txt") << "minusculo";
            Atualiza();
            const auto achados = J().FtpArquivos->findItems("A.TXT", Qt::MatchExactly);
            ASSERT_EQ(achados.size(), 2);
            J().FtpArquivos->setFocus(Qt::MouseFocusReason);
            J().FtpArquivos->setCurrentItem(achados[linha]);
            Caixas::Limpa();
            Caixas::ProximaResposta(RespostaCaixa::Sim);
            Caixas::ProximaEntrada("OUTRO.TXT");
            const auto antes = Recebidos();
            Clica(c.botao);
            const std::string recebidos = RecebidosDesde(antes);
            const auto verbo = recebidos.find(c.verbo);
            ASSERT_NE(verbo, std::string::npos) << recebidos;
            const std::string nome =
                recebidos.substr(verbo + 5, recebidos.find('\n', verbo) - verbo - 5);
            // Exactly the file named is gone from its name; the other stays.
            const std::string outro = nome == "A.TXT" ? "a.txt" : "A.TXT";
            EXPECT_FALSE(fs::exists(Raiz() / nome)) << recebidos;
            EXPECT_TRUE(fs::exists(Raiz() / outro)) << recebidos;
            tocados.push_back(nome);
            for (const char* n : {"A.TXT", "a.txt", "OUTRO.TXT"})
                fs::remove(Raiz() / n);
        }
        ASSERT_EQ(tocados.size(), 2u);
        EXPECT_NE(tocados[0], tocados[1]);
    }
    Atualiza();
}

// With "A.TXT" and "a.txt" both listed, renaming either onto the other's
// spelling is refused: the server would replace the other file, or keep two.
TEST_F(Comandos, RenameOntoTheOtherSpellingOfBothListedIsRefused) {
    std::ofstream(Raiz() / "A.TXT") << "maiusculo";
    std::ofstream(Raiz() / "a.txt") << "minusculo";
    Atualiza();
    for (int linha = 0; linha < 2; ++linha) {
        const auto achados = J().FtpArquivos->findItems("A.TXT", Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 2);
        J().FtpArquivos->setFocus(Qt::MouseFocusReason);
        J().FtpArquivos->setCurrentItem(achados[linha]);
        Caixas::Limpa();
        Caixas::ProximaEntrada(linha == 0 ? "a.txt" : "A.TXT");
        const auto antes = Recebidos();
        Clica("BtnRenomear");
        ASSERT_EQ(Caixas::Mostradas().size(), 2u);
        EXPECT_EQ(Caixas::Mostradas()[1].texto,
                  QStringLiteral("Já existe um arquivo com o nome \"A.TXT\"."));
        EXPECT_EQ(RecebidosDesde(antes).find("RNFR"), std::string::npos);
    }
    EXPECT_EQ(ReadAll(Raiz() / "A.TXT"), "maiusculo");
    EXPECT_EQ(ReadAll(Raiz() / "a.txt"), "minusculo");
    fs::remove(Raiz() / "A.TXT");
    fs::remove(Raiz() / "a.txt");
    Atualiza();
}

// Outside full-rights mode the handlers refuse by themselves, even with their
// buttons still enabled: nothing is asked and nothing reaches the server.
TEST_F(Comandos, FullRightsCommandsRefuseOutsideFullRightsMode) {
    CriaArquivo("PROTEGIDO.TXT");
    CriaPasta("PROTEGIDA");
    Atualiza();
    J().FModoInterno = false;
    const auto antes = Recebidos();
    for (const char* botao : {"BtnExcluir", "BtnRenomear", "BtnCriaDir", "BtnApagaDir"}) {
        SCOPED_TRACE(botao);
        Caixas::Limpa();
        Caixas::ProximaEntrada("NOVO");
        Caixas::ProximaResposta(RespostaCaixa::Sim);
        const bool pasta = std::string(botao) == "BtnApagaDir";
        Seleciona(pasta ? J().FtpDiretorio : J().FtpArquivos,
                  pasta ? QStringLiteral("PROTEGIDA") : QStringLiteral("PROTEGIDO.TXT"));
        Clica(botao);
        EXPECT_TRUE(Caixas::Mostradas().empty());
    }
    J().FModoInterno = true;
    const std::string recebidos = RecebidosDesde(antes);
    for (const char* verbo : {"DELE", "RNFR", "MKD", "RMD"})
        EXPECT_EQ(recebidos.find(verbo), std::string::npos) << recebidos;
    EXPECT_TRUE(fs::exists(Raiz() / "PROTEGIDO.TXT"));
    EXPECT_TRUE(fs::exists(Raiz() / "PROTEGIDA"));
    fs::remove(Raiz() / "PROTEGIDO.TXT");
    fs::remove(Raiz() / "PROTEGIDA");
    Atualiza();
}

TEST_F(Comandos, InactiveButtonsEndTheirClickSilently) {
    CriaArquivo("INATIVO.TXT");
    Atualiza();
    Clica("BtnDesconectar");
    ASSERT_FALSE(F().Conectado());
    Caixas::Limpa();

    Caixas::ProximaEntrada("NOVO");
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    for (const char* botao : {"BtnExcluir", "BtnRenomear", "BtnCriaDir", "BtnApagaDir"}) {
        J().FtpArquivos->setFocus(Qt::MouseFocusReason);
        Clica(botao);
    }
    EXPECT_TRUE(Caixas::Mostradas().empty());
    EXPECT_TRUE(fs::exists(Raiz() / "INATIVO.TXT"));
    fs::remove(Raiz() / "INATIVO.TXT");
}

} // namespace
} // namespace zev::test
