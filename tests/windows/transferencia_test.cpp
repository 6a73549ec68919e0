// Upload and download through the main window against a real pyftpdlib
// server: the launchers, the modal transfer windows driven as a user would,
// the names on both sides, and the failure paths.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "FixtureTransferencia.h"
#include "FtpClient.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "Progresso.h"
#include "SessaoFtp.h"
#include "TempDir.h"
#include "UntAtualiza.h"
#include "UntBaixar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

std::string Conteudo(std::size_t n, char semente) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(semente + (i * 7) % 61);
    return s;
}

// Large contents compared without printing them whole on a failure.
::testing::AssertionResult MesmoConteudo(const std::string& obtido, const std::string& esperado) {
    if (obtido == esperado)
        return ::testing::AssertionSuccess();
    const auto diferenca =
        std::mismatch(obtido.begin(), obtido.end(), esperado.begin(), esperado.end());
    return ::testing::AssertionFailure()
           << obtido.size() << " bytes instead of " << esperado.size()
           << ", first difference at byte " << (diferenca.first - obtido.begin()) << ": \""
           << obtido.substr(0, 40) << "\"...";
}

// The names in `pasta` as the disk spells them: a disk that ignores letter case
// (Windows) finds grande.bin by GRANDE.BIN too, so only the listing tells them apart.
std::vector<std::string> NomesNaPasta(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const fs::directory_entry& e : fs::directory_iterator(pasta))
        nomes.push_back(e.path().filename().string());
    return nomes;
}

bool TemNome(const std::vector<std::string>& nomes, const std::string& nome) {
    return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
}

// What a transfer window showed when its activation ended and when its
// transfer ended.
struct Visto {
    bool apareceu = false;
    QString nome, data, hora, tamanho;
    bool prontoComFoco = false;
    QString legenda, porcento, transf, tempo, taxa, total;
    bool sair = false, atualizar = true, sairComFoco = false;
    bool transferindoNoFim = true;
    int barra = -1, barraMaximo = -1;
};

// A transfer window's button, found by its object name.
QPushButton* Botao(QWidget* janela, const char* nome) {
    auto* b = janela->findChild<QPushButton*>(QString::fromLatin1(nome));
    EXPECT_NE(b, nullptr) << nome;
    return b;
}

// On the next transfer window of type T, once its activation has run: notes
// what it shows, presses its transfer button (when asked), notes the outcome
// and presses SAIR.
template <class T>
std::shared_ptr<Visto> AgendaJanela(bool transferir = true,
                                    std::function<void(T&)> antes = nullptr) {
    auto v = std::make_shared<Visto>();
    QuandoModal(
        [](QWidget* w) {
            auto* j = qobject_cast<T*>(w);
            return j && j->Ativada();
        },
        [v, transferir, antes](QWidget* w) {
            auto* j = qobject_cast<T*>(w);
            if (antes)
                antes(*j);
            v->apareceu = true;
            v->nome = j->EdtNome->text();
            v->data = j->EdtData->text();
            v->hora = j->EdtHora->text();
            v->tamanho = j->EdtTamanho->text();
            v->prontoComFoco = j->BtnAtualizar->isEnabled() && j->BtnAtualizar->hasFocus();
            if (transferir)
                QTest::mouseClick(Botao(j, "BtnAtualizar"), Qt::LeftButton);
            v->legenda = j->windowTitle();
            v->porcento = j->PnlPorcento->text();
            v->transf = j->EdtTransf->text();
            v->tempo = j->EdtTempo->text();
            v->taxa = j->EdtTaxa->text();
            v->total = j->EdtTotal->text();
            v->sair = j->BtnSair->isEnabled();
            v->atualizar = j->BtnAtualizar->isEnabled();
            v->sairComFoco = j->BtnSair->hasFocus();
            v->transferindoNoFim = j->Transferindo();
            v->barra = j->Progresso->value();
            v->barraMaximo = j->Progresso->maximum();
            QTest::mouseClick(Botao(j, "BtnSair"), Qt::LeftButton);
        },
        60000);
    return v;
}

const CaixaMostrada* Caixa(const QString& titulo) {
    const CaixaMostrada* achada = nullptr;
    for (const CaixaMostrada& c : Caixas::Mostradas())
        if (c.titulo == titulo)
            achada = &c;
    return achada;
}

bool MostrouTexto(const QString& texto) {
    for (const CaixaMostrada& c : Caixas::Mostradas())
        if (c.texto == texto)
            return true;
    return false;
}

// A failure's box: its sentence, then (after a blank line) the reason.
bool MostrouInicio(const QString& inicio) {
    for (const CaixaMostrada& c : Caixas::Mostradas())
        if (c.texto.startsWith(inicio))
            return true;
    return false;
}

// Runs `acao` once from the event loop as soon as `condicao` holds, polled
// every 10 ms; after `limiteMs` it fails the test and runs `acao` anyway, so
// that what it releases (a stalled server) never stays held.
void QuandoAcontecer(std::function<bool()> condicao, std::function<void()> acao,
                     int limiteMs = 30000) {
    auto* vez = new QTimer;
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    QObject::connect(vez, &QTimer::timeout, [vez, relogio, condicao, acao, limiteMs] {
        const bool cumpriu = condicao();
        if (!cumpriu && relogio->elapsed() < limiteMs)
            return;
        vez->stop();
        vez->deleteLater();
        if (!cumpriu)
            ADD_FAILURE() << "the awaited state never came";
        acao();
    });
    vez->start(10);
}

// The shared transfer fixture (the main window, the local folder, the
// selection of a local file), with this file's own way of watching a window.
class Transferencia : public FixtureTransferencia {
protected:
    // The remote file list holding the focus with entry `linha` selected.
    void SelecionaRemoto(int linha) {
        QApplication::setActiveWindow(&f.Janela());
        f->activateWindow();
        f->FtpArquivos->setFocus();
        ASSERT_TRUE(FixturePrincipal::EsperaAte([this] { return f->FtpArquivos->hasFocus(); }));
        f->FtpArquivos->setCurrentRow(linha);
        f->FtpArquivos->item(linha)->setSelected(true);
    }
    void SelecionaRemoto(const QString& nome) {
        const QStringList itens = f.ArquivosFtp();
        const int linha = static_cast<int>(itens.indexOf(nome));
        ASSERT_GE(linha, 0) << nome.toStdString();
        SelecionaRemoto(linha);
    }

    // UPLOAD with the two confirmations answered Yes.
    std::shared_ptr<Visto> Envia(const QString& nome) {
        SelecionaLocal(nome);
        auto v = AgendaJanela<TFrmAtualiza>();
        Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
        Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
        f.Clica("BtnEnviar");
        EXPECT_TRUE(f.EsperaOcioso());
        EXPECT_TRUE(v->apareceu);
        return v;
    }
};

// --- upload -------------------------------------------------------------------

TEST_F(Transferencia, EnvioGravaEmMaiusculasPeloNomeTemporario) {
    const std::string dados = Conteudo(300 * 1024, 'a');
    EscreveArquivo(PastaLocal() / "relatorio.pdf", dados);
    // A file under the temporary name that this program did not record as its
    // own: it is left as it is, and the send goes by a free variant of the name.
    EscreveArquivo(f.PastaEmpresa() / "RELATORIO.SUB", "resto de um envio que falhou");

    const auto v = Envia(QStringLiteral("relatorio.pdf"));

    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "RELATORIO.PDF"), dados);
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "RELATORIO.SUB"), "resto de um envio que falhou");
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "RELATORIO.1.SUB"));
    const std::string log = f.Servidor().Log();
    EXPECT_NE(log.find("RELATORIO.1.SUB"), std::string::npos) << log;
    EXPECT_EQ(log.find("DELE"), std::string::npos) << log;

    EXPECT_EQ(v->nome, "RELATORIO.PDF");
    EXPECT_EQ(v->data.size(), 10);
    EXPECT_EQ(v->hora.size(), 5); // HH:MM, no seconds
    EXPECT_EQ(v->tamanho, "300 KBytes");
    EXPECT_TRUE(v->prontoComFoco);
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_EQ(v->porcento, "100.00 %");
    EXPECT_EQ(v->transf, "300 KBytes");
    EXPECT_EQ(v->total, "300 KBytes");
    EXPECT_TRUE(v->sair);
    EXPECT_TRUE(v->sairComFoco);
    EXPECT_FALSE(v->atualizar);
    EXPECT_FALSE(v->transferindoNoFim);

    const CaixaMostrada* primeira = Caixa(QStringLiteral("ENVIAR ARQUIVO"));
    ASSERT_NE(primeira, nullptr);
    const QString caminho = QString::fromStdString((PastaLocal() / "relatorio.pdf").string());
    EXPECT_EQ(primeira->texto,
              QStringLiteral("Confirma o envio do arquivo?\r\n\r\n") + caminho +
                  QStringLiteral("\r\n\r\nPara o diretorio: \r\n\r\nFTP:\\\\ACME"));
    EXPECT_EQ(primeira->icone, IconeCaixa::Pergunta);
    EXPECT_FALSE(primeira->padraoNao);
    const auto& caixas = Caixas::Mostradas();
    auto fim = std::find_if(caixas.begin(), caixas.end(), [](const CaixaMostrada& c) {
        return c.texto == QStringLiteral("Atualização concluída com êxito.");
    });
    ASSERT_NE(fim, caixas.end());
    EXPECT_EQ(fim->titulo, "Enviar atualização");
    EXPECT_EQ(fim->icone, IconeCaixa::Exclamacao);
    EXPECT_TRUE(MostrouTexto(QStringLiteral("Confirma o envio da atualização?")));

    // The launcher cleared the routing tag and listed the folder again.
    EXPECT_EQ(f->sessao->Tag, 0);
    EXPECT_TRUE(f.ArquivosFtp().contains("RELATORIO.PDF"));
    EXPECT_TRUE(f.Conectado());
}

