// The transfer windows on their own: the shared layout, the progress figures
// with a clock the test sets, and the keys and closes a running transfer refuses.

#include "Caixas.h"
#include "EstiloAplicacao.h"
#include "JanelaTransferencia.h"
#include "Progresso.h"
#include "UntAtualiza.h"
#include "UntBaixar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace zev::test {
namespace {

class RelogioFixo : public RelogioLocal {
public:
    HoraDoDia agora;
    HoraDoDia Agora() const override { return agora; }
};

// Installs a clock for one test and puts the system's back afterwards.
class ComRelogio : public ::testing::Test {
protected:
    void SetUp() override { DefineRelogio(&relogio); }
    void TearDown() override { DefineRelogio(nullptr); }
    RelogioFixo relogio;
};

QString Texto(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QPushButton*>(w))
        return b->text();
    return {};
}

struct TextosEsperados {
    QString legenda, arquivo, transf, botao;
};

void ConfereLayout(JanelaTransferencia& j, const TextosEsperados& t) {
    EXPECT_EQ(j.size(), QSize(685, 370));
    EXPECT_EQ(j.minimumSize(), j.maximumSize()); // not resizable
    EXPECT_FALSE(j.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(j.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(j.windowTitle(), t.legenda);
    EXPECT_EQ(j.Panel5->text(), t.arquivo);
    EXPECT_EQ(j.Panel3->text(), t.transf);
    EXPECT_EQ(j.BtnAtualizar->text(), t.botao);
    EXPECT_EQ(j.BtnSair->text(), "SAIR ( ESC )");
    EXPECT_EQ(j.xLblMensagem->text(), "ZEV SISTEMAS");
    EXPECT_FALSE(j.Label5->text().isEmpty());
    EXPECT_EQ(j.LblMensagem->text(), "AGUARDE ... CONECTANDO !");
    EXPECT_TRUE(j.Progresso->isHidden());
    EXPECT_EQ(j.PnlPorcento->text(), "0.00 %");
    EXPECT_EQ(j.PnlPorcento->font().pixelSize(), 24);
    EXPECT_TRUE(j.PnlPorcento->font().bold());
    EXPECT_FALSE(j.PnlTransf->isHidden());

    // Every row: its caption, an empty value, both framed.
    const std::pair<const char*, const char*> linhas[] = {
        {"Label1", "NOME DO ARQUIVO .:"},    {"Label2", "DATA DO ARQUIVO .:"},
        {"Label4", "HORA DO ARQUIVO .:"},    {"Label3", "TAMANHO .:"},
        {"Label8", "TOTAL A TRANSFERIR .:"}, {"Label9", "TOTAL TRANSFERIDO .:"},
        {"Label12", "TEMPO DECORRIDO .:"},   {"Label10", "TAXA TRANSFERÊNCIA .:"},
    };
    for (const auto& [nome, texto] : linhas) {
        auto* l = j.findChild<QLabel*>(QString::fromLatin1(nome));
        ASSERT_NE(l, nullptr) << nome;
        EXPECT_EQ(l->text(), QString::fromUtf8(texto)) << nome;
        EXPECT_TRUE(l->alignment() & Qt::AlignRight) << nome;
        // With Arial's metrics (Liberation Sans has the same), the caption fits
        // its cell with two pixels to spare: one that only just fits is cut on
        // the left where the system rounds its letters a pixel wider.
        const QString familia = QFontInfo(l->font()).family();
        if (familia == QLatin1String("Arial") || familia == QLatin1String("Liberation Sans")) {
            EXPECT_LE(l->fontMetrics().boundingRect(l->text()).width() + 2,
                      l->contentsRect().width())
                << nome;
        }
    }
    for (const char* nome : {"EdtNome", "EdtData", "EdtHora", "EdtTamanho", "EdtTotal", "EdtTransf",
                             "EdtTempo", "EdtTaxa"}) {
        auto* l = j.findChild<QLabel*>(QString::fromLatin1(nome));
        ASSERT_NE(l, nullptr) << nome;
        EXPECT_TRUE(Texto(l).isEmpty()) << nome;
        EXPECT_TRUE(l->font().bold()) << nome;
    }
    QStringList molduras{QStringLiteral("BV")};
    for (int i = 1; i <= 3; ++i)
        molduras << QStringLiteral("Bevel%1").arg(i);
    for (int i = 5; i <= 19; ++i)
        molduras << QStringLiteral("Bevel%1").arg(i);
    for (const QString& nome : molduras) {
        auto* f = j.findChild<QFrame*>(nome);
        ASSERT_NE(f, nullptr) << nome.toStdString();
        EXPECT_EQ(f->frameShape(), QFrame::Panel) << nome.toStdString();
    }
    for (const char* nome : {"Panel6", "Image3", "Image4", "Panel7", "Panel1", "PnlTransf",
                             "Panel4", "Image2", "Progresso", "BtnAtualizar", "BtnSair"})
        EXPECT_NE(j.findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
    // UPLOAD / DOWNLOAD comes first in the tab order.
    QList<QWidget*> tab;
    for (QWidget* w = j.nextInFocusChain(); w && w != &j; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            tab << w;
    ASSERT_EQ(tab.size(), 2);
    EXPECT_EQ(tab[0], j.BtnAtualizar);
    EXPECT_EQ(tab[1], j.BtnSair);
}

TEST(JanelaTransferencia, OsDoisLayoutsDiferemSoNosTextos) {
    TFrmAtualiza envio(nullptr, {});
    ConfereLayout(envio, {QStringLiteral("Enviar atualizações"), QStringLiteral("ARQUIVO A ENVIAR"),
                          QStringLiteral("UPLOAD DO ARQUIVO"), QStringLiteral("UPLOAD")});
    TFrmBaixar baixa(nullptr, {});
    ConfereLayout(baixa,
                  {QStringLiteral("Download de arquivos"), QStringLiteral("ARQUIVO A BAIXAR"),
                   QStringLiteral("DOWNLOAD DO ARQUIVO"), QStringLiteral("DOWNLOAD")});
}

// The frame a caption sits in: the bevel of its row, under the caption.
QFrame* MolduraDe(const QLabel* rotulo) {
    for (QFrame* f : rotulo->parentWidget()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel*>(f) == nullptr && f->frameShape() == QFrame::Panel &&
            f->geometry().contains(rotulo->geometry()))
            return f;
    }
    return nullptr;
}

// Every caption of both panels sits in its frame with the same margin at the
// left and its whole text fits, the longest one ("TAXA TRANSFERÊNCIA .:")
// included, whatever font stands in for Arial and under each style.
class LegendasNasMolduras : public ::testing::TestWithParam<const char*> {};

TEST_P(LegendasNasMolduras, CabemComAMesmaMargem) {
    EstiloAplicacao estilo(QString::fromLatin1(GetParam()));
    if (!estilo.Existe())
        GTEST_SKIP() << "no " << GetParam() << " style in this Qt";
    TFrmAtualiza envio(nullptr, {});
    TFrmBaixar baixa(nullptr, {});
    for (JanelaTransferencia* j :
         {static_cast<JanelaTransferencia*>(&envio), static_cast<JanelaTransferencia*>(&baixa)}) {
        std::optional<int> margem;
        for (QLabel* l : {j->Label1, j->Label2, j->Label4, j->Label3, j->Label8, j->Label9,
                          j->Label12, j->Label10}) {
            const std::string nome = l->objectName().toStdString();
            const QFrame* moldura = MolduraDe(l);
            ASSERT_NE(moldura, nullptr) << nome;
            const int esquerda = l->x() - moldura->x();
            if (!margem)
                margem = esquerda;
            EXPECT_EQ(esquerda, *margem) << nome;
            const int largura = l->fontMetrics().horizontalAdvance(l->text());
            EXPECT_LE(largura, l->width()) << nome << " (" << l->text().toStdString() << ")";
            // Right-aligned: the blank before the text, inside the frame's edge.
            EXPECT_GT(esquerda + l->width() - largura, moldura->frameWidth()) << nome;
            // Its value cell comes after the frame, inside the panel.
            const QLabel* valor = nullptr;
            for (QLabel* v : l->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (v != l && v->y() == l->y())
                    valor = v;
            ASSERT_NE(valor, nullptr) << nome;
            EXPECT_GT(valor->x(), moldura->geometry().right()) << nome;
            EXPECT_LE(valor->geometry().right(), l->parentWidget()->width()) << nome;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Estilos, LegendasNasMolduras, ::testing::Values("fusion", "windows"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param);
                         });

// The figures go to the window's own controls; the first refresh only resets
// the bar, and a 5 GiB total fits the bar by scale while the texts stay exact.
TEST_F(ComRelogio, AtualizaProcessoMostraAsFigurasNaJanela) {
    TFrmBaixar j(nullptr, {});
    constexpr qint64 kGiB = 1024LL * 1024 * 1024;
    j.FTamanho = 5 * kGiB;
    j.FTamanhoConhecido = true;
    relogio.agora = HoraDoDia::De(8, 0, 0);
    j.IniciaTransferencia();
    EXPECT_FALSE(j.Progresso->isHidden());
    EXPECT_TRUE(j.LblMensagem->isHidden());
    EXPECT_FALSE(j.BtnAtualizar->isEnabled());
    EXPECT_TRUE(j.BtnSair->isEnabled()); // the way to cancel
    EXPECT_EQ(j.EdtTotal->text(), "5120.00 MBytes");
    EXPECT_EQ(j.Progresso->value(), 0);
    EXPECT_EQ(j.EdtTempo->text(), ""); // nothing moved yet: texts untouched
    EXPECT_EQ(j.PnlPorcento->text(), "0.00 %");
    EXPECT_EQ(j.windowTitle(), "Download de arquivos");

    relogio.agora = HoraDoDia::De(8, 0, 30);
    j.RecebeTrabalho(3 * kGiB);
    EXPECT_EQ(j.EdtTempo->text(), "00:00:30");
    EXPECT_EQ(j.EdtTransf->text(), "3072.00 MBytes");
    EXPECT_EQ(j.PnlPorcento->text(), "60.00 %");
    EXPECT_EQ(j.EdtTaxa->text(), "104.857,6 Kb/Seg.");
    EXPECT_EQ(j.windowTitle(), "TEMPO RESTANTE: 00:00:20");
    EXPECT_NEAR(double(j.Progresso->value()) / j.Progresso->maximum(), 0.6, 1e-6);
    EXPECT_EQ(j.Estado().agora, HoraDoDia::De(8, 0, 30));

    // The end: everything moved, the caption keeps the last estimate.
    relogio.agora = HoraDoDia::De(8, 0, 50);
    j.RecebeTrabalho(5 * kGiB);
    EXPECT_EQ(j.PnlPorcento->text(), "100.00 %");
    EXPECT_EQ(j.Progresso->value(), j.Progresso->maximum());
    EXPECT_EQ(j.windowTitle(), "TEMPO RESTANTE: 00:00:20");

    // More than announced: past 100 %, the bar stays full.
    j.RecebeTrabalho(5 * kGiB / 2 * 5);
    EXPECT_EQ(j.PnlPorcento->text(), "250.00 %");
    EXPECT_EQ(j.Progresso->value(), j.Progresso->maximum());
}

TEST_F(ComRelogio, PassarDaMeiaNoiteMantemATaxa) {
    TFrmAtualiza j(nullptr, {});
    j.TamanhoEnvio = 100 * 1024;
    relogio.agora = HoraDoDia::De(23, 59, 50);
    j.IniciaTransferencia();
    relogio.agora = HoraDoDia::De(23, 59, 55);
    j.RecebeTrabalho(10 * 1024);
    EXPECT_EQ(j.EdtTaxa->text(), "2,0 Kb/Seg.");
    relogio.agora = HoraDoDia::De(0, 0, 10);
    j.RecebeTrabalho(20 * 1024);
    EXPECT_EQ(j.EdtTempo->text(), "23:59:40");
    EXPECT_EQ(j.EdtTaxa->text(), "2,0 Kb/Seg.");
    EXPECT_EQ(j.windowTitle(), "TEMPO RESTANTE: 00:00:40");
}

// Counts the paint events a widget gets.
class ContaPinturas : public QObject {
public:
    explicit ContaPinturas(QWidget* w) { w->installEventFilter(this); }
    int vezes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++vezes;
        return false;
    }
};

// A work event reaches the window from a queued call, as the main window routes
// it. The new figures are on screen before the refresh returns; the parts that
// did not change (header, buttons) are not drawn again on every event.
TEST_F(ComRelogio, AtualizaProcessoPintaNaHoraSoOQueMudou) {
    TFrmBaixar j(nullptr, {});
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.Ativada(); }));
    j.FTamanho = 1000 * 1024; // after the activation, which looks the size up
    relogio.agora = HoraDoDia::De(9, 0, 0);
    j.IniciaTransferencia();
    QTest::qWait(50);

    ContaPinturas transf(j.EdtTransf), porcento(j.PnlPorcento), barra(j.Progresso),
        cabecalho(j.Image3), sair(j.BtnSair);
    relogio.agora = HoraDoDia::De(9, 0, 10);
    bool feito = false;
    QMetaObject::invokeMethod(
        &j,
        [&] {
            j.RecebeTrabalho(500 * 1024);
            EXPECT_GT(transf.vezes, 0);
            EXPECT_GT(porcento.vezes, 0);
            EXPECT_GT(barra.vezes, 0);
            feito = true;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feito; }));
    EXPECT_EQ(j.EdtTransf->text(), "500 KBytes");
    EXPECT_EQ(j.PnlPorcento->text(), "50.00 %");
    EXPECT_EQ(cabecalho.vezes, 0);
    EXPECT_EQ(sair.vezes, 0);
}

