// UPLOAD of several local files at once, through the real controls, against a
// real pyftpdlib server: the one question, the window that follows the batch,
// every file intact under its final name, a file the server refuses among
// others, a connection lost and a cancel in the middle, and names that would
// meet on the server.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixtureTransferencia.h"
#include "FtpChecks.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "Progresso.h"
#include "SessaoFtp.h"
#include "TextoAscii.h"
#include "UntAtualiza.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

long Recebidos(const PyFtpServer& servidor, const std::string& verbo) {
    const auto linhas = servidor.Received();
    return std::count_if(linhas.begin(), linhas.end(), [&](const std::string& l) {
        return l.rfind(verbo, 0) == 0 && (l.size() == verbo.size() || l[verbo.size()] == ' ');
    });
}

// What the upload window showed when its activation ended and once its
// transfer had ended.
struct VistoLote {
    bool apareceu = false;
    bool painelLote = false;
    int altura = 0;
    QString loteAntes, loteDepois, nomeDepois, legenda;
    int barraLote = -1, maximoLote = -1;
    bool sair = false, atualizar = true;
    Desfecho desfecho = Desfecho::NadaFeito;
};

class EnvioLote : public FixtureTransferencia {
protected:
    // Ctrl+click on each name in the local file list, as a user picks them.
    void SelecionaVarios(const QStringList& nomes) {
        f->Diretorios->setDiretorio(QString::fromStdString(PastaLocal().string()));
        f->Arquivos->setPasta(f->Diretorios->Diretorio());
        f->Arquivos->clearSelection();
        for (const QString& nome : nomes) {
            const auto achados = f->Arquivos->findItems(nome, Qt::MatchExactly);
            ASSERT_EQ(achados.size(), 1) << nome.toStdString();
            f->Arquivos->scrollToItem(achados.front());
            QTest::mouseClick(f->Arquivos->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              f->Arquivos->visualItemRect(achados.front()).center());
        }
        ASSERT_EQ(f->Arquivos->Selecionados().size(), nomes.size());
    }