// The figures end with the sending, before the rename: a rename the server
// takes its time over does not stretch the elapsed time nor lower the rate.
// The clock stands still but for one jump of an hour, made while the server
// holds the RNTO and once the window has shown the whole file sent: only a
// refresh after the rename would show that hour.
TEST_F(Transferencia, FigurasFinaisAntesDoRenome) {
    class RelogioComSalto : public RelogioLocal {
    public:
        HoraDoDia agora = HoraDoDia::De(10, 0, 0);
        HoraDoDia Agora() const override { return agora; }
    } relogio;
    DefineRelogio(&relogio);
    struct Restaura {
        ~Restaura() { DefineRelogio(nullptr); }
    } restaura;

    EscreveArquivo(PastaLocal() / "notas.txt", "poucos bytes");
    f.Servidor().Slow("RNTO", 1500);
    bool saltouEnviando = false;
    QuandoAcontecer(
        [this] {
            auto* j = qobject_cast<TFrmAtualiza*>(QApplication::activeModalWidget());
            if (!j || j->PnlPorcento->text() != QStringLiteral("100.00 %"))
                return false;
            for (const std::string& l : f.Servidor().Received())
                if (l.rfind("RNTO ", 0) == 0)
                    return true;
            return false;
        },
        [&] {
            relogio.agora = HoraDoDia::De(11, 0, 0);
            auto* j = qobject_cast<TFrmAtualiza*>(QApplication::activeModalWidget());
            saltouEnviando = j && j->Transferindo();
        });
    const auto v = Envia(QStringLiteral("notas.txt"));

    EXPECT_TRUE(saltouEnviando) << "the clock jumped outside the rename";
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "NOTAS.TXT"), "poucos bytes");
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_EQ(v->porcento, "100.00 %");
    EXPECT_EQ(v->tempo, "00:00:00");
    EXPECT_TRUE(MostrouTexto(QStringLiteral("Atualização concluída com êxito.")));
}

TEST_F(Transferencia, NomeSemPontoSubstituiOArquivoFinal) {
    EscreveArquivo(PastaLocal() / "leiame", "conteúdo novo");
    EscreveArquivo(f.PastaEmpresa() / "LEIAME", "conteúdo antigo, mais longo que o novo");
    const auto v = Envia(QStringLiteral("leiame"));
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "LEIAME"), "conteúdo novo");
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "LEIAME.SUB"));
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_TRUE(MostrouTexto(QStringLiteral("Atualização concluída com êxito.")));
}

// Nothing moves, so every refresh stops at its first test.
TEST_F(Transferencia, ArquivoVazio) {
    EscreveArquivo(PastaLocal() / "vazio.txt", "");
    const auto v = Envia(QStringLiteral("vazio.txt"));
    ASSERT_TRUE(fs::exists(f.PastaEmpresa() / "VAZIO.TXT"));
    EXPECT_EQ(fs::file_size(f.PastaEmpresa() / "VAZIO.TXT"), 0u);
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_EQ(v->porcento, "0.00 %");
    EXPECT_EQ(v->transf, "");
    EXPECT_EQ(v->tempo, "");
    EXPECT_EQ(v->taxa, "");
    EXPECT_EQ(v->tamanho, "0 Bytes");
}

// The server refuses the send: the user is told, and of the server's files
// only the leftover name PRFTP.SSS is deleted from the folder, unless it is
// the very file being sent, whose previous version stays.
TEST_F(Transferencia, EnvioRecusadoApagaSoORestoEAvisa) {
    struct Caso {
        const char* local;
        const char* final;
        bool restoApagado;
    };
    const Caso casos[] = {
        {"dados.txt", "DADOS.TXT", true},
        {"prftp.sss", "PRFTP.SSS", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.local);
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        EscreveArquivo(PastaLocal() / c.local, "abc");
        EscreveArquivo(f.PastaEmpresa() / "PRFTP.SSS", "resto");
        const std::size_t antes = f.Servidor().Received().size();
        f.Servidor().Deny("APPE");
        const auto v = Envia(QString::fromLatin1(c.local));
        f.Servidor().Allow("APPE");

        EXPECT_EQ(f.ArquivosFtp().contains("PRFTP.SSS"), !c.restoApagado);
        EXPECT_TRUE(fs::exists(f.PastaEmpresa() / "LEIAME.TXT"));
        std::vector<std::string> exclusoes;
        const std::vector<std::string> recebidos = f.Servidor().Received();
        for (std::size_t i = antes; i < recebidos.size(); ++i)
            if (recebidos[i].rfind("DELE", 0) == 0)
                exclusoes.push_back(recebidos[i]);
        EXPECT_EQ(exclusoes, c.restoApagado ? std::vector<std::string>{"DELE PRFTP.SSS"}
                                            : std::vector<std::string>{});
        if (c.restoApagado) {
            EXPECT_FALSE(fs::exists(f.PastaEmpresa() / c.final));
        } else {
            EXPECT_EQ(ReadAll(f.PastaEmpresa() / "PRFTP.SSS"), "resto");
        }
        EXPECT_TRUE(TerminouEmErro(Direcao::Envio, v->legenda));
        EXPECT_TRUE(v->sair);
        EXPECT_TRUE(v->sairComFoco);
        EXPECT_FALSE(v->atualizar);
        EXPECT_EQ(UltimaCaixa(QStringLiteral("Enviar atualização")),
                  "Houve um erro ao enviar o arquivo. Tente novamente mais tarde.\r\n\r\n"
                  "O servidor recusou a operação.\n550 APPE refused by the test server.");
        EXPECT_TRUE(f.Conectado());
    }
}

// The final rename, on servers that rename over an existing file and on those
// that refuse to (as servers on Windows do): the old file goes only after the
// new one is verified, and the message says where the new content is when the
// rename could not be done.
TEST_F(Transferencia, RenomeFinalSobreArquivoExistente) {
    struct Caso {
        const char* nome;
        bool renomeiaPorCima;
        std::vector<std::string> recusados;
        const char* finalDepois;      // nullptr: no final file
        const char* temporarioDepois; // nullptr: no temporary file
        const char* mensagem;         // nullptr: the success box
    };
    const Caso casos[] = {
        {"substitui", true, {}, "novo", nullptr, nullptr},
        {"nao substitui: apaga e renomeia de novo", false, {}, "novo", nullptr, nullptr},
        {"nao substitui e nao apaga",
         false,
         {"DELE"},
         "antigo",
         "novo",
         "O arquivo foi enviado, mas o servidor não permitiu gravá-lo como \"NOTA.TXT\".\r\n\r\n"
         "O conteúdo novo ficou no servidor como \"NOTA.SUB\"; \"NOTA.TXT\" não foi alterado."},
        {"renome sempre recusado",
         true,
         {"RNTO"},
         nullptr,
         "novo",
         "O arquivo foi enviado, mas o servidor não permitiu gravá-lo como \"NOTA.TXT\".\r\n\r\n"
         "O conteúdo novo ficou no servidor como \"NOTA.SUB\"; o arquivo anterior \"NOTA.TXT\" "
         "foi apagado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        fs::remove(f.PastaEmpresa() / "NOTA.SUB");
        EscreveArquivo(f.PastaEmpresa() / "NOTA.TXT", "antigo");
        EscreveArquivo(PastaLocal() / "nota.txt", "novo");
        f.Servidor().RenameReplaces(c.renomeiaPorCima);
        for (const std::string& r : c.recusados)
            f.Servidor().Deny(r);

        const auto v = Envia(QStringLiteral("nota.txt"));

        for (const std::string& r : c.recusados)
            f.Servidor().Allow(r);
        f.Servidor().RenameReplaces(true);
        const fs::path final = f.PastaEmpresa() / "NOTA.TXT";
        const fs::path temporario = f.PastaEmpresa() / "NOTA.SUB";
        if (c.finalDepois)
            EXPECT_EQ(ReadAll(final), c.finalDepois);
        else
            EXPECT_FALSE(fs::exists(final));
        if (c.temporarioDepois)
            EXPECT_EQ(ReadAll(temporario), c.temporarioDepois);
        else
            EXPECT_FALSE(fs::exists(temporario));
        if (c.mensagem) {
            EXPECT_TRUE(TerminouEmErro(Direcao::Envio, v->legenda));
            EXPECT_EQ(UltimaCaixa(QStringLiteral("Enviar atualização")),
                      QString::fromUtf8(c.mensagem));
        } else {
            EXPECT_EQ(v->legenda, "Concluído");
            EXPECT_TRUE(MostrouTexto(QStringLiteral("Atualização concluída com êxito.")));
        }
    }
}

// On a server that will not rename over a file, the connection ends during
// the delete of the previous file: dropped before the server deleted it,
// dropped after, or cancelled by the user while the server takes its time.
// The window looks again through a new connection and says only what it found.
TEST_F(Transferencia, ExclusaoDoAnteriorSemRespostaDizOQueFicou) {
    enum class Fim { CaiAntes, CaiDepois, Cancelado };
    struct Caso {
        const char* nome;
        Fim fim;
        bool anteriorFica;
    };
    const Caso casos[] = {
        {"a conexão cai antes da exclusão", Fim::CaiAntes, true},
        {"a conexão cai depois da exclusão", Fim::CaiDepois, false},
        {"o usuário cancela durante a exclusão", Fim::Cancelado, true},
    };
    const QString inicio = QStringLiteral("O arquivo foi enviado, mas o servidor não permitiu "
                                          "gravá-lo como \"PEDIDO.TXT\".\r\n\r\nO conteúdo "
                                          "novo ficou no servidor como \"PEDIDO.SUB\"; ");
    const fs::path final = f.PastaEmpresa() / "PEDIDO.TXT";
    const fs::path temporario = f.PastaEmpresa() / "PEDIDO.SUB";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        fs::remove(temporario);
        EscreveArquivo(final, "anterior");
        EscreveArquivo(PastaLocal() / "pedido.txt", "novo");
        f.Servidor().RenameReplaces(false);
        switch (c.fim) {
        case Fim::CaiAntes:
            f.Servidor().DieOnceOn("DELE");
            break;
        case Fim::CaiDepois:
            f.Servidor().DieOnceAfter("DELE");
            break;
        case Fim::Cancelado:
            f.Servidor().Slow("DELE", 3000);
            break;
        }
        bool pediu = false;
        const std::size_t recebidosAntes = f.Servidor().Received().size();
        SelecionaLocal(QStringLiteral("pedido.txt"));
        auto v = AgendaJanela<TFrmAtualiza>(true, [&](TFrmAtualiza& j) {
            if (c.fim != Fim::Cancelado)
                return;
            // Once the server holds the delete, the user presses SAIR.
            QuandoAcontecer(
                [this, recebidosAntes] {
                    const auto r = f.Servidor().Received();
                    return std::find(r.begin() + static_cast<std::ptrdiff_t>(recebidosAntes),
                                     r.end(), "DELE PEDIDO.TXT") != r.end();
                },
                [&, janela = &j] {
                    pediu = true;
                    Caixas::ProximaResposta(RespostaCaixa::Sim); // Deseja cancelar...?
                    QTest::mouseClick(Botao(janela, "BtnSair"), Qt::LeftButton);
                });
        });
        Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
        Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
        f.Clica("BtnEnviar");
        EXPECT_TRUE(f.EsperaOcioso());
        f.Servidor().Slow("DELE", 0);
        f.Servidor().RenameReplaces(true);

        ASSERT_TRUE(v->apareceu);
        EXPECT_EQ(pediu, c.fim == Fim::Cancelado);
        EXPECT_EQ(ReadAll(temporario), "novo");
        EXPECT_EQ(fs::exists(final), c.anteriorFica);
        if (c.anteriorFica) {
            EXPECT_EQ(ReadAll(final), "anterior");
        }
        EXPECT_TRUE(TerminouEmErro(Direcao::Envio, v->legenda));
        EXPECT_EQ(UltimaCaixa(QStringLiteral("Enviar atualização")),
                  inicio +
                      (c.anteriorFica
                           ? QStringLiteral("\"PEDIDO.TXT\" não foi alterado.")
                           : QStringLiteral("o arquivo anterior \"PEDIDO.TXT\" foi apagado.")));
        EXPECT_TRUE(v->sair);
        // The main window goes on connected, in the same folder.
        EXPECT_TRUE(f.Conectado());
        EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
        EXPECT_TRUE(f.ArquivosFtp().contains("PEDIDO.SUB"));
    }
}

