// UPLOAD of several files over a line like a customer's (the test link) that
// drops again and again: the window connects again, the file under way goes
// on where it stopped and the batch goes on with the rest, every file arriving
// byte for byte with little more than the batch carried. Against pyftpdlib and
// vsftpd.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "SessaoFtp.h"
#include "TempDir.h"
#include "TestLink.h"
#include "UntAtualiza.h"
#include "Vsftpd.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

std::string Conteudo(std::size_t n, int semente) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + i / 4099 + static_cast<std::size_t>(semente)) & 0xFF);
    return s;
}

struct Caso {
    const char* nome;
    bool vsftpd;
    int sessoes; // ConexoesSimultaneas
};

class EnvioLotePelaLinha : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override {
        if (GetParam().vsftpd)
            ZEV_REQUIRE_VSFTPD();
        Caixas::Limpa();
        OpcoesPrincipal o;
        o.vsftpd = GetParam().vsftpd;
        o.linha = TestLinkOptions{.delayMs = 5, .mbitPerSecond = 80};
        o.conexoesSimultaneas = GetParam().sessoes;
        f = std::make_unique<FixturePrincipal>(o);
    }
    void TearDown() override { f.reset(); }

    // Every file of the local folder selected, UPLOAD, every question answered
    // Yes; `durante` runs on the window just before its UPLOAD is pressed.
    void EnviaTodos(const std::function<void(TFrmAtualiza&)>& durante) {
        (*f)->Diretorios->setDiretorio(QString::fromStdString(local_.path().string()));
        (*f)->Arquivos->setPasta((*f)->Diretorios->Diretorio());
        QApplication::setActiveWindow(&f->Janela());
        (*f)->Arquivos->setFocus();
        QTest::keyClick((*f)->Arquivos, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ((*f)->Arquivos->Selecionados().size(), (*f)->Arquivos->count());
        auto apareceu = std::make_shared<bool>(false);
        QuandoModal(
            [](QWidget* w) {
                auto* j = qobject_cast<TFrmAtualiza*>(w);
                return j && j->Ativada();
            },
            [this, apareceu, durante](QWidget* w) {
                auto* j = qobject_cast<TFrmAtualiza*>(w);
                *apareceu = true;
                durante(*j);
                QTest::mouseClick(j->BtnAtualizar, Qt::LeftButton);
                desfecho_ = j->Resultado().desfecho;
                QTest::mouseClick(j->BtnSair, Qt::LeftButton);
            },
            120000);
        Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
        Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
        f->Clica("BtnEnviar");
        EXPECT_TRUE(f->EsperaOcioso(120000));
        EXPECT_TRUE(*apareceu);
    }

    TempDir local_{"zev-lote-linha"};
    std::unique_ptr<FixturePrincipal> f;
    Desfecho desfecho_ = Desfecho::NadaFeito;
};

// Four files of 3 MiB; the line drops every 2 MiB, four times: each
// time every connection goes (over several sessions, all of them), the window
// connects again and goes on.
TEST_P(EnvioLotePelaLinha, CaiVariasVezesEChegaInteiro) {
    constexpr std::size_t kArquivos = 4;
    constexpr std::size_t kTamanho = 3 << 20;
    constexpr std::int64_t kEntreCortes = 2 << 20;
    constexpr int kCortes = 4;
    std::vector<std::string> conteudos;
    for (std::size_t i = 0; i < kArquivos; ++i) {
        conteudos.push_back(Conteudo(kTamanho, static_cast<int>(i)));
        EscreveArquivo(local_.path() / ("parte-" + std::to_string(i) + ".bin"), conteudos.back());
    }
    f->Linha().ResetCounts();
    f->Linha().CutAfter(kEntreCortes);
    int armados = 1;

    EnviaTodos([&](TFrmAtualiza& j) {
        // Once a cut has happened, the next one is armed.
        auto* vez = new QTimer(&j);
        QObject::connect(vez, &QTimer::timeout, &j, [&, vez] {
            if (f->Linha().Counts().cuts < armados)
                return;
            if (armados == kCortes) {
                vez->stop();
                return;
            }
            ++armados;
            f->Linha().CutAfter(kEntreCortes);
        });
        vez->start(20);
    });

    const TestLinkCounts contagem = f->Linha().Counts();
    EXPECT_EQ(desfecho_, Desfecho::Concluido) << f->Linha().Log();
    EXPECT_GE(contagem.cuts, kCortes) << f->Linha().Log();
    for (std::size_t i = 0; i < kArquivos; ++i) {
        const fs::path final = f->PastaEmpresa() / ("PARTE-" + std::to_string(i) + ".BIN");
        EXPECT_TRUE(ReadAll(final) == conteudos[i]) << final;
        // A temporary file may stay only where a cut came between an APPE and
        // its reply: empty, and not known to be the program's.
        const fs::path sub = f->PastaEmpresa() / ("PARTE-" + std::to_string(i) + ".SUB");
        if (fs::exists(sub))
            EXPECT_EQ(fs::file_size(sub), 0u) << sub;
    }
    // Little more than the batch crossed the line, either way.
    constexpr std::int64_t kTotal = kArquivos * kTamanho;
    EXPECT_LE(contagem.dataBytesUp + contagem.dataBytesDown, kTotal + kTotal / 10)
        << contagem.dataBytesUp << " up, " << contagem.dataBytesDown << " down";
    const QString fim = [] {
        QString texto;
        for (const CaixaMostrada& c : Caixas::Mostradas())
            if (c.titulo == QStringLiteral("Enviar atualização"))
                texto = c.texto;
        return texto;
    }();
    EXPECT_EQ(fim, "Atualização concluída com êxito.\r\n\r\nOs 4 arquivos foram enviados.");
    EXPECT_EQ((*f)->sessao->Tag, 0);
}

INSTANTIATE_TEST_SUITE_P(Servidores, EnvioLotePelaLinha,
                         ::testing::Values(Caso{"PyFtpd", false, 1}, Caso{"Vsftpd", true, 1},
                                           Caso{"PyFtpdTresSessoes", false, 3},
                                           Caso{"VsftpdTresSessoes", true, 3}),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace zev::test
