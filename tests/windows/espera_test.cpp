// The main window waiting on the server: closing it during any call ends the
// waiting handler without a word, and a command pressed while a call runs
// gives way to it. The server answers the command under test late, so the
// close or the second command lands while the window waits.

#include "BotaoComando.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "SessaoFtp.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

constexpr int kAtrasoMs = 1500;

// Gives a list the focus and selects one of its entries, as a click does.
void Seleciona(QListWidget* lista, const QString& nome) {
    lista->setFocus(Qt::MouseFocusReason);
    const auto achados = lista->findItems(nome, Qt::MatchExactly);
    ASSERT_EQ(achados.size(), 1) << nome.toStdString();
    lista->setCurrentRow(lista->row(achados.front()));
}

void DuploClique(QListWidget* lista, const QString& nome) {
    Seleciona(lista, nome);
    const QRect r = lista->visualItemRect(lista->currentItem());
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, r.center());
}

// Runs `quando` once, from the window's own waiting, as soon as an FTP call
// is under way.
class DuranteAChamada {
public:
    DuranteAChamada(TFrmPrincipal& janela, std::function<void()> quando) {
        relogio_.setInterval(0);
        QObject::connect(&relogio_, &QTimer::timeout, [this, &janela, quando] {
            if (janela.sessao->Ocupada()) {
                relogio_.stop();
                executado_ = true;
                quando();
            }
        });
        relogio_.start();
    }
    bool Executado() const { return executado_; }

private:
    QTimer relogio_;
    bool executado_ = false;
};

struct CasoFechar {
    const char* nome;
    const char* comandoLento; // the FTP command the server answers late
    // Starts the command as the user does; returns when its handler ended.
    std::function<void(FixturePrincipal&)> executa;
};

void PrintTo(const CasoFechar& c, std::ostream* os) {
    *os << c.nome;
}

class FecharDuranteAChamada : public ::testing::TestWithParam<CasoFechar> {};

TEST_P(FecharDuranteAChamada, NoBoxAppearsOnceTheWindowHasGone) {
    OpcoesPrincipal o;
    o.modoInterno = true; // the full-rights commands, from the server root
    FixturePrincipal f(o);
    ASSERT_TRUE(f.Conectado());
    EscreveArquivo(f.RaizFtp() / "APAGAR.TXT", "x\n");
    fs::create_directories(f.RaizFtp() / "VAZIA");
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    Caixas::Limpa();

    f.Servidor().Slow(GetParam().comandoLento, kAtrasoMs);
    std::size_t caixasAoFechar = 0;
    DuranteAChamada fechar(f.Janela(), [&] {
        caixasAoFechar = Caixas::Mostradas().size();
        f->close();
    });
    GetParam().executa(f);
    ASSERT_TRUE(fechar.Executado()) << "the call ended before the close";
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_EQ(Caixas::Mostradas().size(), caixasAoFechar);
    for (const CaixaMostrada& c : Caixas::Mostradas())
        EXPECT_NE(c.icone, IconeCaixa::Erro) << c.texto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Chamadas, FecharDuranteAChamada,
    ::testing::Values(CasoFechar{"Navegacao", "CWD",
                                 [](FixturePrincipal& f) { DuploClique(f->FtpDiretorio, "ACME"); }},
                      CasoFechar{"Listagem", "MLSD",
                                 [](FixturePrincipal& f) { DuploClique(f->FtpDiretorio, "ACME"); }},
                      CasoFechar{"ExcluirArquivo", "DELE",
                                 [](FixturePrincipal& f) {
                                     Seleciona(f->FtpArquivos, "APAGAR.TXT");
                                     Caixas::ProximaResposta(RespostaCaixa::Sim);
                                     f.Clica("BtnExcluir");
                                 }},
                      CasoFechar{"ExcluirDiretorio", "RMD",
                                 [](FixturePrincipal& f) {
                                     Seleciona(f->FtpDiretorio, "VAZIA");
                                     Caixas::ProximaResposta(RespostaCaixa::Sim);
                                     f.Clica("BtnApagaDir");
                                 }},
                      CasoFechar{"Renomear", "RNFR",
                                 [](FixturePrincipal& f) {
                                     Seleciona(f->FtpArquivos, "APAGAR.TXT");
                                     Caixas::ProximaEntrada(QStringLiteral("NOVO.TXT"));
                                     f.Clica("BtnRenomear");
                                 }},
                      CasoFechar{"CriarDiretorio", "MKD",
                                 [](FixturePrincipal& f) {
                                     Caixas::ProximaEntrada(QStringLiteral("NOVA"));
                                     f.Clica("BtnCriaDir");
                                 }},
                      CasoFechar{"Tamanho", "SIZE",
                                 [](FixturePrincipal& f) {
                                     Seleciona(f->FtpArquivos, "APAGAR.TXT");
                                     f.Clica("BtnTamanho");
                                 }},
                      CasoFechar{
                          "Atualizacao", "PWD",
                          [](FixturePrincipal& f) { f->Protege([&] { f->PegaArquivos(); }); }},
                      CasoFechar{"Conexao", "PASS",
                                 [](FixturePrincipal& f) {
                                     f.Clica("BtnDesconectar");
                                     ASSERT_TRUE(f.EsperaOcioso());
                                     f.Clica("BtnConectar");
                                 }}),
    [](const ::testing::TestParamInfo<CasoFechar>& i) { return std::string(i.param.nome); });

