// DOWNLOAD of several remote files at once, through the real controls, against
// a real pyftpdlib server: the selection in the remote list, the folder and the
// one question, every file intact, a file that fails among others, a cancel in
// the middle, the company file, and one selected file going the way it always
// went.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixtureTransferencia.h"
#include "FtpChecks.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "SessaoFtp.h"
#include "UntBaixar.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

// What the download window showed when its activation ended and once its
// transfer had ended.
struct VistoLote {
    bool apareceu = false;
    bool painelLote = false;
    QString loteAntes, loteDepois, legenda;
    int barraLote = -1, maximoLote = -1;
    bool sair = false, atualizar = true;
    Desfecho desfecho = Desfecho::NadaFeito;
};

class DownloadLote : public FixtureTransferencia {
protected:
    explicit DownloadLote(OpcoesPrincipal opcoes = {}) : FixtureTransferencia(std::move(opcoes)) {}

    void SetUp() override {
        FixtureTransferencia::SetUp();
        // The local pane shows the folder the files go to.
        f->Diretorios->setDiretorio(QString::fromStdString(PastaLocal().string()));
        f->Arquivos->setPasta(f->Diretorios->Diretorio());
    }

    // The remote list read again after files were put in the company folder.
    void Relista() {
        f.Clica("BtnDesconectar");
        ASSERT_TRUE(f.EsperaOcioso());
        ASSERT_TRUE(f.GaranteConectado());
    }

    void FocaRemota() {
        QApplication::setActiveWindow(&f.Janela());
        f->activateWindow();
        f->FtpArquivos->setFocus();
        ASSERT_TRUE(FixturePrincipal::EsperaAte([this] { return f->FtpArquivos->hasFocus(); }));
    }

    void Clique(const QString& nome, Qt::KeyboardModifiers teclas) {
        const auto achados = f->FtpArquivos->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << nome.toStdString();
        f->FtpArquivos->scrollToItem(achados.front());
        QTest::mouseClick(f->FtpArquivos->viewport(), Qt::LeftButton, teclas,
                          f->FtpArquivos->visualItemRect(achados.front()).center());
    }

    // Ctrl+click on each name in the remote list, as a user picks them.
    void SelecionaVarios(const QStringList& nomes) {
        FocaRemota();
        f->FtpArquivos->clearSelection();
        for (const QString& nome : nomes)
            Clique(nome, Qt::ControlModifier);
        ASSERT_EQ(f->FtpArquivos->selectedItems().size(), nomes.size());
    }

    QStringList Selecionados() {
        QStringList nomes;
        for (int i = 0; i < f->FtpArquivos->count(); ++i)
            if (f->FtpArquivos->item(i)->isSelected())
                nomes << f->FtpArquivos->item(i)->text();
        return nomes;
    }

    // On the next download window, once activated: notes what it shows, runs
    // `durante`, presses DOWNLOAD, notes the end and presses SAIR.
    std::shared_ptr<VistoLote> AgendaJanela(std::function<void(TFrmBaixar&)> durante = nullptr) {
        auto v = std::make_shared<VistoLote>();
        QuandoModal(
            [](QWidget* w) {
                auto* j = qobject_cast<TFrmBaixar*>(w);
                return j && j->Ativada();
            },
            [v, durante](QWidget* w) {
                auto* j = qobject_cast<TFrmBaixar*>(w);
                v->apareceu = true;
                auto* lote = j->findChild<QLabel*>(QStringLiteral("LblLote"));
                auto* barra = j->findChild<QProgressBar*>(QStringLiteral("ProgressoLote"));
                v->painelLote = lote && barra && j->findChild<QWidget*>(QStringLiteral("PnlLote"));
                v->loteAntes = lote ? lote->text() : QString();
                if (durante)
                    durante(*j);
                QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("BtnAtualizar")),
                                  Qt::LeftButton);
                v->loteDepois = lote ? lote->text() : QString();
                v->legenda = j->windowTitle();
                v->barraLote = barra ? barra->value() : -1;
                v->maximoLote = barra ? barra->maximum() : -1;
                v->sair = j->BtnSair->isEnabled();
                v->atualizar = j->BtnAtualizar->isEnabled();
                v->desfecho = j->Resultado().desfecho;
                QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("BtnSair")),
                                  Qt::LeftButton);
            },
            120000);
        return v;
    }

    // DOWNLOAD of what is selected into `pasta`, every question answered Yes.
    std::shared_ptr<VistoLote> BaixaSelecionados(const fs::path& pasta,
                                                 std::function<void(TFrmBaixar&)> durante = {}) {
        auto v = AgendaJanela(std::move(durante));
        Caixas::ProximaPasta(QString::fromStdString(pasta.string()));
        Caixas::ProximaResposta(RespostaCaixa::Sim); // DOWNLOAD DE ARQUIVO
        f.Clica("BtnBaixar");
        EXPECT_TRUE(f.EsperaOcioso(120000));
        EXPECT_TRUE(v->apareceu);
        return v;
    }

    static const CaixaMostrada* Caixa(const QString& titulo) {
        const CaixaMostrada* achada = nullptr;
        for (const CaixaMostrada& c : Caixas::Mostradas())
            if (c.titulo == titulo)
                achada = &c;
        return achada;
    }

    static bool SobrouTemporario(const fs::path& pasta) {
        for (const auto& e : fs::directory_iterator(pasta))
            if (e.path().extension() == ".ZEV")
                return true;
        return false;
    }
};