// Each name (with a dot, without one, already ending in .SUB) against each way
// a send can end. Whatever happens, the previous file under the final name is
// intact until the new one has fully arrived: a failed send never costs it.
TEST_F(Transferencia, EnvioQueFalhaNuncaPerdeOArquivoAnterior) {
    enum class Fim { Sucesso, AppeRecusado, ServidorCai, LocalEncolhe, Cancelado };
    struct Nome {
        const char* local;
        const char* final;
        const char* temporario;
    };
    const Nome nomes[] = {
        {"leiame", "LEIAME", "LEIAME.SUB"},
        {"notas.sub", "NOTAS.SUB", "NOTAS.SUB.SUB"},
        {"relatorio.pdf", "RELATORIO.PDF", "RELATORIO.SUB"},
    };
    const std::pair<Fim, const char*> fins[] = {
        {Fim::Sucesso, "sucesso"},
        {Fim::AppeRecusado, "APPE recusado"},
        {Fim::ServidorCai, "servidor cai depois de 100 KiB e não volta"},
        {Fim::LocalEncolhe, "arquivo local encolhe durante o envio"},
        {Fim::Cancelado, "cancelado"},
    };
    const std::string dados = Conteudo(768 * 1024, 'n');
    for (const Nome& n : nomes) {
        for (const auto& [fimDoCaso, descricao] : fins) {
            const Fim fim = fimDoCaso;
            SCOPED_TRACE(std::string(n.final) + ": " + descricao);
            Caixas::Limpa();
            ASSERT_TRUE(f.GaranteConectado());
            const fs::path final = f.PastaEmpresa() / n.final;
            const fs::path temporario = f.PastaEmpresa() / n.temporario;
            const fs::path local = PastaLocal() / n.local;
            const std::string anterior = std::string("versão anterior de ") + n.final;
            EscreveArquivo(final, anterior);
            fs::remove(temporario);
            EscreveArquivo(local, dados);

            std::atomic<bool> feito{false};
            QMetaObject::Connection gancho;
            if (fim == Fim::AppeRecusado)
                f.Servidor().Deny("APPE");
            if (fim == Fim::ServidorCai) {
                f.Servidor().DieAfterBytes(100 * 1024);
                f.Servidor().DieOn("USER"); // every attempt to connect again fails
            }
            if (fim == Fim::LocalEncolhe || fim == Fim::Cancelado) {
                // On the transfer's own thread, at the first bytes counted.
                gancho = QObject::connect(
                    f->sessao, &SessaoFtp::trabalho, f->sessao,
                    [&, fim](int, qint64 contagem) {
                        if (contagem <= 0 || feito.exchange(true))
                            return;
                        if (fim == Fim::Cancelado)
                            f->sessao->Cancela();
                        else
                            fs::resize_file(local, 1000);
                    },
                    Qt::DirectConnection);
            }

            const auto v = Envia(QString::fromLatin1(n.local));

            QObject::disconnect(gancho);
            f.Servidor().Allow("APPE");
            f.Servidor().DieAfterBytes(-1);
            f.Servidor().LiveOn("USER");
            if (fim == Fim::Sucesso) {
                EXPECT_TRUE(MesmoConteudo(ReadAll(final), dados));
                EXPECT_FALSE(fs::exists(temporario));
                EXPECT_EQ(v->legenda, "Concluído");
                continue;
            }
            EXPECT_TRUE(MesmoConteudo(ReadAll(final), anterior));
            EXPECT_TRUE(TerminouEmErro(
                Direcao::Envio, v->legenda,
                QStringLiteral("Houve um erro ao enviar o arquivo. Tente novamente mais tarde.")));
            switch (fim) {
            case Fim::AppeRecusado:
                EXPECT_FALSE(fs::exists(temporario));
                break;
            case Fim::ServidorCai:
                EXPECT_TRUE(MesmoConteudo(ReadAll(temporario), dados.substr(0, 100 * 1024)));
                break;
            default: {
                // What arrived before the end stays under the temporary name only.
                ASSERT_TRUE(feito);
                const std::string parte = fs::exists(temporario) ? ReadAll(temporario) : "";
                EXPECT_LT(parte.size(), dados.size());
                EXPECT_TRUE(MesmoConteudo(parte, dados.substr(0, parte.size())));
                break;
            }
            }
        }
    }
}

// A file under the temporary name, on a server that would not delete it
// anyway: it is neither appended to nor deleted, and the old final file is
// replaced by way of a free variant of the temporary name.
TEST_F(Transferencia, RestoTemporarioAlheioFicaEOEnvioUsaOutroNome) {
    EscreveArquivo(PastaLocal() / "relatorio.pdf", "novo");
    EscreveArquivo(f.PastaEmpresa() / "RELATORIO.SUB", "resto de um envio que falhou");
    EscreveArquivo(f.PastaEmpresa() / "RELATORIO.PDF", "anterior");
    f.Servidor().Deny("DELE");
    const auto v = Envia(QStringLiteral("relatorio.pdf"));
    f.Servidor().Allow("DELE");
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "RELATORIO.SUB"), "resto de um envio que falhou");
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "RELATORIO.PDF"), "novo");
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "RELATORIO.1.SUB"));
}

// The size check after the send, on servers that give the size by SIZE, only
// in their listing, or nowhere (then the bytes the server confirmed decide).
// A file that grew on the server or shrank locally is never renamed.
TEST_F(Transferencia, VerificacaoDoTamanhoEnviado) {
    enum class Mudanca { Nenhuma, CresceNoServidor, EncolheLocal };
    struct Caso {
        const char* nome;
        bool size;
        bool tamanhoNaListagem;
        Mudanca mudanca;
        bool aceito;
    };
    const Caso casos[] = {
        {"SIZE", true, true, Mudanca::Nenhuma, true},
        {"SIZE, cresce", true, true, Mudanca::CresceNoServidor, false},
        {"listagem", false, true, Mudanca::Nenhuma, true},
        {"listagem, cresce", false, true, Mudanca::CresceNoServidor, false},
        {"bytes confirmados", false, false, Mudanca::Nenhuma, true},
        {"bytes confirmados, encolhe", false, false, Mudanca::EncolheLocal, false},
        {"SIZE, encolhe", true, true, Mudanca::EncolheLocal, false},
    };
    const std::string dados = Conteudo(640 * 1024, 'v');
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        const fs::path local = PastaLocal() / "confere.bin";
        const fs::path temporario = f.PastaEmpresa() / "CONFERE.SUB";
        const fs::path final = f.PastaEmpresa() / "CONFERE.BIN";
        EscreveArquivo(local, dados);
        fs::remove(final);
        fs::remove(temporario);
        if (!c.size)
            f.Servidor().Deny("SIZE");
        f.Servidor().SizeFact(c.tamanhoNaListagem);
        std::atomic<bool> feito{false};
        // On the transfer's own thread. The server writes in append mode, so
        // extra bytes land at the end of the file whatever the timing.
        auto gancho = QObject::connect(
            f->sessao, &SessaoFtp::trabalho, f->sessao,
            [&](int, qint64 contagem) {
                if (c.mudanca == Mudanca::EncolheLocal && contagem > 0 && !feito.exchange(true))
                    fs::resize_file(local, 1000);
                if (c.mudanca == Mudanca::CresceNoServidor &&
                    contagem >= static_cast<qint64>(dados.size()) && !feito.exchange(true))
                    std::ofstream(temporario, std::ios::binary | std::ios::app) << "mais";
            },
            Qt::DirectConnection);

        const auto v = Envia(QStringLiteral("confere.bin"));

        QObject::disconnect(gancho);
        f.Servidor().Allow("SIZE");
        f.Servidor().SizeFact(true);
        if (c.aceito) {
            EXPECT_EQ(v->legenda, "Concluído");
            EXPECT_TRUE(MesmoConteudo(ReadAll(final), dados));
        } else {
            EXPECT_TRUE(feito);
            EXPECT_TRUE(TerminouEmErro(Direcao::Envio, v->legenda));
            EXPECT_FALSE(fs::exists(final));
        }
    }
}