// EXCLUIR ARQUIVO answered Yes while a change of directory or a size query
// still waits on the server: the command gives way, no box, no disconnected
// look, and the waiting call ends as it would have.
struct CasoOcupado {
    const char* nome;
    const char* comandoLento;
    std::function<void(FixturePrincipal&)> executa;
    QString rotuloDepois;
};

void PrintTo(const CasoOcupado& c, std::ostream* os) {
    *os << c.nome;
}

class ComandoDuranteAChamada : public ::testing::TestWithParam<CasoOcupado> {};

TEST_P(ComandoDuranteAChamada, GivesWayWithoutABoxOrTheDisconnectedLook) {
    OpcoesPrincipal o;
    o.modoInterno = true;
    FixturePrincipal f(o);
    ASSERT_TRUE(f.Conectado());
    Caixas::Limpa();

    f.Servidor().Slow(GetParam().comandoLento, kAtrasoMs);
    DuranteAChamada excluir(f.Janela(), [&] {
        Seleciona(f->FtpArquivos, "RAIZ.TXT");
        Caixas::ProximaResposta(RespostaCaixa::Sim);
        f.Clica("BtnExcluir");
    });
    GetParam().executa(f);
    ASSERT_TRUE(excluir.Executado());
    ASSERT_TRUE(f.EsperaOcioso());
    for (const CaixaMostrada& c : Caixas::Mostradas())
        EXPECT_NE(c.icone, IconeCaixa::Erro) << c.texto.toStdString();
    EXPECT_TRUE(f.Conectado());
    EXPECT_EQ(f.Rotulo(), GetParam().rotuloDepois);
    EXPECT_TRUE(fs::exists(f.RaizFtp() / "RAIZ.TXT"));
    EXPECT_FALSE(f->PnlAguarde->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Chamadas, ComandoDuranteAChamada,
    ::testing::Values(CasoOcupado{"Navegacao", "CWD",
                                  [](FixturePrincipal& f) { DuploClique(f->FtpDiretorio, "ACME"); },
                                  QStringLiteral("FTP:\\\\ACME")},
                      CasoOcupado{"Tamanho", "SIZE",
                                  [](FixturePrincipal& f) {
                                      Seleciona(f->FtpArquivos, "RAIZ.TXT");
                                      f.Clica("BtnTamanho");
                                  },
                                  QStringLiteral("FTP:\\\\")}),
    [](const ::testing::TestParamInfo<CasoOcupado>& i) { return std::string(i.param.nome); });

// Alt+F4 and the close box reach the main window as a close request through
// the window system's queue: it closes, and says goodbye to the server first.
TEST(FecharPrincipal, AQueuedCloseRequestClosesAndDisconnects) {
    FixturePrincipal f;
    ASSERT_TRUE(f.Conectado());
    QCoreApplication::postEvent(f->windowHandle(), new QCloseEvent);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->sessao->Conectada());
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
}

// Closing during a change of directory the server is slow to answer: the
// navigation ends silently, and the close still says goodbye as a close
// without a call does, once the server has answered the cancelled CWD (its
// reply is never taken for QUIT's).
TEST(FecharPrincipal, DuranteUmaChamadaLentaAindaDizAdeus) {
    OpcoesPrincipal o;
    o.modoInterno = true;
    o.servidor.logEveryCommand = true;
    FixturePrincipal f(o);
    ASSERT_TRUE(f.Conectado());
    ASSERT_TRUE(f.EsperaOcioso());
    Caixas::Limpa();
    f.Servidor().Slow("CWD", kAtrasoMs);
    // The close comes once the server holds the CWD: a close before the
    // command went would leave no reply to wait for.
    DuranteAChamada fechar(f.Janela(), [&] {
        f.EsperaAte([&] { return f.Servidor().Log().find("<- CWD ACME") != std::string::npos; });
        f->close();
    });
    DuploClique(f->FtpDiretorio, "ACME");
    ASSERT_TRUE(fechar.Executado()) << "the call ended before the close";
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(Caixas::Mostradas().empty());
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
    EXPECT_FALSE(f->sessao->Conectada());
    EXPECT_TRUE(f.EsperaAte([&] {
        return f.Servidor().Log().find("<- QUIT") != std::string::npos;
    })) << f.Servidor().Log();
    const std::string log = f.Servidor().Log();
    const auto cwd = log.find("<- CWD ACME");
    ASSERT_NE(cwd, std::string::npos) << log;
    const auto resposta = log.find("-> 250", cwd);
    ASSERT_NE(resposta, std::string::npos) << log;
    EXPECT_LT(resposta, log.find("<- QUIT", cwd)) << log;
}

} // namespace
} // namespace zev::test