    // Every file of the local list: Ctrl+A in the list.
    void SelecionaTodos() {
        f->Diretorios->setDiretorio(QString::fromStdString(PastaLocal().string()));
        f->Arquivos->setPasta(f->Diretorios->Diretorio());
        QApplication::setActiveWindow(&f.Janela());
        f->Arquivos->setFocus();
        QTest::keyClick(f->Arquivos, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(f->Arquivos->Selecionados().size(), f->Arquivos->count());
    }

    // On the next upload window, once activated: notes what it shows, runs
    // `durante` (it may schedule what happens while the batch runs), presses
    // UPLOAD, notes the end and presses SAIR.
    std::shared_ptr<VistoLote> AgendaJanela(std::function<void(TFrmAtualiza&)> durante = nullptr) {
        auto v = std::make_shared<VistoLote>();
        QuandoModal(
            [](QWidget* w) {
                auto* j = qobject_cast<TFrmAtualiza*>(w);
                return j && j->Ativada();
            },
            [v, durante](QWidget* w) {
                auto* j = qobject_cast<TFrmAtualiza*>(w);
                v->apareceu = true;
                auto* lote = j->findChild<QLabel*>(QStringLiteral("LblLote"));
                auto* barra = j->findChild<QProgressBar*>(QStringLiteral("ProgressoLote"));
                v->painelLote = lote && barra && j->findChild<QWidget*>(QStringLiteral("PnlLote"));
                v->altura = j->height();
                v->loteAntes = lote ? lote->text() : QString();
                if (durante)
                    durante(*j);
                QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("BtnAtualizar")),
                                  Qt::LeftButton);
                v->loteDepois = lote ? lote->text() : QString();
                v->nomeDepois = j->EdtNome->text();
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

    // UPLOAD of what is selected, every question answered Yes.
    std::shared_ptr<VistoLote>
    EnviaSelecionados(std::function<void(TFrmAtualiza&)> durante = nullptr) {
        auto v = AgendaJanela(std::move(durante));
        Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
        Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
        f.Clica("BtnEnviar");
        EXPECT_TRUE(f.EsperaOcioso(120000));
        EXPECT_TRUE(v->apareceu);
        return v;
    }

    const CaixaMostrada* Caixa(const QString& titulo) const {
        const CaixaMostrada* achada = nullptr;
        for (const CaixaMostrada& c : Caixas::Mostradas())
            if (c.titulo == titulo)
                achada = &c;
        return achada;
    }
};

TEST_F(EnvioLote, DoisArquivosChegamIntactos) {
    const std::string a = Pattern(300 * 1024, 1);
    const std::string b = Pattern(70 * 1024 + 3, 2);
    EscreveArquivo(PastaLocal() / "notas.xml", a);
    EscreveArquivo(PastaLocal() / Utf8ToPath("RELATÓRIO AÇÃO.PDF"), b);
    EscreveArquivo(PastaLocal() / "fica.txt", "não selecionado");
    // An older version under one of the final names is replaced.
    EscreveArquivo(f.PastaEmpresa() / "NOTAS.XML", "versão anterior");
    SelecionaVarios({QStringLiteral("notas.xml"), QStringLiteral("RELATÓRIO AÇÃO.PDF")});
    const long listagensAntes = Recebidos(f.Servidor(), "MLSD");

    const auto v = EnviaSelecionados();

    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "NOTAS.XML"), a);
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / Utf8ToPath("RELATÓRIO AÇÃO.PDF")), b);
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "FICA.TXT"));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "NOTAS.SUB"));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / Utf8ToPath("RELATÓRIO AÇÃO.SUB")));
    EXPECT_EQ(Recebidos(f.Servidor(), "DELE"), 0);
    // One listing for the temporary names, one refresh at the end.
    EXPECT_EQ(Recebidos(f.Servidor(), "MLSD") - listagensAntes, 2);

    const CaixaMostrada* pergunta = Caixa(QStringLiteral("ENVIAR ARQUIVO"));
    ASSERT_NE(pergunta, nullptr);
    EXPECT_EQ(pergunta->texto,
              QStringLiteral("Confirma o envio dos 2 arquivos?\r\n\r\nnotas.xml\r\n"
                             "RELATÓRIO AÇÃO.PDF\r\n\r\nPara o diretorio: "
                             "\r\n\r\nFTP:\\\\ACME"));
    EXPECT_EQ(pergunta->icone, IconeCaixa::Pergunta);
    EXPECT_FALSE(pergunta->padraoNao);
    const auto& caixas = Caixas::Mostradas();
    ASSERT_EQ(caixas.size(), 3u);
    EXPECT_EQ(caixas[1].titulo, "Enviar atualização");
    EXPECT_EQ(caixas[1].texto, "Confirma o envio da atualização de 2 arquivos?");
    EXPECT_EQ(caixas[2].titulo, "Enviar atualização");
    EXPECT_EQ(caixas[2].texto,
              "Atualização concluída com êxito.\r\n\r\nOs 2 arquivos foram enviados.");
    EXPECT_EQ(caixas[2].icone, IconeCaixa::Exclamacao);

    EXPECT_TRUE(v->painelLote);
    EXPECT_GT(v->altura, 370);
    EXPECT_EQ(v->loteAntes, "ARQUIVO 1 DE 2");
    EXPECT_EQ(v->loteDepois, "ARQUIVO 2 DE 2");
    EXPECT_EQ(v->nomeDepois, "RELATÓRIO AÇÃO.PDF");
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_EQ(v->barraLote, v->maximoLote);
    EXPECT_GT(v->maximoLote, 1);
    EXPECT_EQ(v->desfecho, Desfecho::Concluido);
    EXPECT_TRUE(v->sair);
    EXPECT_FALSE(v->atualizar);
    EXPECT_EQ(f->sessao->Tag, 0);
    EXPECT_TRUE(f.ArquivosFtp().contains("NOTAS.XML"));
    EXPECT_TRUE(f.ArquivosFtp().contains("RELATÓRIO AÇÃO.PDF"));
}