// The connection drops again and again in the middle of the upload: the
// window connects again each time and the fragment goes on where it stopped,
// until the file is whole under its final name.
TEST_F(Transferencia, ConexaoCaiVariasVezesEOEnvioContinua) {
    const std::string conteudo = Conteudo(512 * 1024, 'g');
    EscreveArquivo(PastaLocal() / "grande.bin", conteudo);
    f.Servidor().DieAfterBytes(100 * 1024);
    const auto v = Envia(QStringLiteral("grande.bin"));
    f.Servidor().DieAfterBytes(-1);
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_TRUE(MostrouTexto(QStringLiteral("Atualização concluída com êxito.")));
    EXPECT_TRUE(MesmoConteudo(ReadAll(f.PastaEmpresa() / "GRANDE.BIN"), conteudo));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "GRANDE.SUB"));
    EXPECT_EQ(f->sessao->Tag, 0);
}

// A fragment that no longer ends as the local file, once the connection is
// back, is left where it is: the file goes up from its first byte under
// another temporary name and arrives whole.
TEST_F(Transferencia, FragmentoAlteradoEnviaDeNovoComOutroNome) {
    const std::string conteudo = Conteudo(512 * 1024, 'h');
    EscreveArquivo(PastaLocal() / "grande.bin", conteudo);
    f.Config().esperaReconexaoPorcento = 25;
    f.Servidor().DieAfterBytes(200 * 1024);
    const fs::path fragmento = f.PastaEmpresa() / "GRANDE.SUB";
    SelecionaLocal(QStringLiteral("grande.bin"));
    auto v = AgendaJanela<TFrmAtualiza>(true, [this, fragmento](TFrmAtualiza& j) {
        QPointer<TFrmAtualiza> janela(&j);
        QuandoAcontecer([janela] { return !janela || janela->TentativaReconexao() > 0; },
                        [this, fragmento] {
                            f.Servidor().DieAfterBytes(-1);
                            std::fstream a(fragmento,
                                           std::ios::binary | std::ios::in | std::ios::out);
                            a.seekp(-5, std::ios::end);
                            a.put('#');
                        });
    });
    Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
    Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
    f.Clica("BtnEnviar");
    EXPECT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(v->apareceu);
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_TRUE(MesmoConteudo(ReadAll(f.PastaEmpresa() / "GRANDE.BIN"), conteudo));
    // The start from the first byte is told.
    EXPECT_TRUE(MostrouTexto(
        QStringLiteral("Atualização concluída com êxito.\r\n\r\nOs dados já enviados não "
                       "conferiam com o arquivo do computador: ele foi enviado novamente desde "
                       "o início.")));
    // The fragment that did not check out is untouched.
    EXPECT_TRUE(fs::exists(fragmento));
    EXPECT_LE(fs::file_size(fragmento), 200u * 1024);
}

// Where the server will not go on from where the upload stopped, the fragment
// the lost send left is the program's own (the server had taken that send) and
// is still what was sent: it goes, and its name is used again for the upload
// from the first byte, rather than leaving a second temporary file behind.
TEST_F(Transferencia, FragmentoNossoSemRestApagadoEReusado) {
    const std::string conteudo = Conteudo(512 * 1024, 'n');
    EscreveArquivo(PastaLocal() / "grande.bin", conteudo);
    f.Config().esperaReconexaoPorcento = 25;
    f.Servidor().DieAfterBytes(200 * 1024);
    SelecionaLocal(QStringLiteral("grande.bin"));
    auto v = AgendaJanela<TFrmAtualiza>(true, [this](TFrmAtualiza& j) {
        QPointer<TFrmAtualiza> janela(&j);
        QuandoAcontecer([janela] { return !janela || janela->TentativaReconexao() > 0; },
                        [this] {
                            f.Servidor().DieAfterBytes(-1);
                            f.Servidor().Deny("REST");
                        });
    });
    Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
    Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
    f.Clica("BtnEnviar");
    EXPECT_TRUE(f.EsperaOcioso());
    f.Servidor().Allow("REST");
    ASSERT_TRUE(v->apareceu);
    EXPECT_EQ(v->legenda, "Concluído");
    EXPECT_TRUE(MesmoConteudo(ReadAll(f.PastaEmpresa() / "GRANDE.BIN"), conteudo));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "GRANDE.SUB"));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "GRANDE.1.SUB"));
    EXPECT_TRUE(MostrouTexto(QStringLiteral(
        "Atualização concluída com êxito.\r\n\r\nO servidor não permite continuar uma "
        "transferência de onde parou: depois da queda da conexão o arquivo foi enviado "
        "novamente desde o início.")));
    const std::vector<std::string> recebidos = f.Servidor().Received();
    EXPECT_EQ(std::count(recebidos.begin(), recebidos.end(), "DELE GRANDE.SUB"), 1)
        << f.Servidor().Log();
}

// The local file vanished between the listing and the window: the window shows
// no details, and UPLOAD fails without touching the server's file of that name.
TEST_F(Transferencia, ArquivoLocalSumidoNaoTocaNoServidor) {
    EscreveArquivo(PastaLocal() / "leiame", "novo");
    EscreveArquivo(f.PastaEmpresa() / "LEIAME", "do servidor");
    SelecionaLocal(QStringLiteral("leiame"));
    fs::remove(PastaLocal() / "leiame");
    auto v = AgendaJanela<TFrmAtualiza>();
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnEnviar");
    EXPECT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(v->apareceu);
    EXPECT_EQ(v->nome, "");
    EXPECT_EQ(v->tamanho, "");
    EXPECT_TRUE(TerminouEmErro(
        Direcao::Envio, v->legenda,
        QStringLiteral("Houve um erro ao enviar o arquivo. Tente novamente mais tarde.")));
    EXPECT_TRUE(v->sair);
    EXPECT_EQ(ReadAll(f.PastaEmpresa() / "LEIAME"), "do servidor");
}

TEST_F(Transferencia, SairSemEnviarAindaAtualizaALista) {
    EscreveArquivo(PastaLocal() / "fica.txt", "x");
    SelecionaLocal(QStringLiteral("fica.txt"));
    auto v = AgendaJanela<TFrmAtualiza>(/*transferir=*/false);
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    EscreveArquivo(f.PastaEmpresa() / "NOVO.TXT", "apareceu enquanto a janela estava aberta");
    f.Clica("BtnEnviar");
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_TRUE(v->apareceu);
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "FICA.TXT"));
    EXPECT_TRUE(f.ArquivosFtp().contains("NOVO.TXT"));
}

TEST_F(Transferencia, SemArquivoLocalSelecionado) {
    f->Diretorios->setDiretorio(QString::fromStdString(PastaLocal().string()));
    f->Arquivos->setPasta(f->Diretorios->Diretorio());
    f.Clica("BtnEnviar");
    ASSERT_FALSE(Caixas::Mostradas().empty());
    EXPECT_EQ(Caixas::Mostradas().back().texto, "Informe o arquivo a ser enviado");
    EXPECT_EQ(Caixas::Mostradas().back().titulo, "ZEV SISTEMAS");
}

// --- cancelling a running transfer -----------------------------------------