// While a transfer runs, Esc, SAIR and a close request each ask whether to
// cancel it, No being the default; No leaves the window open and the
// transfer running, Yes marks it cancelled (its handler then ends it). The
// Alt+F4 key itself does nothing.
TEST(JanelaTransferencia, DuranteATransferenciaPerguntaSeCancela) {
    struct Caso {
        const char* nome;
        std::function<void(JanelaTransferencia&)> pede;
    };
    const Caso casos[] = {
        {"Esc", [](JanelaTransferencia& j) { QTest::keyClick(&j, Qt::Key_Escape); }},
        {"SAIR",
         [](JanelaTransferencia& j) {
             QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("BtnSair")),
                               Qt::LeftButton);
         }},
        {"pedido de fechar",
         [](JanelaTransferencia& j) {
             QCoreApplication::postEvent(j.windowHandle(), new QCloseEvent);
             QCoreApplication::processEvents();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const RespostaCaixa resposta : {RespostaCaixa::Nao, RespostaCaixa::Sim}) {
            Caixas::Limpa();
            TFrmBaixar j(nullptr, {});
            j.FTamanho = 10;
            j.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
            ASSERT_TRUE(QTest::qWaitFor([&] { return j.Ativada(); }));
            j.IniciaTransferencia();
            ASSERT_TRUE(j.Transferindo());
            Caixas::Limpa(); // the activation found no connection and said so

            Caixas::ProximaResposta(resposta);
            c.pede(j);
            ASSERT_EQ(Caixas::Mostradas().size(), 1u);
            const CaixaMostrada& caixa = Caixas::Mostradas().front();
            EXPECT_EQ(caixa.titulo, "Cancelar transferência");
            EXPECT_EQ(caixa.texto, "Deseja cancelar a transferência?");
            EXPECT_EQ(caixa.icone, IconeCaixa::Pergunta);
            EXPECT_EQ(caixa.botoes, BotoesCaixa::SimNao);
            EXPECT_TRUE(caixa.padraoNao);
            EXPECT_TRUE(j.isVisible());
            EXPECT_TRUE(j.Transferindo());
            EXPECT_EQ(j.Cancelado(), resposta == RespostaCaixa::Sim);
        }
    }
    Caixas::Limpa();
    TFrmAtualiza j(nullptr, {});
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    j.IniciaTransferencia();
    QTest::keyClick(&j, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(j.isVisible());
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

// Alt+F4 and the close box reach a Windows program as a close request, never
// as a key: the windows refuse it at rest as well, SAIR being the way out.
TEST(JanelaTransferencia, PedidosDeFecharSaoRecusados) {
    TFrmAtualiza j(nullptr, {});
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.Ativada(); }));
    EXPECT_FALSE(j.close());
    EXPECT_TRUE(j.isVisible());
    QCoreApplication::postEvent(j.windowHandle(), new QCloseEvent);
    QCoreApplication::processEvents();
    EXPECT_TRUE(j.isVisible());
    j.BtnSair->setEnabled(true);
    QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("BtnSair")), Qt::LeftButton);
    EXPECT_FALSE(j.isVisible());
}

TEST(JanelaTransferencia, EscPressionaSairSoComSairHabilitado) {
    TFrmAtualiza j(nullptr, {});
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    j.BtnSair->setEnabled(false);
    QTest::keyClick(&j, Qt::Key_Escape);
    EXPECT_TRUE(j.isVisible());
    j.BtnSair->setEnabled(true);
    QTest::keyClick(&j, Qt::Key_Escape);
    EXPECT_FALSE(j.isVisible());
    EXPECT_EQ(j.result(), QDialog::Rejected);
}

} // namespace
} // namespace zev::test