TEST_F(EnvioLote, CemArquivosChegamIntactos) {
    std::vector<std::string> conteudos;
    for (int i = 0; i < 100; ++i) {
        // Empty, small and a few of several blocks.
        const std::size_t tamanho = i == 0 ? 0 : (i % 10 == 0 ? 200 * 1024 + i : 37 * i);
        conteudos.push_back(Pattern(tamanho, i));
        EscreveArquivo(PastaLocal() / ("nota-" + std::to_string(1000 + i) + ".xml"),
                       conteudos.back());
    }
    SelecionaTodos();

    const auto v = EnviaSelecionados();

    for (int i = 0; i < 100; ++i) {
        const fs::path final = f.PastaEmpresa() / ("NOTA-" + std::to_string(1000 + i) + ".XML");
        ASSERT_TRUE(fs::exists(final)) << final;
        EXPECT_TRUE(ReadAll(final) == conteudos[static_cast<std::size_t>(i)]) << final;
    }
    for (const auto& e : fs::directory_iterator(f.PastaEmpresa()))
        EXPECT_NE(e.path().extension(), ".SUB") << e.path();
    const CaixaMostrada* pergunta = Caixa(QStringLiteral("ENVIAR ARQUIVO"));
    ASSERT_NE(pergunta, nullptr);
    EXPECT_TRUE(pergunta->texto.startsWith(
        QStringLiteral("Confirma o envio dos 100 arquivos?\r\n\r\nnota-1000.xml\r\n")));
    EXPECT_TRUE(pergunta->texto.contains(QStringLiteral("nota-1009.xml\r\ne mais 90\r\n")));
    EXPECT_FALSE(pergunta->texto.contains(QStringLiteral("nota-1010.xml")));
    const CaixaMostrada* fim = Caixa(QStringLiteral("Enviar atualização"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto,
              "Atualização concluída com êxito.\r\n\r\nOs 100 arquivos foram enviados.");
    EXPECT_EQ(v->loteDepois, "ARQUIVO 100 DE 100");
    EXPECT_EQ(v->barraLote, v->maximoLote);
    EXPECT_EQ(v->legenda, "Concluído");
}

// A folder on the server under one file's final name: the server takes the
// content but will neither rename onto the folder nor delete it. That file
// fails alone; the others arrive, and the box names it and says where its
// content stayed.
TEST_F(EnvioLote, ArquivoRecusadoNaoImpedeOsOutros) {
    fs::create_directories(f.PastaEmpresa() / "B.TXT");
    EscreveArquivo(PastaLocal() / "a.txt", "primeiro");
    EscreveArquivo(PastaLocal() / "b.txt", "segundo");
    EscreveArquivo(PastaLocal() / "c.txt", "terceiro");
    SelecionaVarios({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});

    const auto v = EnviaSelecionados();

    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "A.TXT"), "primeiro");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "C.TXT"), "terceiro");
    EXPECT_TRUE(fs::is_directory(f.PastaEmpresa() / "B.TXT"));
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "B.SUB"), "segundo");
    const CaixaMostrada* fim = Caixa(QStringLiteral("Enviar atualização"));
    ASSERT_NE(fim, nullptr);
    EXPECT_TRUE(fim->texto.startsWith(
        QStringLiteral("Foram enviados 2 de 3 arquivos.\r\n\r\nNão foram enviados:\r\n\r\nB.TXT\r\n"
                       "O servidor recusou a operação.\n550 ")))
        << fim->texto.toStdString();
    EXPECT_TRUE(fim->texto.endsWith(QStringLiteral(
        "\r\nO conteúdo novo ficou no servidor como \"B.SUB\"; \"B.TXT\" não foi alterado.")))
        << fim->texto.toStdString();
    EXPECT_TRUE(TerminouEmErro(Direcao::Envio, v->legenda));
    EXPECT_EQ(v->desfecho, Desfecho::Falhou);
    EXPECT_TRUE(v->sair);
    EXPECT_FALSE(v->atualizar);
    EXPECT_TRUE(f.Conectado());
}