// A transfer from a server that drips or that stalls mid-transfer, cancelled by
// Esc, by SAIR or by a close request. The window ends cancelled while the
// server still drips or stalls, and the user's files are as they were: a
// download's temporary file is gone and the user's file is back under its own
// name; an upload leaves the old remote file untouched and its own temporary
// file is removed once the server answers again. Answering No leaves the
// transfer running to success.
TEST_F(Transferencia, CancelarUmaTransferenciaEmCurso) {
    enum class Sentido { Download, Upload };
    enum class Servidor { Gotejando, Parado };
    enum class Modo { Esc, Sair, PedidoDeFechar };
    struct Caso {
        Sentido sentido;
        Servidor servidor;
        Modo modo;
        RespostaCaixa resposta;
    };
    std::vector<Caso> casos;
    for (const Sentido sentido : {Sentido::Download, Sentido::Upload}) {
        for (const Servidor servidor : {Servidor::Gotejando, Servidor::Parado})
            for (const Modo modo : {Modo::Esc, Modo::Sair, Modo::PedidoDeFechar})
                casos.push_back({sentido, servidor, modo, RespostaCaixa::Sim});
        casos.push_back({sentido, Servidor::Gotejando, Modo::Esc, RespostaCaixa::Nao});
    }
    const auto pede = [](JanelaTransferencia& j, Modo modo) {
        switch (modo) {
        case Modo::Esc:
            QTest::keyClick(&j, Qt::Key_Escape);
            break;
        case Modo::Sair:
            QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("BtnSair")), Qt::LeftButton);
            break;
        case Modo::PedidoDeFechar:
            QCoreApplication::postEvent(j.windowHandle(), new QCloseEvent);
            break;
        }
    };

    const std::string grande = Conteudo(16 * 1024 * 1024, 'c');
    EscreveArquivo(f.PastaEmpresa() / "GRANDE.BIN", grande);
    EscreveArquivo(PastaLocal() / "envio.bin", grande);
    const fs::path escolhido = PastaLocal() / "grande.bin";
    const fs::path backup = PastaLocal() / "grande.bin.Old";
    const fs::path temporarioLocal = PastaLocal() / "GRANDE.BIN.ZEV";
    const fs::path finalRemoto = f.PastaEmpresa() / "ENVIO.BIN";
    const fs::path temporarioRemoto = f.PastaEmpresa() / "ENVIO.SUB";

    for (const Caso& c : casos) {
        const bool download = c.sentido == Sentido::Download;
        SCOPED_TRACE(std::string(download ? "download" : "upload") +
                     (c.servidor == Servidor::Parado ? ", parado" : ", gotejando") + ", modo " +
                     std::to_string(static_cast<int>(c.modo)) +
                     (c.resposta == RespostaCaixa::Sim ? ", Sim" : ", Não"));
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        f->PegaArquivos();
        ASSERT_TRUE(f.EsperaOcioso());
        fs::remove(backup);
        fs::remove(temporarioRemoto);
        EscreveArquivo(escolhido, "o arquivo do usuário");
        EscreveArquivo(finalRemoto, "versão anterior");

        struct Fim {
            bool apareceu = false;
            bool terminou = false, sairHabilitado = false;
            Desfecho desfecho = Desfecho::NadaFeito;
            QString legenda, mensagem;
            bool temporarioLocal = true;        // download: its temporary file exists
            std::string finalRemoto;            // upload: the old remote file
            std::optional<std::string> usuario; // download: the user's file once the window went
            bool backup = true;
            bool visto = false; // the state after the window went was read
        };
        auto fim = std::make_shared<Fim>();
        const bool parado = c.servidor == Servidor::Parado;
        f.Servidor().Drip(64 * 1024);
        QuandoModal(
            [](QWidget* w) {
                auto* j = qobject_cast<JanelaTransferencia*>(w);
                return j && j->Ativada();
            },
            [&, fim, parado](QWidget* w) {
                auto* j = qobject_cast<JanelaTransferencia*>(w);
                fim->apareceu = true;
                // Once bytes are moving: the server stalls (or drips on) and
                // the user asks to stop.
                QuandoAcontecer([j] { return j->FTransferido > 0; },
                                [&, j, parado] {
                                    if (parado)
                                        f.Servidor().Stall(true);
                                    Caixas::ProximaResposta(c.resposta);
                                    pede(*j, c.modo);
                                    if (c.resposta != RespostaCaixa::Sim)
                                        f.Servidor().Drip(0);
                                });
                if (!download)
                    Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
                // Returns once the transfer has ended, however it ended.
                QTest::mouseClick(Botao(j, "BtnAtualizar"), Qt::LeftButton);
                fim->terminou = !j->Transferindo();
                fim->sairHabilitado = j->BtnSair->isEnabled();
                fim->desfecho = j->Resultado().desfecho;
                fim->legenda = j->windowTitle();
                fim->mensagem = j->LblMensagem->isVisible() ? j->LblMensagem->text() : QString();
                fim->temporarioLocal = fs::exists(temporarioLocal);
                fim->finalRemoto = ReadAll(finalRemoto);
                // The launcher puts the user's file back once the window has
                // gone; the server is let go only after that was seen.
                // A download that went on to the end keeps no file under the
                // chosen name: there is nothing to wait for.
                const bool volta = download && c.resposta == RespostaCaixa::Sim;
                QuandoAcontecer([&, volta] { return !volta || fs::exists(escolhido); },
                                [&, fim, download] {
                                    if (download && fs::exists(escolhido))
                                        fim->usuario = ReadAll(escolhido);
                                    fim->backup = fs::exists(backup);
                                    fim->visto = true;
                                    f.Servidor().Stall(false);
                                    f.Servidor().Drip(0);
                                },
                                10000);
                QTest::mouseClick(Botao(j, "BtnSair"), Qt::LeftButton);
            },
            60000);
        if (download) {
            SelecionaRemoto(QStringLiteral("GRANDE.BIN"));
            Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
            Caixas::ProximaResposta(RespostaCaixa::Sim); // DOWNLOAD DE ARQUIVO
            Caixas::ProximaResposta(RespostaCaixa::Sim); // replace
            f.Clica("BtnBaixar");
        } else {
            SelecionaLocal(QStringLiteral("envio.bin"));
            Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
            f.Clica("BtnEnviar");
        }
        EXPECT_TRUE(f.EsperaOcioso(40000));
        // The launcher may be done before the check of what the window left
        // behind has run: that check is awaited too.
        EXPECT_TRUE(f.EsperaAte([&] { return fim->visto; }));
        f.Servidor().Stall(false);
        f.Servidor().Drip(0);
        ASSERT_TRUE(fim->apareceu);
        EXPECT_TRUE(fim->terminou);
        EXPECT_TRUE(fim->sairHabilitado);
        EXPECT_FALSE(MostrouInicio(QStringLiteral("Houve um erro")));

        if (c.resposta != RespostaCaixa::Sim) {
            EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
            if (download) {
                EXPECT_TRUE(MesmoConteudo(ReadAll(PastaLocal() / "GRANDE.BIN"), grande));
                EXPECT_EQ(ReadAll(backup), "o arquivo do usuário");
            } else {
                EXPECT_TRUE(MesmoConteudo(ReadAll(finalRemoto), grande));
            }
            fs::remove(PastaLocal() / "GRANDE.BIN");
            continue;
        }
        EXPECT_EQ(fim->desfecho, Desfecho::Cancelado);
        EXPECT_EQ(fim->legenda, "Transferência cancelada");
        EXPECT_EQ(fim->mensagem, "TRANSFERÊNCIA CANCELADA !");
        if (download) {
            // What was received stays for the next try to go on from.
            EXPECT_TRUE(fim->temporarioLocal);
            fs::remove(temporarioLocal);
            EXPECT_EQ(fim->usuario, "o arquivo do usuário");
            EXPECT_FALSE(fim->backup);
            const std::vector<std::string> nomes = NomesNaPasta(PastaLocal());
            EXPECT_TRUE(TemNome(nomes, "grande.bin"));
            EXPECT_FALSE(TemNome(nomes, "GRANDE.BIN"));
        } else {
            EXPECT_EQ(fim->finalRemoto, "versão anterior");
            EXPECT_EQ(ReadAll(finalRemoto), "versão anterior");
            EXPECT_FALSE(fs::exists(temporarioRemoto));
        }
        // The connection was made again: the main window goes on as before.
        EXPECT_TRUE(f.Conectado());
        EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
        EXPECT_TRUE(f.ArquivosFtp().contains("GRANDE.BIN"));
    }
}

// SAIR while the download window still looks the file up on a stalled server:
// the window goes at once, and the user's file is back under its own name
// while the server still stalls.
TEST_F(Transferencia, SairDuranteAAtivacaoNumServidorParado) {
    const fs::path escolhido = PastaLocal() / "leiame.txt";
    EscreveArquivo(escolhido, "meu");
    SelecionaRemoto(QStringLiteral("LEIAME.TXT"));
    f.Servidor().Stall(true);
    std::optional<std::string> usuario;
    QuandoModal(
        [](QWidget* w) {
            auto* j = qobject_cast<TFrmBaixar*>(w);
            return j && j->isVisible() && !j->Ativada();
        },
        [&](QWidget* w) {
            QuandoAcontecer([&] { return fs::exists(escolhido); },
                            [&] {
                                usuario = ReadAll(escolhido);
                                f.Servidor().Stall(false);
                            },
                            10000);
            QTest::mouseClick(Botao(w, "BtnSair"), Qt::LeftButton);
        },
        10000);
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso(40000));
    f.Servidor().Stall(false);
    EXPECT_EQ(usuario, "meu");
    EXPECT_FALSE(fs::exists(PastaLocal() / "leiame.txt.Old"));
    EXPECT_FALSE(fs::exists(PastaLocal() / "LEIAME.TXT.ZEV"));
    EXPECT_EQ(Caixas::Mostradas().size(), 3u); // the dialog and the two questions only
    EXPECT_TRUE(f.Conectado());
    EXPECT_TRUE(f.ArquivosFtp().contains("LEIAME.TXT"));
}

// --- download -----------------------------------------------------------------

TEST_F(Transferencia, BaixaParaCaminhoMinusculoGuardandoOBackup) {
    const fs::path escolhido = PastaLocal() / "dados" / "notas.csv";
    EscreveArquivo(escolhido, "versão antiga");
    SelecionaRemoto(QStringLiteral("NOTAS.CSV"));
    auto v = AgendaJanela<TFrmBaixar>();
    // The save dialog gives "/" separators on every system, as Qt's does.
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.generic_string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim); // DOWNLOAD DE ARQUIVO
    Caixas::ProximaResposta(RespostaCaixa::Sim); // replace
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(v->apareceu);

    // Only the file's own name is upper-cased: the folder keeps its case.
    const fs::path final = PastaLocal() / "dados" / "NOTAS.CSV";
    EXPECT_EQ(ReadAll(final), "1;2;3\n");
    EXPECT_EQ(ReadAll(PastaLocal() / "dados" / "notas.csv.Old"), "versão antiga");
    EXPECT_FALSE(fs::exists(PastaLocal() / "dados" / "NOTAS.CSV.ZEV"));

    EXPECT_EQ(v->nome, "NOTAS.CSV");
    EXPECT_EQ(v->tamanho, "6 Bytes");
    EXPECT_EQ(v->data.size(), 10);
    EXPECT_EQ(v->hora.size(), 8); // seconds included
    EXPECT_TRUE(v->prontoComFoco);
    EXPECT_EQ(v->legenda, "Dowload Concluído");
    EXPECT_EQ(v->porcento, "100.00 %");
    EXPECT_EQ(v->total, "6 Bytes");
    EXPECT_TRUE(v->sair);
    EXPECT_TRUE(v->sairComFoco);
    EXPECT_FALSE(v->atualizar);

    const auto& caixas = Caixas::Mostradas();
    ASSERT_GE(caixas.size(), 4u);
    EXPECT_EQ(caixas[0].tipo, CaixaMostrada::Tipo::SalvarArquivo);
    EXPECT_EQ(caixas[0].texto, "NOTAS.CSV");
    EXPECT_EQ(caixas[1].titulo, "DOWNLOAD DE ARQUIVO");
    EXPECT_EQ(caixas[1].texto,
              QStringLiteral("Confirma o download do arquivo?\r\n\r\nNOTAS.CSV"
                             "\r\n\r\nPara o diretorio: \r\n\r\n") +
                  QDir::toNativeSeparators(QString::fromStdString(escolhido.generic_string())));
    EXPECT_FALSE(caixas[1].padraoNao);
    EXPECT_EQ(caixas[2].titulo, "Download de arquivo");
    EXPECT_EQ(caixas[2].texto, "O arquivo já existe no diretório selecionado. Deseja substituir "
                               "o arquivo?");
    EXPECT_TRUE(caixas[2].padraoNao);
    const CaixaMostrada* fim = Caixa(QStringLiteral("Download de arquivos"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto, "Download concluído com êxito.");
    EXPECT_EQ(fim->icone, IconeCaixa::Exclamacao);
    EXPECT_EQ(f->sessao->Tag, 0);
}