// Ctrl+click adds and takes away, Shift+click takes the rows between, Ctrl+A
// takes them all; the directory list keeps one row at a time.
TEST_F(DownloadLote, SelecaoDeVariosNaListaRemota) {
    for (const char* nome : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
        EscreveArquivo(f.PastaEmpresa() / nome, nome);
    fs::create_directories(f.PastaEmpresa() / "P1");
    fs::create_directories(f.PastaEmpresa() / "P2");
    Relista();
    FocaRemota();
    // The server lists in its own order, and the folder holds other files.
    const QStringList o = f.ArquivosFtp();
    ASSERT_GE(o.size(), 4);

    Clique(o[0], Qt::NoModifier);
    EXPECT_EQ(Selecionados(), QStringList({o[0]}));
    Clique(o[2], Qt::ControlModifier);
    EXPECT_EQ(Selecionados(), QStringList({o[0], o[2]}));
    Clique(o[0], Qt::ControlModifier);
    EXPECT_EQ(Selecionados(), QStringList({o[2]}));
    Clique(o[1], Qt::NoModifier);
    Clique(o[3], Qt::ShiftModifier);
    EXPECT_EQ(Selecionados(), QStringList({o[1], o[2], o[3]}));
    Clique(o[0], Qt::NoModifier);
    EXPECT_EQ(Selecionados(), QStringList({o[0]}));
    QTest::keyClick(f->FtpArquivos, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selecionados(), o);

    f->FtpDiretorio->setFocus();
    QTest::keyClick(f->FtpDiretorio, Qt::Key_A, Qt::ControlModifier);
    EXPECT_LE(f->FtpDiretorio->selectedItems().size(), 1);
}

// Three files, one of them already in the folder: one folder dialog opening in
// the local pane's folder, one question naming the files and the one replaced
// (No by default), every file byte for byte, the replaced one kept as .Old,
// one closing box, the local pane read again.
TEST_F(DownloadLote, TresArquivosChegamIntactos) {
    const std::string a = Pattern(300 * 1024, 1);
    const std::string b = Pattern(70 * 1024 + 3, 2);
    EscreveArquivo(f.PastaEmpresa() / "NOTAS.XML", a);
    EscreveArquivo(f.PastaEmpresa() / "RELATORIO.PDF", b);
    EscreveArquivo(f.PastaEmpresa() / "VAZIO.TXT", "");
    EscreveArquivo(f.PastaEmpresa() / "FICA.TXT", "não selecionado");
    EscreveArquivo(PastaLocal() / "RELATORIO.PDF", "versão anterior");
    Relista();
    f->Arquivos->Atualiza();
    SelecionaVarios({QStringLiteral("NOTAS.XML"), QStringLiteral("VAZIO.TXT"),
                     QStringLiteral("RELATORIO.PDF")});
    const QStringList ordem = Selecionados();

    const auto v = BaixaSelecionados(PastaLocal());

    EXPECT_TRUE(ReadAll(PastaLocal() / "NOTAS.XML") == a);
    EXPECT_TRUE(ReadAll(PastaLocal() / "RELATORIO.PDF") == b);
    EXPECT_EQ(ReadAll(PastaLocal() / "VAZIO.TXT"), "");
    EXPECT_EQ(ReadAll(PastaLocal() / "RELATORIO.PDF.Old"), "versão anterior");
    EXPECT_FALSE(fs::exists(PastaLocal() / "FICA.TXT"));
    EXPECT_FALSE(SobrouTemporario(PastaLocal()));

    const auto& caixas = Caixas::Mostradas();
    ASSERT_EQ(caixas.size(), 3u);
    EXPECT_EQ(caixas[0].tipo, CaixaMostrada::Tipo::Pasta);
    EXPECT_EQ(caixas[0].pasta, f->Diretorios->Diretorio());
    EXPECT_EQ(caixas[1].titulo, "DOWNLOAD DE ARQUIVO");
    // Files in the list's order (the server's), whatever order they were clicked in.
    EXPECT_EQ(caixas[1].texto,
              QStringLiteral("Confirma o download dos 3 arquivos?\r\n\r\n") +
                  ordem.join(QStringLiteral("\r\n")) +
                  QStringLiteral("\r\n\r\nPara o diretorio: \r\n\r\n") +
                  QString::fromStdString(PastaLocal().string()) +
                  QStringLiteral("\r\n\r\nO arquivo abaixo já existe no diretório selecionado e "
                                 "será substituído:\r\n\r\nRELATORIO.PDF"));
    EXPECT_EQ(caixas[1].icone, IconeCaixa::Pergunta);
    EXPECT_TRUE(caixas[1].padraoNao);
    EXPECT_EQ(caixas[2].titulo, "Download de arquivos");
    EXPECT_EQ(caixas[2].texto,
              "Download concluído com êxito.\r\n\r\nOs 3 arquivos foram baixados.");
    EXPECT_EQ(caixas[2].icone, IconeCaixa::Exclamacao);

    EXPECT_TRUE(v->painelLote);
    EXPECT_EQ(v->loteAntes, "ARQUIVO 1 DE 3");
    EXPECT_EQ(v->loteDepois, "ARQUIVO 3 DE 3");
    EXPECT_EQ(v->legenda, "Dowload Concluído");
    EXPECT_EQ(v->barraLote, v->maximoLote);
    EXPECT_GT(v->maximoLote, 1);
    EXPECT_EQ(v->desfecho, Desfecho::Concluido);
    EXPECT_TRUE(v->sair);
    EXPECT_FALSE(v->atualizar);
    EXPECT_EQ(f->sessao->Tag, 0);
    const QStringList locais = FixturePrincipal::Itens(f->Arquivos);
    EXPECT_TRUE(locais.contains("NOTAS.XML"));
    EXPECT_TRUE(locais.contains("VAZIO.TXT"));
}

// No to the question: nothing is received and the file already there stays.
TEST_F(DownloadLote, NaoNaPerguntaNaoTocaEmNada) {
    EscreveArquivo(f.PastaEmpresa() / "A.TXT", "a novo");
    EscreveArquivo(f.PastaEmpresa() / "B.TXT", "b novo");
    EscreveArquivo(PastaLocal() / "A.TXT", "meu");
    Relista();
    SelecionaVarios({QStringLiteral("A.TXT"), QStringLiteral("B.TXT")});
    Caixas::ProximaPasta(QString::fromStdString(PastaLocal().string()));
    Caixas::ProximaResposta(RespostaCaixa::Nao);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());

    EXPECT_EQ(ReadAll(PastaLocal() / "A.TXT"), "meu");
    EXPECT_FALSE(fs::exists(PastaLocal() / "B.TXT"));
    EXPECT_FALSE(fs::exists(PastaLocal() / "A.TXT.Old"));
    ASSERT_EQ(Caixas::Mostradas().size(), 2u);
    EXPECT_EQ(Caixas::Mostradas()[1].titulo, "DOWNLOAD DE ARQUIVO");
}

