// The main window's own states: the command buttons' markers and colours, the
// full-rights switch and the busy overlay's texts. Controls are found by the
// names the window gives them.

#include "BotaoComando.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "SessaoFtp.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace zev::test {
namespace {

constexpr unsigned kPreto = 0x000000;
constexpr unsigned kCinza = 0x8D8D8D;

struct EstadoBotao {
    const char* nome;
    int tag;
    unsigned cor;
};

// Each button's marker and caption colour, found by its name.
void ConfereBotoes(TFrmPrincipal& j, const std::vector<EstadoBotao>& esperado) {
    for (const EstadoBotao& e : esperado) {
        auto* b = j.findChild<BotaoComando*>(QString::fromLatin1(e.nome));
        ASSERT_NE(b, nullptr) << e.nome;
        EXPECT_EQ(b->Tag, e.tag) << e.nome;
        EXPECT_EQ(b->CorLegenda(), e.cor) << e.nome;
        EXPECT_TRUE(b->isEnabled()) << e.nome;
    }
}

const std::vector<EstadoBotao> kDesconectado = {
    {"BtnConectar", 0, kPreto}, {"BtnDesconectar", 1, kCinza}, {"BtnRenomear", 1, kCinza},
    {"BtnTamanho", 1, kCinza},  {"BtnCriaDir", 1, kCinza},     {"BtnApagaDir", 1, kCinza},
    {"BtnEnviar", 1, kCinza},   {"BtnExcluir", 1, kCinza},     {"BtnBaixar", 1, kCinza},
    {"BtnSair", 1, kPreto},
};

TEST(EstadoPrincipal, TheTenButtonsStartInTheDisconnectedLookAndComeBackToIt) {
    OpcoesPrincipal o;
    o.ativar = false;
    o.modoInterno = true; // every button enabled after the overlay, to compare looks only
    FixturePrincipal f(o);
    ConfereBotoes(f.Janela(), kDesconectado);

    f.Ativa();
    ASSERT_TRUE(f.Conectado());
    std::vector<EstadoBotao> conectado = kDesconectado;
    for (EstadoBotao& e : conectado) {
        if (std::string(e.nome) == "BtnConectar")
            e = {"BtnConectar", 1, kCinza};
        else if (std::string(e.nome) != "BtnSair")
            e.tag = 0, e.cor = kPreto;
    }
    ConfereBotoes(f.Janela(), conectado);

    f.Clica("BtnDesconectar");
    ASSERT_TRUE(f.EsperaOcioso());
    ConfereBotoes(f.Janela(), kDesconectado);
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
}

// A double-click on "DIRETÓRIO ATUAL" turns full rights on once the firm's
// internal password is typed: the four buttons at once when idle, nothing while
// the overlay is up (the next lift does it), and ".." at the company root from
// the next refresh.
TEST(EstadoPrincipal, TheFullRightsSwitch) {
    FixturePrincipal f;
    ASSERT_TRUE(f.Conectado());
    auto* rotulo = f->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(rotulo, nullptr);
    const char* const completos[] = {"BtnRenomear", "BtnCriaDir", "BtnApagaDir", "BtnExcluir"};
    auto habilitados = [&] {
        int n = 0;
        for (const char* nome : completos)
            n += f->findChild<BotaoComando*>(QString::fromLatin1(nome))->isEnabled();
        return n;
    };
    ASSERT_EQ(habilitados(), 0);
    EXPECT_FALSE(f.Diretorios().contains(".."));

    f->LigaAguarde(QString());
    Caixas::ProximaSenha(QString::fromLatin1(FixturePrincipal::kSenhaInterna));
    QTest::mouseDClick(rotulo, Qt::LeftButton);
    EXPECT_TRUE(f->FModoInterno);
    EXPECT_EQ(habilitados(), 0);
    f->DesligaAguarde();
    EXPECT_EQ(habilitados(), 4);

    f->FModoInterno = false;
    f->LigaAguarde(QString());
    f->DesligaAguarde();
    ASSERT_EQ(habilitados(), 0);
    Caixas::ProximaSenha(QString::fromLatin1(FixturePrincipal::kSenhaInterna));
    QTest::mouseDClick(rotulo, Qt::LeftButton);
    EXPECT_EQ(habilitados(), 4);

    EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
    EXPECT_FALSE(f.Diretorios().contains(".."));
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    EXPECT_EQ(f.Diretorios().value(0), "..");
    // The password box twice, and no other.
    ASSERT_EQ(Caixas::Mostradas().size(), 2u);
    for (const CaixaMostrada& c : Caixas::Mostradas())
        EXPECT_EQ(c.tipo, CaixaMostrada::Tipo::Senha);

    // Once on, a double-click asks for nothing.
    QTest::mouseDClick(rotulo, Qt::LeftButton);
    EXPECT_EQ(Caixas::Mostradas().size(), 2u);
    EXPECT_TRUE(f->FModoInterno);
}

// At a customer's seat the switch asks for the firm's internal password, checked
// as the login checks the firm's own entry. A wrong or empty password and
// Cancel leave the customer confined: no button, no ".." at the company root.
TEST(EstadoPrincipal, TheFullRightsSwitchAsksForTheInternalPassword) {
    FixturePrincipal f;
    ASSERT_TRUE(f.Conectado());
    f->EsperaSenhaErrada = [](std::chrono::milliseconds) {};
    auto* rotulo = f->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(rotulo, nullptr);
    auto habilitados = [&] {
        int n = 0;
        for (const char* nome : {"BtnRenomear", "BtnCriaDir", "BtnApagaDir", "BtnExcluir"})
            n += f->findChild<BotaoComando*>(QString::fromLatin1(nome))->isEnabled();
        return n;
    };
    struct Caso {
        const char* nome;
        std::optional<QString> resposta; // nullopt: Cancel
        bool aceita;
    };
    const QString certa = QString::fromLatin1(FixturePrincipal::kSenhaInterna);
    const Caso casos[] = {
        {"cancel", std::nullopt, false},
        {"wrong", QStringLiteral("ERRADA"), false},
        {"empty", QString(), false},
        {"blank", QStringLiteral("   "), false},
        {"the customer's own password", QStringLiteral("ABCACME"), false},
        {"the right one with one letter more", certa + QStringLiteral("X"), false},
        // Typed in lower case with spaces around: the login's field would show
        // it upper-cased, and the login trims it.
        {"right", QStringLiteral("  ") + certa.toLower() + QStringLiteral(" "), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Caixas::Limpa();
        f->TentativasInterna = 0; // each case on its own; the three tries are below
        Caixas::ProximaSenha(c.resposta);
        QTest::mouseDClick(rotulo, Qt::LeftButton);
        const auto mostradas = Caixas::Mostradas();
        ASSERT_FALSE(mostradas.empty());
        EXPECT_EQ(mostradas[0].tipo, CaixaMostrada::Tipo::Senha);
        EXPECT_EQ(mostradas[0].titulo, QStringLiteral("SENHA INTERNA"));
        EXPECT_EQ(mostradas[0].texto, QStringLiteral("Informe a senha interna"));
        if (c.aceita || !c.resposta) {
            EXPECT_EQ(mostradas.size(), 1u);
        } else {
            ASSERT_EQ(mostradas.size(), 2u);
            EXPECT_EQ(mostradas[1].titulo, QStringLiteral("ZEV SISTEMAS"));
            // A blank answer is told as the login tells it, and costs no try.
            const bool branca = c.resposta->trimmed().isEmpty();
            EXPECT_EQ(mostradas[1].texto, branca ? QStringLiteral("Informe a senha.")
                                                 : QStringLiteral("Senha inválida."));
            EXPECT_EQ(mostradas[1].icone, IconeCaixa::Erro);
            EXPECT_EQ(f->TentativasInterna, branca ? 0 : 1);
        }
        EXPECT_EQ(f->FModoInterno, c.aceita);
        EXPECT_EQ(habilitados(), c.aceita ? 4 : 0);
        f->PegaArquivos();
        ASSERT_TRUE(f.EsperaOcioso());
        EXPECT_EQ(f.Rotulo(), "FTP:\\\\ACME");
        EXPECT_EQ(f.Diretorios().contains(".."), c.aceita);
        EXPECT_EQ(habilitados(), c.aceita ? 4 : 0) << "after the refresh's overlay";
    }
}

// Guessing the internal password gets what it gets at the login: each wrong
// answer costs a second, and after the third the switch stays shut for the
// rest of the run, whatever is typed; Cancel and a blank answer cost nothing.
TEST(EstadoPrincipal, TheThirdWrongInternalPasswordShutsTheSwitch) {
    FixturePrincipal f;
    ASSERT_TRUE(f.Conectado());
    std::vector<std::chrono::milliseconds> esperas;
    std::vector<std::size_t> caixasAntesDaEspera;
    f->EsperaSenhaErrada = [&](std::chrono::milliseconds pausa) {
        esperas.push_back(pausa);
        caixasAntesDaEspera.push_back(Caixas::Mostradas().size());
    };
    auto* rotulo = f->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(rotulo, nullptr);
    const QString certa = QString::fromLatin1(FixturePrincipal::kSenhaInterna);
    Caixas::Limpa();
    for (const std::optional<QString>& resposta : std::initializer_list<std::optional<QString>>{
             QStringLiteral("UM"), std::nullopt, QString(), QStringLiteral("DOIS"),
             QStringLiteral("TRES"), certa, certa}) {
        Caixas::ProximaSenha(resposta);
        QTest::mouseDClick(rotulo, Qt::LeftButton);
    }
    QStringList vistas;
    for (const CaixaMostrada& c : Caixas::Mostradas())
        vistas << (c.tipo == CaixaMostrada::Tipo::Senha ? QStringLiteral("SENHA") : c.texto);
    EXPECT_EQ(vistas, QStringList({"SENHA", "Senha inválida.", "SENHA", "SENHA", "Informe a senha.",
                                   "SENHA", "Senha inválida.", "SENHA", "Senha inválida."}));
    EXPECT_FALSE(f->FModoInterno);
    EXPECT_EQ(f->TentativasInterna, 3);
    // One second for each wrong answer, before its box.
    EXPECT_EQ(esperas, std::vector<std::chrono::milliseconds>(3, std::chrono::seconds(1)));
    EXPECT_EQ(caixasAntesDaEspera, (std::vector<std::size_t>{1, 6, 8}));
}

// The overlay's text while each command's first call waits on the server.
struct CasoAguarde {
    const char* nome;
    const char* comandoLento;
    std::function<void(FixturePrincipal&)> executa;
    const char* texto;
    // What comes before, with the server at its usual pace.
    std::function<void(FixturePrincipal&)> prepara = nullptr;
};

void PrintTo(const CasoAguarde& c, std::ostream* os) {
    *os << c.nome;
}

class TextoAguarde : public ::testing::TestWithParam<CasoAguarde> {};

TEST_P(TextoAguarde, ShownWhileTheCommandWaits) {
    OpcoesPrincipal o;
    o.modoInterno = true;
    FixturePrincipal f(o);
    ASSERT_TRUE(f.Conectado());
    EscreveArquivo(f.RaizFtp() / "APAGAR.TXT", "x\n");
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    if (GetParam().prepara) {
        GetParam().prepara(f);
        ASSERT_TRUE(f.EsperaOcioso());
    }
    Caixas::Limpa();

    f.Servidor().Slow(GetParam().comandoLento, 400);
    QString visto;
    QTimer relogio;
    relogio.setInterval(0);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (f->sessao->Ocupada()) {
            relogio.stop();
            if (f->PnlAguarde->isVisible())
                visto = f->LblAguarde->text();
        }
    });
    relogio.start();
    GetParam().executa(f);
    ASSERT_TRUE(f.EsperaOcioso());
    EXPECT_EQ(visto, QString::fromUtf8(GetParam().texto));
    EXPECT_EQ(f->LblAguarde->text(), "AGUARDE ... POR FAVOR !");
}