// Two names that differ only in case show as the same entry twice; each row
// fetches its own file, in the order the server listed them.
TEST_F(Transferencia, NomesQueDiferemSoNaCaixaPegamOArquivoDaPropriaLinha) {
    EscreveArquivo(f.PastaEmpresa() / "Dup.txt", "minúsculo");
    EscreveArquivo(f.PastaEmpresa() / "DUP.TXT", "MAIÚSCULO");
    ASSERT_TRUE(f.EsperaOcioso());
    f->PegaArquivos();
    std::vector<std::string> ordem;
    f->sessao->Executa([&ordem](ftp::FtpClient& c) {
        for (const ftp::ListEntry& e : c.DirectoryListing())
            if (e.FileName == "Dup.txt" || e.FileName == "DUP.TXT")
                ordem.push_back(e.FileName);
    });
    ASSERT_EQ(ordem.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(ordem[static_cast<std::size_t>(k)]);
        const QStringList itens = f.ArquivosFtp();
        ASSERT_EQ(itens.count("DUP.TXT"), 2);
        SelecionaRemoto(
            static_cast<int>(k == 0 ? itens.indexOf("DUP.TXT") : itens.lastIndexOf("DUP.TXT")));
        const fs::path escolhido = PastaLocal() / ("DUP" + std::to_string(k) + ".TXT");
        auto v = AgendaJanela<TFrmBaixar>();
        Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
        Caixas::ProximaResposta(RespostaCaixa::Sim);
        f.Clica("BtnBaixar");
        EXPECT_TRUE(f.EsperaOcioso());
        ASSERT_TRUE(v->apareceu);
        EXPECT_EQ(ReadAll(escolhido),
                  ReadAll(f.PastaEmpresa() / ordem[static_cast<std::size_t>(k)]));
    }
}

TEST_F(Transferencia, NaoSubstituirNaoFazNada) {
    const fs::path escolhido = PastaLocal() / "leiame.txt";
    EscreveArquivo(escolhido, "meu");
    SelecionaRemoto(QStringLiteral("LEIAME.TXT"));
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaResposta(RespostaCaixa::Nao);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_EQ(ReadAll(escolhido), "meu");
    EXPECT_FALSE(fs::exists(PastaLocal() / "leiame.txt.Old"));
    EXPECT_FALSE(fs::exists(PastaLocal() / "LEIAME.TXT"));
    EXPECT_EQ(Caixas::Mostradas().back().titulo, "Download de arquivo");
}

// Confirming the replacement and then leaving without downloading puts the
// user's file back under its own name.
TEST_F(Transferencia, SairSemBaixarDevolveOBackup) {
    const fs::path escolhido = PastaLocal() / "leiame.txt";
    EscreveArquivo(escolhido, "meu");
    SelecionaRemoto(QStringLiteral("LEIAME.TXT"));
    auto v = AgendaJanela<TFrmBaixar>(/*transferir=*/false);
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(v->apareceu);
    EXPECT_EQ(ReadAll(escolhido), "meu");
    EXPECT_FALSE(fs::exists(PastaLocal() / "leiame.txt.Old"));
    EXPECT_EQ(f->sessao->Tag, 0);
}

// The connection drops again and again in the middle of the download: the
// window connects again each time, goes on from where it stopped and ends
// with the whole file, having said what it was doing meanwhile.
TEST_F(Transferencia, ConexaoCaiVariasVezesEODownloadContinua) {
    const std::string conteudo = Conteudo(1024 * 1024, 'z');
    EscreveArquivo(f.PastaEmpresa() / "GRANDE.BIN", conteudo);
    ASSERT_TRUE(f.EsperaOcioso());
    f->PegaArquivos();
    const fs::path escolhido = PastaLocal() / "grande.bin";
    SelecionaRemoto(QStringLiteral("GRANDE.BIN"));
    f.Servidor().DieAfterBytes(200 * 1024);
    // Waits long enough for the status line to be seen.
    f.Config().esperaReconexaoPorcento = 10;
    auto estado = std::make_shared<QString>();
    auto v = AgendaJanela<TFrmBaixar>(true, [estado](TFrmBaixar& j) {
        QPointer<TFrmBaixar> janela(&j);
        QuandoAcontecer([janela] { return !janela || janela->TentativaReconexao() > 0; },
                        [janela, estado] {
                            if (janela)
                                *estado = janela->LblMensagem->text();
                        });
    });
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    f.Servidor().DieAfterBytes(-1);
    ASSERT_TRUE(v->apareceu);

    EXPECT_EQ(*estado, QStringLiteral("CONEXÃO PERDIDA - RECONECTANDO (TENTATIVA 1 DE 5)"));
    EXPECT_EQ(v->legenda, "Dowload Concluído");
    EXPECT_EQ(v->porcento, "100.00 %");
    EXPECT_EQ(v->transf, "1.00 MBytes");
    const CaixaMostrada* fim = Caixa(QStringLiteral("Download de arquivos"));
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->texto, "Download concluído com êxito.");
    EXPECT_TRUE(MesmoConteudo(ReadAll(PastaLocal() / "GRANDE.BIN"), conteudo));
    EXPECT_FALSE(fs::exists(PastaLocal() / "GRANDE.BIN.ZEV"));
    EXPECT_EQ(f->sessao->Tag, 0);
}

// The connection drops and cannot be made again: after five attempts the
// error is told, no partial file is left, the user's file is back, the main
// window recovers.
TEST_F(Transferencia, ConexaoQueNaoVoltaTerminaNoErro) {
    EscreveArquivo(f.PastaEmpresa() / "GRANDE.BIN", Conteudo(512 * 1024, 'z'));
    ASSERT_TRUE(f.EsperaOcioso());
    f->PegaArquivos();
    const fs::path escolhido = PastaLocal() / "grande.bin";
    EscreveArquivo(escolhido, "o arquivo do usuário");
    SelecionaRemoto(QStringLiteral("GRANDE.BIN"));
    f.Servidor().DieAfterBytes(100 * 1024);
    f.Servidor().DieOn("USER"); // every new session dies at its login
    auto v = AgendaJanela<TFrmBaixar>();
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    f.Servidor().LiveOn("USER");
    f.Servidor().DieAfterBytes(-1);
    ASSERT_TRUE(v->apareceu);

    EXPECT_TRUE(TerminouEmErro(Direcao::Download, v->legenda));
    EXPECT_TRUE(v->sair);
    EXPECT_TRUE(v->sairComFoco);
    EXPECT_FALSE(v->atualizar);
    const std::vector<std::string> recebidos = f.Servidor().Received();
    // The login, then five attempts.
    EXPECT_EQ(std::count_if(recebidos.begin(), recebidos.end(),
                            [](const std::string& l) { return l.rfind("USER ", 0) == 0; }),
              1 + 5);
    // The reason in Portuguese, as the main window tells it.
    EXPECT_EQ(UltimaCaixa(QStringLiteral("Download de arquivos")),
              "Houve um erro ao baixar o arquivo. Tente novamente mais tarde.\r\n\r\n"
              "O servidor encerrou a conexão.");
    // What was received stays under the temporary name, for the next try to
    // go on from; nothing under the final name.
    ASSERT_TRUE(fs::exists(PastaLocal() / "GRANDE.BIN.ZEV"));
    EXPECT_GT(fs::file_size(PastaLocal() / "GRANDE.BIN.ZEV"), 0u);
    EXPECT_LT(fs::file_size(PastaLocal() / "GRANDE.BIN.ZEV"), 512u * 1024);
    EXPECT_FALSE(fs::exists(PastaLocal() / "GRANDE.BIN"));
    EXPECT_EQ(ReadAll(escolhido), "o arquivo do usuário");
    EXPECT_FALSE(fs::exists(PastaLocal() / "grande.bin.Old"));
    // The refresh after the window could not work on the dead connection: the
    // window is back in the disconnected look, overlay down.
    EXPECT_FALSE(f->PnlAguarde->isVisible());
    EXPECT_EQ(f->sessao->Tag, 0);
}

// SAIR while the window waits to connect again asks, as during the transfer,
// and Yes ends the wait at once: the transfer is cancelled as it would be
// otherwise, what was received stays for the next try and the user's file is back.
TEST_F(Transferencia, SairDuranteAEsperaDaReconexaoCancela) {
    EscreveArquivo(f.PastaEmpresa() / "GRANDE.BIN", Conteudo(512 * 1024, 'z'));
    ASSERT_TRUE(f.EsperaOcioso());
    f->PegaArquivos();
    const fs::path escolhido = PastaLocal() / "grande.bin";
    EscreveArquivo(escolhido, "o arquivo do usuário");
    SelecionaRemoto(QStringLiteral("GRANDE.BIN"));
    f.Servidor().DieAfterBytes(100 * 1024);
    // The usual waits: the cancel must not wait them out.
    f.Config().esperaReconexaoPorcento = 100;
    auto v = AgendaJanela<TFrmBaixar>(true, [](TFrmBaixar& j) {
        QPointer<TFrmBaixar> janela(&j);
        QuandoAcontecer([janela] { return !janela || janela->TentativaReconexao() > 0; },
                        [janela] {
                            if (!janela)
                                return;
                            Caixas::ProximaResposta(RespostaCaixa::Sim);
                            QTest::mouseClick(janela->BtnSair, Qt::LeftButton);
                        });
    });
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    const std::vector<std::string> recebidos = f.Servidor().Received();
    EXPECT_TRUE(f.EsperaOcioso());
    f.Servidor().DieAfterBytes(-1);
    ASSERT_TRUE(v->apareceu);

    EXPECT_EQ(v->legenda, "Transferência cancelada");
    EXPECT_TRUE(MostrouTexto(QStringLiteral("Deseja cancelar a transferência?")));
    // The window never tried again: the logins are the session's first and
    // the launcher's once the cancel took the connection.
    EXPECT_EQ(std::count_if(recebidos.begin(), recebidos.end(),
                            [](const std::string& l) { return l.rfind("USER ", 0) == 0; }),
              2);
    EXPECT_TRUE(fs::exists(PastaLocal() / "GRANDE.BIN.ZEV"));
    EXPECT_EQ(ReadAll(escolhido), "o arquivo do usuário");
    EXPECT_TRUE(f.GaranteConectado());
}