// The connection drops every 100 KiB of data in the middle of the second
// file: each time the window connects again, the file goes on where it
// stopped, and the batch goes on with the files after it.
TEST_F(EnvioLote, ConexaoCaiNoMeioDoLoteEVolta) {
    EscreveArquivo(PastaLocal() / "a.bin", Pattern(10 * 1024, 1));
    EscreveArquivo(PastaLocal() / "b.bin", Pattern(512 * 1024, 2));
    EscreveArquivo(PastaLocal() / "c.bin", Pattern(10, 3));
    EscreveArquivo(f.PastaEmpresa() / "B.BIN", "versão anterior");
    SelecionaVarios({QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")});
    f.Servidor().DieAfterBytes(100 * 1024);

    const auto v = EnviaSelecionados();
    f.Servidor().DieAfterBytes(-1);

    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "A.BIN"), Pattern(10 * 1024, 1));
    EXPECT_TRUE(ReadAll(f.PastaEmpresa() / "B.BIN") == Pattern(512 * 1024, 2));
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "C.BIN"), Pattern(10, 3));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "B.SUB"));
    // B.BIN went in pieces, one APPE each, from where the last one stopped.
    EXPECT_GE(Recebidos(f.Servidor(), "APPE"), 6);
    EXPECT_GE(Recebidos(f.Servidor(), "REST"), 4);
    const CaixaMostrada* fim = Caixa(QStringLiteral("Enviar atualização"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto, "Atualização concluída com êxito.\r\n\r\nOs 3 arquivos foram enviados.");
    EXPECT_EQ(v->desfecho, Desfecho::Concluido);
    EXPECT_EQ(v->loteDepois, "ARQUIVO 3 DE 3");
    EXPECT_EQ(v->barraLote, v->maximoLote);
    EXPECT_EQ(f->sessao->Tag, 0);
}

// The connection drops in the middle of the second file and every attempt to
// connect again fails: the first stays where it arrived, the second keeps the
// old version of its name, the rest are not tried, and the box says which did
// not go.
TEST_F(EnvioLote, ConexaoCaiNoMeioDoLoteENaoVolta) {
    EscreveArquivo(PastaLocal() / "a.bin", Pattern(10 * 1024, 1));
    EscreveArquivo(PastaLocal() / "b.bin", Pattern(512 * 1024, 2));
    EscreveArquivo(PastaLocal() / "c.bin", Pattern(10, 3));
    EscreveArquivo(PastaLocal() / "d.bin", Pattern(10, 4));
    EscreveArquivo(f.PastaEmpresa() / "B.BIN", "versão anterior");
    SelecionaVarios({QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin"),
                     QStringLiteral("d.bin")});
    f.Servidor().DieAfterBytes(100 * 1024);
    f.Servidor().DieOn("USER");

    const auto v = EnviaSelecionados();
    f.Servidor().DieAfterBytes(-1);
    f.Servidor().LiveOn("USER");

    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "A.BIN"), Pattern(10 * 1024, 1));
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "B.BIN"), "versão anterior");
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "C.BIN"));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "D.BIN"));
    EXPECT_EQ(Recebidos(f.Servidor(), "APPE"), 2);
    // The first connection, then five attempts to connect again.
    EXPECT_EQ(Recebidos(f.Servidor(), "USER"), 6);
    const CaixaMostrada* fim = Caixa(QStringLiteral("Enviar atualização"));
    ASSERT_NE(fim, nullptr);
    EXPECT_TRUE(fim->texto.startsWith(
        QStringLiteral("Foi enviado 1 de 4 arquivos.\r\n\r\nNão foram enviados:\r\n\r\nB.BIN\r\n")))
        << fim->texto.toStdString();
    EXPECT_TRUE(fim->texto.endsWith(
        QStringLiteral("\r\n\r\nC.BIN, D.BIN\r\nEnvio interrompido: sem conexão com o servidor.")))
        << fim->texto.toStdString();
    EXPECT_TRUE(TerminouEmErro(Direcao::Envio, v->legenda));
    // The bar holds the one file sent, not the whole batch.
    EXPECT_EQ(v->barraLote, PosicaoBarra(10 * 1024 + 512 * 1024 + 20, 10 * 1024));
    EXPECT_TRUE(v->sair);
    EXPECT_FALSE(f->PnlAguarde->isVisible());
    EXPECT_EQ(f->sessao->Tag, 0);
}