INSTANTIATE_TEST_SUITE_P(
    Comandos, TextoAguarde,
    ::testing::Values(
        CasoAguarde{"Excluir", "DELE",
                    [](FixturePrincipal& f) {
                        f->FtpArquivos->setFocus(Qt::MouseFocusReason);
                        f->FtpArquivos->setCurrentRow(static_cast<int>(
                            f.ArquivosFtp().indexOf(QStringLiteral("APAGAR.TXT"))));
                        Caixas::ProximaResposta(RespostaCaixa::Sim);
                        f.Clica("BtnExcluir");
                    },
                    "AGUARDE ... EXCLUINDO !"},
        CasoAguarde{"CriarDiretorio", "MKD",
                    [](FixturePrincipal& f) {
                        Caixas::ProximaEntrada(QStringLiteral("NOVA"));
                        f.Clica("BtnCriaDir");
                    },
                    "AGUARDE ... CRIANDO DIRETÓRIO !"},
        CasoAguarde{"Renomear", "RNFR",
                    [](FixturePrincipal& f) {
                        f->FtpArquivos->setFocus(Qt::MouseFocusReason);
                        f->FtpArquivos->setCurrentRow(static_cast<int>(
                            f.ArquivosFtp().indexOf(QStringLiteral("APAGAR.TXT"))));
                        Caixas::ProximaEntrada(QStringLiteral("NOVO.TXT"));
                        f.Clica("BtnRenomear");
                    },
                    "AGUARDE ... RENOMEANDO !"},
        CasoAguarde{"Atualizar", "PWD", [](FixturePrincipal& f) { f->PegaArquivos(); },
                    "AGUARDE ... MUDANDO O DIRETORIO"},
        CasoAguarde{"Desconectar", "QUIT", [](FixturePrincipal& f) { f.Clica("BtnDesconectar"); },
                    "AGUARDE ... DESCONECTANDO !"},
        CasoAguarde{"Conectar", "PASS", [](FixturePrincipal& f) { f.Clica("BtnConectar"); },
                    "AGUARDE ... CONECTANDO !",
                    [](FixturePrincipal& f) { f.Clica("BtnDesconectar"); }}),
    [](const ::testing::TestParamInfo<CasoAguarde>& i) { return std::string(i.param.nome); });