// What changes while the connection is down decides whether the download goes
// on or starts again; either way the file that arrives is the server's, and
// a start from the first byte is told.
TEST_F(Transferencia, DownloadRetomadoSoQuandoOsDadosConferem) {
    struct Caso {
        const char* nome;
        std::function<void()> mudanca;
        QString nota;
    };
    const fs::path remoto = f.PastaEmpresa() / "GRANDE.BIN";
    const fs::path parcial = PastaLocal() / "GRANDE.BIN.ZEV";
    const std::vector<Caso> casos = {
        {"nada mudou", nullptr, QString()},
        {"o arquivo do servidor foi trocado por outro do mesmo tamanho",
         [remoto] {
             const auto hora = fs::last_write_time(remoto);
             EscreveArquivo(remoto, Conteudo(768 * 1024, 'k'));
             fs::last_write_time(remoto, hora + std::chrono::seconds(5));
         },
         QStringLiteral("O arquivo mudou no servidor enquanto a conexão estava perdida: ele foi "
                        "baixado novamente desde o início.")},
        {"o fim do arquivo parcial foi alterado no disco",
         [parcial] {
             std::fstream a(parcial, std::ios::binary | std::ios::in | std::ios::out);
             a.seekp(-3, std::ios::end);
             a.put('#');
         },
         QStringLiteral("Os dados já recebidos não conferiam com o arquivo do servidor: ele foi "
                        "baixado novamente desde o início.")},
        {"o servidor recusa REST", [this] { f.Servidor().Deny("REST"); },
         QStringLiteral("O servidor não permite continuar uma transferência de onde parou: "
                        "depois da queda da conexão o arquivo foi baixado novamente desde o "
                        "início.")},
    };
    // Waits long enough for the change to come in the middle of one.
    f.Config().esperaReconexaoPorcento = 25;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Caixas::Limpa();
        EscreveArquivo(remoto, Conteudo(768 * 1024, 'r'));
        ASSERT_TRUE(f.EsperaOcioso());
        f->PegaArquivos();
        const fs::path escolhido = PastaLocal() / "grande.bin";
        fs::remove(PastaLocal() / "GRANDE.BIN");
        SelecionaRemoto(QStringLiteral("GRANDE.BIN"));
        f.Servidor().DieAfterBytes(300 * 1024);
        auto v = AgendaJanela<TFrmBaixar>(true, [this, &caso](TFrmBaixar& j) {
            QPointer<TFrmBaixar> janela(&j);
            QuandoAcontecer([janela] { return !janela || janela->TentativaReconexao() > 0; },
                            [this, &caso] {
                                f.Servidor().DieAfterBytes(-1);
                                if (caso.mudanca)
                                    caso.mudanca();
                            });
        });
        Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
        Caixas::ProximaResposta(RespostaCaixa::Sim);
        f.Clica("BtnBaixar");
        EXPECT_TRUE(f.EsperaOcioso());
        f.Servidor().Allow("REST");
        ASSERT_TRUE(v->apareceu);
        EXPECT_EQ(v->legenda, "Dowload Concluído");
        const CaixaMostrada* fim = Caixa(QStringLiteral("Download de arquivos"));
        ASSERT_NE(fim, nullptr);
        EXPECT_EQ(fim->texto,
                  caso.nota.isEmpty()
                      ? QStringLiteral("Download concluído com êxito.")
                      : QStringLiteral("Download concluído com êxito.\r\n\r\n") + caso.nota);
        EXPECT_TRUE(MesmoConteudo(ReadAll(PastaLocal() / "GRANDE.BIN"), ReadAll(remoto)));
        EXPECT_FALSE(fs::exists(parcial));
    }
}

// A connection the server drops while the download window looks the file up:
// the window tells it in Portuguese, as the main window does, not in the
// engine's own words.
TEST_F(Transferencia, ConexaoCaiNaAtivacaoDoDownloadEmPortugues) {
    const fs::path escolhido = PastaLocal() / "leiame.txt";
    SelecionaRemoto(QStringLiteral("LEIAME.TXT"));
    f.Servidor().DieOn("MLSD");
    auto v = AgendaJanela<TFrmBaixar>(/*transferir=*/false);
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    f.Servidor().LiveOn("MLSD");
    ASSERT_TRUE(v->apareceu);
    const CaixaMostrada* erro = Caixa(QStringLiteral("ZEV SISTEMAS - FTP"));
    ASSERT_NE(erro, nullptr);
    EXPECT_EQ(erro->texto, "O servidor encerrou a conexão.");
    EXPECT_EQ(erro->icone, IconeCaixa::Erro);
    EXPECT_FALSE(fs::exists(escolhido));
}

// The file changed on the server after its size was announced: what arrived
// is not what was announced, so nothing is kept and the user's file is back.
TEST_F(Transferencia, TamanhoRecebidoDiferenteDoAnunciado) {
    const fs::path escolhido = PastaLocal() / "notas.csv";
    EscreveArquivo(escolhido, "minha planilha");
    SelecionaRemoto(QStringLiteral("NOTAS.CSV"));
    const fs::path remoto = f.PastaEmpresa() / "NOTAS.CSV";
    auto v = AgendaJanela<TFrmBaixar>(true, [remoto](TFrmBaixar&) {
        std::ofstream(remoto, std::ios::binary | std::ios::app) << "4;5;6\n";
    });
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(v->apareceu);
    EXPECT_EQ(v->tamanho, "6 Bytes");
    EXPECT_TRUE(TerminouEmErro(
        Direcao::Download, v->legenda,
        QStringLiteral("Houve um erro ao baixar o arquivo. Tente novamente mais tarde.")));
    EXPECT_FALSE(fs::exists(PastaLocal() / "NOTAS.CSV.ZEV"));
    EXPECT_FALSE(fs::exists(PastaLocal() / "NOTAS.CSV"));
    EXPECT_EQ(ReadAll(escolhido), "minha planilha");
    EXPECT_FALSE(fs::exists(PastaLocal() / "notas.csv.Old"));
}

// The process serving `raiz`, found by its command line.
// A server that gives no SIZE: the listing's size stands in for it; when the
// listing has none either, no size and no total are shown (not "0 Bytes") and
// the file still arrives whole. Either way the bar is full at the end.
TEST_F(Transferencia, ServidorSemTamanho) {
    struct Caso {
        bool tamanhoNaListagem;
        const char* tamanho;
    };
    for (const Caso c : {Caso{true, "6 Bytes"}, Caso{false, ""}}) {
        SCOPED_TRACE(c.tamanhoNaListagem ? "tamanho da listagem" : "sem tamanho");
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        f.Servidor().Deny("SIZE");
        f.Servidor().SizeFact(c.tamanhoNaListagem);
        SelecionaRemoto(QStringLiteral("NOTAS.CSV"));
        const fs::path escolhido = PastaLocal() / "NOTAS.CSV";
        fs::remove(escolhido);
        auto v = AgendaJanela<TFrmBaixar>();
        Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
        Caixas::ProximaResposta(RespostaCaixa::Sim);
        f.Clica("BtnBaixar");
        EXPECT_TRUE(f.EsperaOcioso());
        f.Servidor().Allow("SIZE");
        f.Servidor().SizeFact(true);
        ASSERT_TRUE(v->apareceu);
        EXPECT_EQ(v->tamanho, c.tamanho);
        EXPECT_EQ(v->total, c.tamanho);
        EXPECT_EQ(v->legenda, "Dowload Concluído");
        EXPECT_EQ(v->porcento, "100.00 %");
        EXPECT_GT(v->barraMaximo, 0);
        EXPECT_EQ(v->barra, v->barraMaximo);
        EXPECT_EQ(ReadAll(escolhido), "1;2;3\n");
    }
}