// Two entries on the server that show as one name would be one local file:
// refused before anything is asked or received.
TEST_F(DownloadLote, NomesQueSeriamUmSoArquivoSaoRecusados) {
    EscreveArquivo(f.PastaEmpresa() / "nota.xml", "minúsculo");
    EscreveArquivo(f.PastaEmpresa() / "NOTA.XML", "maiúsculo");
    Relista();
    FocaRemota();
    f->FtpArquivos->clearSelection();
    for (int i = 0; i < f->FtpArquivos->count(); ++i) {
        QListWidgetItem* item = f->FtpArquivos->item(i);
        if (item->text() == "NOTA.XML")
            QTest::mouseClick(f->FtpArquivos->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              f->FtpArquivos->visualItemRect(item).center());
    }
    ASSERT_EQ(f->FtpArquivos->selectedItems().size(), 2);
    Caixas::ProximaPasta(QString::fromStdString(PastaLocal().string()));
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());

    ASSERT_EQ(Caixas::Mostradas().size(), 2u);
    const CaixaMostrada& erro = Caixas::Mostradas()[1];
    EXPECT_EQ(erro.icone, IconeCaixa::Erro);
    EXPECT_TRUE(erro.texto.startsWith(
        "Os arquivos abaixo teriam o mesmo nome no diretório selecionado:\r\n\r\nNOTA.XML: "))
        << erro.texto.toStdString();
    EXPECT_FALSE(fs::exists(PastaLocal() / "NOTA.XML"));
}