TEST(EstadoPrincipal, ABlankOverlayTextShowsTheDefault) {
    OpcoesPrincipal o;
    o.ativar = false;
    FixturePrincipal f(o);
    for (const char* texto : {"", "   "}) {
        f->LigaAguarde(QString::fromLatin1(texto));
        EXPECT_FALSE(f->PnlAguarde->isHidden());
        EXPECT_EQ(f->LblAguarde->text(), "AGUARDE ... POR FAVOR !") << '"' << texto << '"';
        f->DesligaAguarde();
    }
    f->LigaAguarde(QStringLiteral("OUTRO"));
    EXPECT_EQ(f->LblAguarde->text(), "OUTRO");
    f->DesligaAguarde();
    EXPECT_EQ(f->LblAguarde->text(), "AGUARDE ... POR FAVOR !");
    EXPECT_TRUE(f->PnlAguarde->isHidden());
}

// Outer size 1022 x 726 with the frame, centred by the frame: a frame of 8
// pixels around and a 31-pixel title leaves the client area inside it.
TEST(EstadoPrincipal, OuterSizeIncludesTheFrame) {
    const QRect tela(0, 0, 1920, 1040);
    const QRect cliente = TFrmPrincipal::GeometriaInicial(QMargins(8, 31, 8, 8), tela);
    EXPECT_EQ(cliente.size(), QSize(1022 - 16, 726 - 39));
    const QRect externo = cliente.marginsAdded(QMargins(8, 31, 8, 8));
    EXPECT_EQ(externo.size(), QSize(1022, 726));
    EXPECT_EQ(externo.center(), tela.center());
}

// The blue separator runs the full width between the two panes: nothing of
// the window, the command grid included, lies on it.
TEST(EstadoPrincipal, NothingOverlapsTheSeparator) {
    OpcoesPrincipal o;
    o.ativar = false;
    FixturePrincipal f(o);
    auto* separador = f.Janela().findChild<QWidget*>(QStringLiteral("Panel2"));
    ASSERT_NE(separador, nullptr);
    QWidget* centro = separador->parentWidget();
    const QRect faixa = separador->geometry();
    int conferidos = 0;
    for (QWidget* w : centro->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == separador)
            continue;
        ++conferidos;
        EXPECT_FALSE(w->geometry().intersects(faixa))
            << w->objectName().toStdString() << " at y " << w->geometry().top() << "-"
            << w->geometry().bottom() << ", the separator at y " << faixa.top() << "-"
            << faixa.bottom();
    }
    EXPECT_GT(conferidos, 10); // the panes, the right column and the ten button bevels
}

} // namespace
} // namespace zev::test