// The user's files after a download, for the names and faults where a
// download could once overwrite or delete what it did not create.
TEST_F(Transferencia, DownloadNaoTocaNoQueNaoCriou) {
    const fs::path empresa = f.ArquivoEmpresa();
    ASSERT_TRUE(fs::exists(empresa));
    const std::string conteudoEmpresa = ReadAll(empresa);
    const std::string grande = Conteudo(200 * 1024, 'r');
    const fs::path pdf = PastaLocal() / "RELATORIO.PDF";
    const fs::path zevDoUsuario = PastaLocal() / "RELATORIO.PDF.ZEV";
    const fs::path planilha = PastaLocal() / "notas.csv";
    const fs::path leiame = PastaLocal() / "leiame.txt";
    struct Caso {
        const char* nome;
        std::string remoto;
        std::string conteudoRemoto; // empty: the file the server already has
        fs::path escolhido;
        std::vector<std::pair<fs::path, std::string>> locais; // before
        std::function<void()> prepara;                        // before the click
        std::function<void(TFrmBaixar&)> antes;               // before DOWNLOAD
        bool sucesso;
        std::vector<std::pair<fs::path, std::optional<std::string>>> depois; // nullopt: absent
    };
    f->Diretorios->setDiretorio(QString::fromStdString(PastaLocal().string()));
    f->Arquivos->setPasta(f->Diretorios->Diretorio());
    std::vector<Caso> casos;
    casos.push_back({"FTP recebido na pasta do arquivo da empresa",
                     "FTP",
                     "conteúdo remoto",
                     empresa.parent_path() / "FTP",
                     {},
                     nullptr,
                     nullptr,
                     true,
                     {{empresa, conteudoEmpresa},
                      {empresa.parent_path() / "FTP", "conteúdo remoto"},
                      {empresa.parent_path() / "FTP.1.ZEV", std::nullopt}}});
    casos.push_back({".ZEV do usuário, download concluído",
                     "RELATORIO.PDF",
                     "pdf novo",
                     pdf,
                     {{zevDoUsuario, "meu .ZEV"}},
                     nullptr,
                     nullptr,
                     true,
                     {{zevDoUsuario, "meu .ZEV"},
                      {pdf, "pdf novo"},
                      {PastaLocal() / "RELATORIO.PDF.1.ZEV", std::nullopt}}});
    casos.push_back({".ZEV do usuário, download interrompido",
                     "RELATORIO.PDF",
                     grande,
                     pdf,
                     {{zevDoUsuario, "meu .ZEV"}},
                     [this] { f.Servidor().DieAfterBytes(10 * 1024); },
                     nullptr,
                     false,
                     // What was received stays under the program's own name,
                     // RELATORIO.PDF.1.ZEV, for the next try to go on from.
                     {{zevDoUsuario, "meu .ZEV"}, {pdf, std::nullopt}}});
    casos.push_back({"SIZE recusado e fluxo curto seguido de 226",
                     "NOTAS.CSV",
                     "",
                     planilha,
                     {{planilha, "minha planilha"}},
                     [this] { f.Servidor().Deny("SIZE"); },
                     [this](TFrmBaixar&) { fs::resize_file(f.PastaEmpresa() / "NOTAS.CSV", 3); },
                     false,
                     {{planilha, "minha planilha"},
                      {PastaLocal() / "NOTAS.CSV", std::nullopt},
                      {PastaLocal() / "NOTAS.CSV.ZEV", std::nullopt},
                      {PastaLocal() / "notas.csv.Old", std::nullopt}}});
    casos.push_back(
        {"Enter durante a ativação",
         "LEIAME.TXT",
         "",
         leiame,
         {{leiame, "meu"}},
         [this] {
             // The activation's listing waits on a stopped server while
             // DOWNLOAD is pressed; the server goes on once it was pressed.
             f.Servidor().Stall(true);
             QuandoModal(
                 [](QWidget* w) {
                     auto* j = qobject_cast<TFrmBaixar*>(w);
                     return j && j->isVisible() && !j->Ativada();
                 },
                 [this](QWidget* w) {
                     auto* j = qobject_cast<TFrmBaixar*>(w);
                     QPushButton* baixar = Botao(j, "BtnAtualizar");
                     baixar->setFocus();
                     QTest::keyClick(baixar, Qt::Key_Return);
                     QTest::mouseClick(baixar, Qt::LeftButton);
                     f.Servidor().Stall(false);
                 },
                 10000);
         },
         nullptr,
         true,
         {{PastaLocal() / "LEIAME.TXT", "leia-me\n"}, {PastaLocal() / "leiame.txt.Old", "meu"}}});

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        for (const auto& [caminho, texto] : c.locais)
            EscreveArquivo(caminho, texto);
        if (!c.conteudoRemoto.empty())
            EscreveArquivo(f.PastaEmpresa() / c.remoto, c.conteudoRemoto);
        f->PegaArquivos();
        ASSERT_TRUE(f.EsperaOcioso());
        SelecionaRemoto(QString::fromStdString(c.remoto));
        if (c.prepara)
            c.prepara();
        auto v = AgendaJanela<TFrmBaixar>(true, c.antes);
        Caixas::ProximoArquivo(QString::fromStdString(c.escolhido.string()));
        Caixas::ProximaResposta(RespostaCaixa::Sim); // DOWNLOAD DE ARQUIVO
        if (fs::exists(c.escolhido))
            Caixas::ProximaResposta(RespostaCaixa::Sim); // replace
        f.Clica("BtnBaixar");
        EXPECT_TRUE(f.EsperaOcioso(40000));
        f.Servidor().Stall(false);
        f.Servidor().DieAfterBytes(-1);
        f.Servidor().Allow("SIZE");
        ASSERT_TRUE(v->apareceu);

        for (const auto& [caminho, texto] : c.depois) {
            SCOPED_TRACE(caminho.string());
            if (texto)
                EXPECT_EQ(ReadAll(caminho), *texto);
            else
                EXPECT_FALSE(fs::exists(caminho));
        }
        EXPECT_FALSE(v->atualizar); // fetched at most once
        if (c.sucesso) {
            EXPECT_EQ(v->legenda, "Dowload Concluído");
            EXPECT_TRUE(MostrouTexto(QStringLiteral("Download concluído com êxito.")));
            EXPECT_EQ(Caixa(QStringLiteral("Download de arquivos"))->icone, IconeCaixa::Exclamacao);
        } else {
            EXPECT_TRUE(TerminouEmErro(Direcao::Download, v->legenda));
        }
        // Whatever happened, the local pane shows the folder as it is now.
        const QStringList locais = FixturePrincipal::Itens(f->Arquivos);
        for (const auto& [caminho, texto] : c.depois) {
            if (caminho.parent_path() != PastaLocal())
                continue;
            EXPECT_EQ(locais.contains(QString::fromStdString(caminho.filename().string())),
                      texto.has_value())
                << caminho;
            fs::remove(caminho);
        }
    }
}

// A server that stops answering in the middle: the idle time limit ends the
// transfer on the failure path and SAIR comes back.
TEST_F(Transferencia, ServidorParadoTerminaPeloLimiteDeInatividade) {
    const fs::path escolhido = PastaLocal() / "leiame.txt";
    EscreveArquivo(escolhido, "meu");
    SelecionaRemoto(QStringLiteral("LEIAME.TXT"));
    auto v = AgendaJanela<TFrmBaixar>(true, [this](TFrmBaixar&) { f.Servidor().Stall(true); });
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    f.Servidor().Stall(false);
    EXPECT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(v->apareceu);
    EXPECT_TRUE(TerminouEmErro(
        Direcao::Download, v->legenda,
        QStringLiteral("Houve um erro ao baixar o arquivo. Tente novamente mais tarde.")));
    EXPECT_TRUE(v->sair);
    EXPECT_FALSE(v->transferindoNoFim);
    EXPECT_EQ(ReadAll(escolhido), "meu");
    EXPECT_FALSE(fs::exists(PastaLocal() / "LEIAME.TXT.ZEV"));
}

// A file already under the final name is not overwritten: the received data
// stays in the temporary file and the user is told where.
TEST_F(Transferencia, RenomeFinalImpedidoGuardaOsDados) {
    const fs::path final = PastaLocal() / "LEIAME.TXT";
    EscreveArquivo(final, "já estava aqui");
    const fs::path escolhido = PastaLocal() / "leiame.txt"; // another file on POSIX
    SelecionaRemoto(QStringLiteral("LEIAME.TXT"));
    auto v = AgendaJanela<TFrmBaixar>();
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.generic_string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim);
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(v->apareceu);
    EXPECT_TRUE(TerminouEmErro(Direcao::Download, v->legenda));
    EXPECT_EQ(ReadAll(final), "já estava aqui");
    EXPECT_EQ(ReadAll(PastaLocal() / "LEIAME.TXT.ZEV"), "leia-me\n");
    EXPECT_TRUE(UltimaCaixa(QStringLiteral("Download de arquivos"))
                    .contains(QDir::toNativeSeparators(QString::fromStdString(
                        (PastaLocal() / "LEIAME.TXT.ZEV").generic_string()))));
}

// A name holding a separator is offered to the save dialog by its last part only.
TEST_F(Transferencia, NomeRemotoComSeparadorNaoViraCaminho) {
    EscreveArquivo(f.PastaEmpresa() / "..\\OUTRA\\X.TXT", "nome estranho");
    ASSERT_TRUE(f.EsperaOcioso());
    f->PegaArquivos();
    SelecionaRemoto(QStringLiteral("..\\OUTRA\\X.TXT"));
    Caixas::ProximoArquivo(std::nullopt); // cancelled
    f.Clica("BtnBaixar");
    ASSERT_FALSE(Caixas::Mostradas().empty());
    EXPECT_EQ(Caixas::Mostradas().back().tipo, CaixaMostrada::Tipo::SalvarArquivo);
    EXPECT_EQ(Caixas::Mostradas().back().texto, "X.TXT");
}

// The save dialog opens in the folder the local pane shows, not in the
// program's working folder.
TEST_F(Transferencia, SalvarComoAbreNaPastaDoPainelLocal) {
    EscreveArquivo(PastaLocal() / "sub" / "x.txt", "x");
    f->Diretorios->setDiretorio(QString::fromStdString((PastaLocal() / "sub").string()));
    SelecionaRemoto(QStringLiteral("LEIAME.TXT"));
    Caixas::ProximoArquivo(std::nullopt); // cancelled
    f.Clica("BtnBaixar");
    ASSERT_FALSE(Caixas::Mostradas().empty());
    const CaixaMostrada& dialogo = Caixas::Mostradas().back();
    EXPECT_EQ(dialogo.tipo, CaixaMostrada::Tipo::SalvarArquivo);
    EXPECT_EQ(dialogo.texto, "LEIAME.TXT");
    EXPECT_EQ(QDir(dialogo.pasta).canonicalPath(),
              QDir(QString::fromStdString((PastaLocal() / "sub").string())).canonicalPath());
    EXPECT_NE(QDir(dialogo.pasta).canonicalPath(), QDir::current().canonicalPath());
}

TEST_F(Transferencia, SemArquivoRemotoSelecionado) {
    QApplication::setActiveWindow(&f.Janela());
    f->FtpArquivos->clearSelection();
    f->FtpArquivos->setFocus();
    f.Clica("BtnBaixar");
    ASSERT_FALSE(Caixas::Mostradas().empty());
    EXPECT_EQ(Caixas::Mostradas().back().texto, "Informe o arquivo a ser baixado.");
}

// --- work events ---------------------------------------------------------------

TEST_F(Transferencia, EventoDeTrabalhoVaiParaAJanelaDoTag) {
    TFrmAtualiza envio(&f.Janela(), {});
    TFrmBaixar baixa(&f.Janela(), {});
    f->FrmAtualiza = &envio;
    f->FrmBaixar = &baixa;
    f->sessao->Tag = 0;
    f->ftpWork(0, 500);
    f->ftpWork(1, 500);
    EXPECT_EQ(envio.FTransferido, 0);
    EXPECT_EQ(baixa.FTransferido, 0);
    f->sessao->Tag = 2;
    f->ftpWork(static_cast<int>(ftp::WorkMode::Read), 700);
    EXPECT_EQ(baixa.FTransferido, 700);
    EXPECT_EQ(envio.FTransferido, 0);
    f->sessao->Tag = 1;
    f->ftpWork(static_cast<int>(ftp::WorkMode::Write), 5'000'000'000LL); // 64-bit count
    EXPECT_EQ(envio.FTransferido, 5'000'000'000LL);
    f->sessao->Tag = 7;
    f->ftpWork(0, 1);
    EXPECT_EQ(envio.FTransferido, 5'000'000'000LL);
    EXPECT_EQ(baixa.FTransferido, 700);
    f->sessao->Tag = 0;
    f->FrmAtualiza = nullptr;
    f->FrmBaixar = nullptr;
}

} // namespace
} // namespace zev::test