// One file that cannot be had leaves the others alone, and the box names it
// and says why: a folder holds its local name, or it went from the server
// after the listing.
TEST_F(DownloadLote, ArquivoQueFalhaNaoImpedeOsOutros) {
    struct Caso {
        const char* nome;
        std::function<void()> antes;              // before the click
        std::function<void(TFrmBaixar&)> durante; // before DOWNLOAD
        std::string motivo;                       // how the reason begins
    };
    const fs::path local = PastaLocal();
    const fs::path empresa = f.PastaEmpresa();
    const Caso casos[] = {
        {"pasta local com o nome", [local] { fs::create_directories(local / "B.TXT"); }, nullptr,
         "O arquivo foi recebido, mas não pôde ser gravado como \"" + (local / "B.TXT").string() +
             "\".\r\n\r\nOs dados recebidos foram mantidos em \"" + (local / "B.TXT.ZEV").string() +
             "\"."},
        {"apagado no servidor depois da listagem", nullptr,
         [empresa](TFrmBaixar&) { fs::remove(empresa / "B.TXT"); },
         "O servidor recusou a operação.\n550 "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Caixas::Limpa();
        for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) {
            fs::remove_all(local / n);
            fs::remove(local / (std::string(n) + ".ZEV"));
        }
        EscreveArquivo(empresa / "A.TXT", "primeiro");
        EscreveArquivo(empresa / "B.TXT", "segundo");
        EscreveArquivo(empresa / "C.TXT", "terceiro");
        if (c.antes)
            c.antes();
        Relista();
        SelecionaVarios(
            {QStringLiteral("A.TXT"), QStringLiteral("B.TXT"), QStringLiteral("C.TXT")});

        const auto v = BaixaSelecionados(local, c.durante);

        EXPECT_EQ(ReadAll(local / "A.TXT"), "primeiro");
        EXPECT_EQ(ReadAll(local / "C.TXT"), "terceiro");
        EXPECT_FALSE(fs::is_regular_file(local / "B.TXT"));
        const CaixaMostrada* fim = Caixa(QStringLiteral("Download de arquivos"));
        ASSERT_NE(fim, nullptr);
        EXPECT_TRUE(fim->texto.startsWith(
            QStringLiteral("Foram baixados 2 de 3 arquivos.\r\n\r\nNão foram baixados:\r\n\r\n"
                           "B.TXT\r\n") +
            QString::fromStdString(c.motivo)))
            << fim->texto.toStdString();
        EXPECT_TRUE(TerminouEmErro(Direcao::Download, v->legenda));
        EXPECT_EQ(v->desfecho, Desfecho::Falhou);
        EXPECT_EQ(v->loteDepois, "ARQUIVO 3 DE 3");
        EXPECT_TRUE(v->sair);
        EXPECT_TRUE(f.Conectado());
    }
}