// Esc in the middle of the second file, answered Yes: that file ends at once
// with the old version of its name untouched and its temporary file removed
// once connected again; the third is not sent; the box says so.
TEST_F(EnvioLote, CancelarNoMeioDoLote) {
    const std::string grande = Pattern(16 * 1024 * 1024, 5);
    EscreveArquivo(PastaLocal() / "a.bin", "primeiro");
    EscreveArquivo(PastaLocal() / "b.bin", grande);
    EscreveArquivo(PastaLocal() / "c.bin", "terceiro");
    EscreveArquivo(f.PastaEmpresa() / "B.BIN", "versão anterior");
    SelecionaVarios({QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")});
    f.Servidor().Drip(64 * 1024);
    bool pediu = false;

    const auto v = EnviaSelecionados([&](TFrmAtualiza& j) {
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
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "A.BIN"), "primeiro");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "B.BIN"), "versão anterior");
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "B.SUB"));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "C.BIN"));
    const CaixaMostrada* fim = Caixa(QStringLiteral("Enviar atualização"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto, "Foi enviado 1 de 3 arquivos.\r\n\r\nNão foram enviados:\r\n\r\n"
                          "B.BIN, C.BIN\r\n\r\nEnvio cancelado pelo usuário.");
    // The user's own choice, not an error.
    EXPECT_EQ(fim->icone, IconeCaixa::Informacao);
    // The bar holds the one file sent, not the whole batch.
    EXPECT_EQ(v->barraLote, PosicaoBarra(static_cast<qint64>(grande.size()) + 16, 8));
    EXPECT_LT(v->barraLote, v->maximoLote);
    EXPECT_EQ(v->desfecho, Desfecho::Cancelado);
    EXPECT_EQ(v->legenda, "Transferência cancelada");
    EXPECT_TRUE(v->sair);
    // Connected again, in the same folder.
    EXPECT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
    EXPECT_TRUE(f.ArquivosFtp().contains("A.BIN"));
}

// On a server that will not rename over a file, the connection drops on the
// delete of the second file's previous version: the window looks again and
// the box says that the previous file is still there.
TEST_F(EnvioLote, ExclusaoDoAnteriorSemResposta) {
    EscreveArquivo(PastaLocal() / "a.txt", "primeiro");
    EscreveArquivo(PastaLocal() / "b.txt", "segundo");
    EscreveArquivo(f.PastaEmpresa() / "B.TXT", "anterior");
    SelecionaVarios({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    f.Servidor().RenameReplaces(false);
    f.Servidor().DieOnceOn("DELE");

    const auto v = EnviaSelecionados();
    f.Servidor().RenameReplaces(true);

    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "A.TXT"), "primeiro");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "B.TXT"), "anterior");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "B.SUB"), "segundo");
    const CaixaMostrada* fim = Caixa(QStringLiteral("Enviar atualização"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto, "Foi enviado 1 de 2 arquivos.\r\n\r\nNão foram enviados:\r\n\r\n"
                          "B.TXT\r\nO servidor encerrou a conexão.\r\nO conteúdo novo ficou no "
                          "servidor como \"B.SUB\"; \"B.TXT\" não foi alterado.");
    EXPECT_TRUE(TerminouEmErro(Direcao::Envio, v->legenda));
    EXPECT_TRUE(f.Conectado());
}