// Esc in the middle of the second file, answered Yes: the first stays, the
// user's own file of the second name is back under its name, nothing half
// received is left, the third is not fetched, and the box says so.
TEST_F(DownloadLote, CancelarNoMeioDoLote) {
    for (const char* nome : {"A.BIN", "B.BIN", "C.BIN"})
        EscreveArquivo(f.PastaEmpresa() / nome, nome);
    Relista();
    // The server lists in its own order: the large file is the second listed.
    const QStringList ordem = f.ArquivosFtp().filter(QStringLiteral(".BIN"));
    ASSERT_EQ(ordem.size(), 3);
    const QString meio = ordem[1];
    const std::string grande = Pattern(16 * 1024 * 1024, 5);
    EscreveArquivo(f.PastaEmpresa() / meio.toStdString(), grande);
    EscreveArquivo(PastaLocal() / meio.toStdString(), "versão anterior");
    SelecionaVarios(ordem);
    f.Servidor().Drip(64 * 1024);
    bool pediu = false;

    const auto v = BaixaSelecionados(PastaLocal(), [&](TFrmBaixar& j) {
        // Once the second file's bytes are moving, the user presses Esc.
        auto* vez = new QTimer(&j);
        QObject::connect(vez, &QTimer::timeout, &j, [&, vez, janela = &j] {
            if (pediu || janela->LblLote->text() != "ARQUIVO 2 DE 3" || janela->FTransferido <= 0)
                return;
            pediu = true;
            vez->stop();
            Caixas::ProximaResposta(RespostaCaixa::Sim); // Deseja cancelar a transferência?
            QTest::keyClick(janela, Qt::Key_Escape);
        });
        vez->start(10);
    });
    f.Servidor().Drip(0);

    ASSERT_TRUE(pediu);
    EXPECT_EQ(ReadAll(PastaLocal() / ordem[0].toStdString()), ordem[0].toStdString());
    EXPECT_EQ(ReadAll(PastaLocal() / meio.toStdString()), "versão anterior");
    EXPECT_FALSE(fs::exists(PastaLocal() / (meio.toStdString() + ".Old")));
    EXPECT_FALSE(fs::exists(PastaLocal() / ordem[2].toStdString()));
    // What the file under way received stays for the next try to go on from.
    EXPECT_TRUE(fs::remove(PastaLocal() / (meio.toStdString() + ".ZEV")));
    EXPECT_FALSE(SobrouTemporario(PastaLocal()));
    const CaixaMostrada* fim = Caixa(QStringLiteral("Download de arquivos"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto, QStringLiteral("Foi baixado 1 de 3 arquivos.\r\n\r\nNão foram "
                                         "baixados:\r\n\r\n") +
                              meio + QStringLiteral(", ") + ordem[2] +
                              QStringLiteral("\r\n\r\nDownload cancelado pelo usuário."));
    EXPECT_EQ(fim->icone, IconeCaixa::Informacao);
    EXPECT_EQ(v->desfecho, Desfecho::Cancelado);
    EXPECT_EQ(v->legenda, "Transferência cancelada");
    EXPECT_LT(v->barraLote, v->maximoLote);
    // Connected again, in the same folder.
    EXPECT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
}

// Into the folder of the company file, with a remote file whose temporary
// name would be the company file's: that file is received under another
// temporary name and the company file stays as it was.
TEST_F(DownloadLote, ArquivoDaEmpresaIntocado) {
    const fs::path arquivoEmpresa = f.ArquivoEmpresa();
    const std::string conteudoEmpresa = ReadAll(arquivoEmpresa);
    ASSERT_EQ(arquivoEmpresa.filename(), "FTP.ZEV");
    EscreveArquivo(f.PastaEmpresa() / "FTP", "conteúdo remoto");
    EscreveArquivo(f.PastaEmpresa() / "OUTRO.TXT", "outro");
    Relista();
    SelecionaVarios({QStringLiteral("FTP"), QStringLiteral("OUTRO.TXT")});

    const auto v = BaixaSelecionados(arquivoEmpresa.parent_path());

    EXPECT_EQ(ReadAll(arquivoEmpresa), conteudoEmpresa);
    EXPECT_EQ(ReadAll(arquivoEmpresa.parent_path() / "FTP"), "conteúdo remoto");
    EXPECT_EQ(ReadAll(arquivoEmpresa.parent_path() / "OUTRO.TXT"), "outro");
    EXPECT_FALSE(fs::exists(arquivoEmpresa.parent_path() / "FTP.1.ZEV"));
    EXPECT_EQ(v->desfecho, Desfecho::Concluido);
}

// The line drops in the middle of the batch, more than once: the window
// connects again, the file under way goes on where it stopped, the others
// follow, and every file arrives whole.
TEST_F(DownloadLote, ConexaoCaiNoMeioDoLoteEContinua) {
    const std::string grande = Pattern(1024 * 1024, 7);
    EscreveArquivo(f.PastaEmpresa() / "A.BIN", "primeiro");
    EscreveArquivo(f.PastaEmpresa() / "B.BIN", grande);
    EscreveArquivo(f.PastaEmpresa() / "C.BIN", "terceiro");
    Relista();
    SelecionaVarios({QStringLiteral("A.BIN"), QStringLiteral("B.BIN"), QStringLiteral("C.BIN")});
    f.Servidor().DieAfterBytes(300 * 1024);
    f.Config().esperaReconexaoPorcento = 10;

    const auto v = BaixaSelecionados(PastaLocal());
    f.Servidor().DieAfterBytes(-1);

    EXPECT_EQ(ReadAll(PastaLocal() / "A.BIN"), "primeiro");
    EXPECT_TRUE(ReadAll(PastaLocal() / "B.BIN") == grande);
    EXPECT_EQ(ReadAll(PastaLocal() / "C.BIN"), "terceiro");
    EXPECT_FALSE(SobrouTemporario(PastaLocal()));
    const CaixaMostrada* fim = Caixa(QStringLiteral("Download de arquivos"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto, "Download concluído com êxito.\r\n\r\nOs 3 arquivos foram baixados.");
    EXPECT_EQ(v->desfecho, Desfecho::Concluido);
    EXPECT_EQ(v->barraLote, v->maximoLote);
    EXPECT_TRUE(f.Conectado());
}

// The line drops in the middle of the second file and cannot be made again:
// the first stays, the second fails with the reason, the third is not tried.
TEST_F(DownloadLote, ConexaoQueNaoVoltaInterrompeOLote) {
    for (const char* nome : {"A.BIN", "B.BIN", "C.BIN"})
        EscreveArquivo(f.PastaEmpresa() / nome, nome);
    Relista();
    const QStringList ordem = f.ArquivosFtp().filter(QStringLiteral(".BIN"));
    ASSERT_EQ(ordem.size(), 3);
    EscreveArquivo(f.PastaEmpresa() / ordem[1].toStdString(), Pattern(512 * 1024, 3));
    SelecionaVarios(ordem);
    f.Servidor().DieAfterBytes(100 * 1024);
    f.Servidor().DieOn("USER"); // every new session dies at its login
    f.Config().esperaReconexaoPorcento = 10;

    const auto v = BaixaSelecionados(PastaLocal());
    f.Servidor().LiveOn("USER");
    f.Servidor().DieAfterBytes(-1);

    EXPECT_EQ(ReadAll(PastaLocal() / ordem[0].toStdString()), ordem[0].toStdString());
    EXPECT_FALSE(fs::exists(PastaLocal() / ordem[1].toStdString()));
    EXPECT_FALSE(fs::exists(PastaLocal() / ordem[2].toStdString()));
    // What the file under way received stays for the next try to go on from.
    EXPECT_TRUE(fs::remove(PastaLocal() / (ordem[1].toStdString() + ".ZEV")));
    EXPECT_FALSE(SobrouTemporario(PastaLocal()));
    const std::vector<std::string> recebidos = f.Servidor().Received();
    // The two logins before, then five attempts for the second file and none
    // for the third.
    EXPECT_EQ(std::count_if(recebidos.begin(), recebidos.end(),
                            [](const std::string& l) { return l.rfind("USER ", 0) == 0; }),
              2 + 5);
    EXPECT_EQ(UltimaCaixa(QStringLiteral("Download de arquivos")),
              QStringLiteral("Foi baixado 1 de 3 arquivos.\r\n\r\nNão foram baixados:\r\n\r\n") +
                  ordem[1] + QStringLiteral("\r\nO servidor encerrou a conexão.\r\n\r\n") +
                  ordem[2] +
                  QStringLiteral("\r\nDownload interrompido: sem conexão com o servidor."));
    EXPECT_TRUE(TerminouEmErro(Direcao::Download, v->legenda));
    EXPECT_FALSE(f->PnlAguarde->isVisible());
    EXPECT_EQ(f->sessao->Tag, 0);
}

OpcoesPrincipal ServidorComHash() {
    OpcoesPrincipal o;
    o.servidor.hash = true;
    return o;
}

class DownloadLoteComHash : public DownloadLote {
protected:
    DownloadLoteComHash() : DownloadLote(ServidorComHash()) {}
};

// Each file is compared with the server's hash of it: the closing box says
// so; a file whose hash does not match is not put in place, the other is.
TEST_F(DownloadLoteComHash, CadaArquivoConferido) {
    EscreveArquivo(f.PastaEmpresa() / "A.XML", "um");
    EscreveArquivo(f.PastaEmpresa() / "B.XML", "dois");
    Relista();
    SelecionaVarios({QStringLiteral("A.XML"), QStringLiteral("B.XML")});
    BaixaSelecionados(PastaLocal());
    EXPECT_EQ(ReadAll(PastaLocal() / "A.XML"), "um");
    EXPECT_EQ(ReadAll(PastaLocal() / "B.XML"), "dois");
    EXPECT_EQ(UltimaCaixa(QStringLiteral("Download de arquivos")),
              "Download concluído com êxito.\r\n\r\nOs 2 arquivos foram baixados.\r\n"
              "Arquivo conferido pelo servidor (SHA-256).");

    Caixas::Limpa();
    EscreveArquivo(PastaLocal() / "A.XML", "meu");
    f.Servidor().HashFault("lie");
    SelecionaVarios({QStringLiteral("A.XML"), QStringLiteral("B.XML")});
    const auto v = BaixaSelecionados(PastaLocal());
    EXPECT_EQ(v->desfecho, Desfecho::Falhou);
    const QString texto = UltimaCaixa(QStringLiteral("Download de arquivos"));
    EXPECT_TRUE(texto.startsWith(
        QStringLiteral("Nenhum dos 2 arquivos foi baixado.\r\n\r\nNão foram baixados:\r\n\r\n")))
        << texto.toStdString();
    for (const char* nome : {"A.XML", "B.XML"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(nome) +
                                   QStringLiteral("\r\nO conteúdo do arquivo recebido não confere "
                                                  "com o arquivo no servidor.")))
            << texto.toStdString();
    // The user's file is back under its own name.
    EXPECT_EQ(ReadAll(PastaLocal() / "A.XML"), "meu");
    EXPECT_FALSE(fs::exists(PastaLocal() / "A.XML.Old"));
    EXPECT_FALSE(SobrouTemporario(PastaLocal()));
}

// One file selected: the save dialog, the question for one file and a window
// without the batch's band, as always.
TEST_F(DownloadLote, UmArquivoSelecionadoSegueComoSempre) {
    EscreveArquivo(f.PastaEmpresa() / "A.TXT", "um");
    EscreveArquivo(f.PastaEmpresa() / "B.TXT", "outro");
    Relista();
    SelecionaVarios({QStringLiteral("A.TXT")});
    auto v = AgendaJanela();
    Caixas::ProximoArquivo(QString::fromStdString((PastaLocal() / "A.TXT").string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());

    EXPECT_EQ(ReadAll(PastaLocal() / "A.TXT"), "um");
    EXPECT_FALSE(fs::exists(PastaLocal() / "B.TXT"));
    const auto& caixas = Caixas::Mostradas();
    ASSERT_EQ(caixas.size(), 3u);
    EXPECT_EQ(caixas[0].tipo, CaixaMostrada::Tipo::SalvarArquivo);
    EXPECT_EQ(caixas[0].texto, "A.TXT");
    EXPECT_EQ(caixas[1].texto,
              QStringLiteral("Confirma o download do arquivo?\r\n\r\nA.TXT\r\n\r\nPara o "
                             "diretorio: \r\n\r\n") +
                  QString::fromStdString((PastaLocal() / "A.TXT").string()));
    EXPECT_EQ(caixas[2].texto, "Download concluído com êxito.");
    EXPECT_FALSE(v->painelLote);
    EXPECT_EQ(v->legenda, "Dowload Concluído");
}

} // namespace
} // namespace zev::test