// A file that grows while it is sent is not renamed, and the box gives it the
// sentence the upload of one file gives; the other file arrives.
TEST_F(EnvioLote, ArquivoQueCresceDuranteOEnvio) {
    const std::string grande = Pattern(512 * 1024, 6);
    EscreveArquivo(PastaLocal() / "a.txt", "pequeno");
    EscreveArquivo(PastaLocal() / "b.bin", grande);
    SelecionaVarios({QStringLiteral("a.txt"), QStringLiteral("b.bin")});
    std::atomic<bool> cresceu{false};
    // On the transfer's own thread, once the large file's bytes move.
    auto gancho = QObject::connect(
        f->sessao, &SessaoFtp::trabalho, f->sessao,
        [&](int, qint64 contagem) {
            if (contagem > 1024 && !cresceu.exchange(true))
                std::ofstream(PastaLocal() / "b.bin", std::ios::binary | std::ios::app) << "mais";
        },
        Qt::DirectConnection);

    const auto v = EnviaSelecionados();
    QObject::disconnect(gancho);

    ASSERT_TRUE(cresceu);
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "A.TXT"), "pequeno");
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "B.BIN"));
    const CaixaMostrada* fim = Caixa(QStringLiteral("Enviar atualização"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto, "Foi enviado 1 de 2 arquivos.\r\n\r\nNão foram enviados:\r\n\r\n"
                          "B.BIN\r\nHouve um erro ao enviar o arquivo. Tente novamente mais "
                          "tarde.");
    EXPECT_TRUE(TerminouEmErro(Direcao::Envio, v->legenda));
    EXPECT_EQ(v->desfecho, Desfecho::Falhou);
}

// Two local names that differ only in letter case would be one file on the
// server: "nota.xml" and "NOTA.XML" both become NOTA.XML, and "ação.txt"
// (AçãO.TXT) is AÇÃO.TXT to a server on Windows. Refused before anything is
// asked or sent, naming them under the first one's name.
TEST_F(EnvioLote, NomesFinaisRepetidosSaoRecusados) {
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("nota.xml"), QStringLiteral("NOTA.XML")},
        {QStringLiteral("ação.txt"), QStringLiteral("AÇÃO.TXT")},
    };
    for (const auto& [um, outro] : casos) {
        SCOPED_TRACE(um.toStdString());
        Caixas::Limpa();
        EscreveArquivo(PastaLocal() / um.toStdString(), "minúsculo");
        EscreveArquivo(PastaLocal() / outro.toStdString(), "maiúsculo");
        EscreveArquivo(PastaLocal() / "outro.txt", "outro");
        SelecionaVarios({um, outro, QStringLiteral("outro.txt")});
        QStringList ordem;
        for (const QListWidgetItem* item : f->Arquivos->Selecionados())
            if (item->text() != "outro.txt")
                ordem << item->text();
        ASSERT_EQ(ordem.size(), 2);

        f.Clica("BtnEnviar");
        EXPECT_TRUE(f.EsperaOcioso());

        ASSERT_EQ(Caixas::Mostradas().size(), 1u);
        const CaixaMostrada& erro = Caixas::Mostradas().front();
        EXPECT_EQ(erro.titulo, "ZEV SISTEMAS");
        EXPECT_EQ(erro.icone, IconeCaixa::Erro);
        EXPECT_EQ(erro.texto,
                  QStringLiteral("Os arquivos abaixo teriam o mesmo nome no servidor:\r\n\r\n") +
                      QString::fromStdString(MaiusculasAscii(ordem[0].toStdString())) +
                      QStringLiteral(": ") + ordem.join(QStringLiteral(", ")) +
                      QStringLiteral("\r\n\r\nSelecione apenas um arquivo de cada nome."));
        EXPECT_EQ(Recebidos(f.Servidor(), "APPE"), 0);
        EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "OUTRO.TXT"));
        for (const QString& n : {um, outro})
            fs::remove(PastaLocal() / n.toStdString());
    }
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "NOTA.XML"));
}

} // namespace
} // namespace zev::test
