// Transfers that stopped part-way and go on in a later run of the program:
// what was received stays under its temporary name and is recorded, the next
// transfer of that file asks whether to go on, and only the rest crosses the
// line (the test link counts it). Against pyftpdlib and vsftpd.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "FixtureTransferencia.h"
#include "Funcoes.h"
#include "JanelaTransferencia.h"
#include "PedidoTransferencia.h"
#include "ResumeTransfer.h"
#include "TestLink.h"
#include "UntAtualiza.h"
#include "UntBaixar.h"
#include "Vsftpd.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kTamanho = 2 << 20;
constexpr std::int64_t kAteOCorte = 640 << 10;
// Long enough for the window's five attempts (waits of 1% in the fixture).
constexpr int kSemVolta = 10000;
// What crosses besides the file's own bytes: the 64 KiB read again before
// going on, and the listings.
constexpr std::int64_t kFolga = static_cast<std::int64_t>(ftp::kResumeOverlap) + (32 << 10);

std::string Conteudo(char semente) {
    std::string s(static_cast<std::size_t>(kTamanho), '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(semente + (i * 7 + i / 4099) % 61);
    return s;
}

QString Pergunta(std::int64_t feito) {
    return QString::fromStdString("Existe uma transferência interrompida deste arquivo (" +
                                  QtdeBytes(static_cast<double>(feito)) + " de " +
                                  QtdeBytes(static_cast<double>(kTamanho)) +
                                  "). Deseja continuar de onde parou?");
}

const CaixaMostrada* CaixaComTexto(const QString& texto) {
    for (const CaixaMostrada& c : Caixas::Mostradas())
        if (c.texto == texto)
            return &c;
    return nullptr;
}

struct Servidor {
    const char* nome;
    bool vsftpd;
};

OpcoesPrincipal PelaLinha(bool vsftpd) {
    OpcoesPrincipal opcoes;
    opcoes.linha = TestLinkOptions{.delayMs = 5, .mbitPerSecond = 24};
    opcoes.vsftpd = vsftpd && Vsftpd::Available();
    return opcoes;
}

class RetomadaEntreExecucoes : public FixtureTransferencia,
                               public ::testing::WithParamInterface<Servidor> {
protected:
    RetomadaEntreExecucoes() : FixtureTransferencia(PelaLinha(GetParam().vsftpd)) {}

    void SetUp() override {
        if (GetParam().vsftpd)
            ZEV_REQUIRE_VSFTPD();
        FixtureTransferencia::SetUp();
    }

    fs::path Registro() {
        return fs::path(f.Plataforma().PastaDadosUsuario()) / "transferencias-interrompidas.txt";
    }
    std::string TextoDoRegistro() { return fs::exists(Registro()) ? ReadAll(Registro()) : ""; }

    // The remote file, listed.
    void PoeNoServidor(const std::string& conteudo) {
        EscreveArquivo(f.PastaEmpresa() / "GRANDE.BIN", conteudo);
        if (GetParam().vsftpd)
            Vsftpd::GiveToAccount(f.PastaEmpresa() / "GRANDE.BIN");
        f->PegaArquivos();
        ASSERT_TRUE(f.EsperaOcioso());
    }

    // The line drops part-way and does not come back: the transfer window
    // ends in its failure box, leaving what moved.
    void CaiENaoVolta(Direcao direcao) {
        // The line stays down from the first wait before connecting again.
        f.Config().esperaReconexaoPorcento = 5;
        auto fim = std::make_shared<FimTransferencia>();
        QuandoModal(
            [](QWidget* w) {
                auto* j = qobject_cast<JanelaTransferencia*>(w);
                return j && j->Ativada();
            },
            [this, fim](QWidget* w) {
                QPointer<JanelaTransferencia> j(qobject_cast<JanelaTransferencia*>(w));
                auto* vez = new QTimer;
                QObject::connect(vez, &QTimer::timeout, [vez, j, this] {
                    if (j && j->TentativaReconexao() == 0)
                        return;
                    vez->stop();
                    vez->deleteLater();
                    f.Linha().Refuse(kSemVolta);
                });
                vez->start(5);
                fim->apareceu = true;
                QTest::mouseClick(j->BtnAtualizar, Qt::LeftButton);
                fim->desfecho = j->Resultado().desfecho;
                QTest::mouseClick(j->BtnSair, Qt::LeftButton);
            },
            60000);
        f.Linha().CutAfter(kAteOCorte);
        if (direcao == Direcao::Download) {
            SelecionaRemoto(QStringLiteral("GRANDE.BIN"));
            Caixas::ProximoArquivo(QString::fromStdString((PastaLocal() / "grande.bin").string()));
            Caixas::ProximaResposta(RespostaCaixa::Sim); // DOWNLOAD DE ARQUIVO
            f.Clica("BtnBaixar");
        } else {
            SelecionaLocal(QStringLiteral("grande.bin"));
            Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
            Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
            f.Clica("BtnEnviar");
        }
        ASSERT_TRUE(f.EsperaOcioso());
        ASSERT_TRUE(fim->apareceu);
        EXPECT_EQ(fim->desfecho, Desfecho::Falhou);
        f.Linha().Refuse(0);
        f.Config().esperaReconexaoPorcento = 1;
        ASSERT_TRUE(f.GaranteConectado());
        Caixas::Limpa();
    }
};

// The program is closed in the middle of a download and started again: the
// partial copy stayed under its temporary name, the next download of the
// file into that folder asks, and Yes moves only the rest.
TEST_P(RetomadaEntreExecucoes, ProgramaFechadoNoMeioDoDownloadContinuaDepois) {
    const std::string conteudo = Conteudo('a');
    PoeNoServidor(conteudo);
    SelecionaRemoto(QStringLiteral("GRANDE.BIN"));
    bool fechou = false;
    QuandoModal(
        [](QWidget* w) {
            auto* j = qobject_cast<TFrmBaixar*>(w);
            return j && j->Ativada();
        },
        [this, &fechou](QWidget* w) {
            QPointer<TFrmBaixar> j(qobject_cast<TFrmBaixar*>(w));
            auto* vez = new QTimer;
            QObject::connect(vez, &QTimer::timeout, [vez, j, this, &fechou] {
                if (j && j->FTransferido < kAteOCorte)
                    return;
                vez->stop();
                vez->deleteLater();
                fechou = true;
                f->close();
            });
            vez->start(5);
            QTest::mouseClick(j->BtnAtualizar, Qt::LeftButton);
        },
        60000);
    const fs::path escolhido = PastaLocal() / "grande.bin";
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim); // DOWNLOAD DE ARQUIVO
    f.Clica("BtnBaixar");
    ASSERT_TRUE(fechou);
    const fs::path parcial = PastaLocal() / "GRANDE.BIN.ZEV";
    ASSERT_TRUE(fs::exists(parcial));
    f.Reabre();
    ASSERT_TRUE(f.Conectado());

    const auto feito = static_cast<std::int64_t>(fs::file_size(parcial));
    EXPECT_GE(feito, kAteOCorte);
    EXPECT_LT(feito, kTamanho);
    EXPECT_NE(TextoDoRegistro().find("GRANDE.BIN.ZEV"), std::string::npos);
    Caixas::Limpa();
    f.Linha().ResetCounts();
    const auto fim = Baixa(QStringLiteral("GRANDE.BIN"), escolhido); // Yes to the question

    ASSERT_TRUE(fim->apareceu);
    EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
    const CaixaMostrada* pergunta = CaixaComTexto(Pergunta(feito));
    ASSERT_NE(pergunta, nullptr);
    EXPECT_EQ(pergunta->titulo, "Download de arquivos");
    EXPECT_EQ(pergunta->botoes, BotoesCaixa::SimNao);
    EXPECT_FALSE(pergunta->padraoNao);
    EXPECT_EQ(UltimaCaixa(QStringLiteral("Download de arquivos")), "Download concluído com êxito.");
    EXPECT_TRUE(ReadAll(PastaLocal() / "GRANDE.BIN") == conteudo);
    const std::int64_t movidos = f.Linha().Counts().dataBytesDown;
    EXPECT_GE(movidos, kTamanho - feito);
    EXPECT_LE(movidos, kTamanho - feito + kFolga);
    EXPECT_FALSE(fs::exists(parcial));
    EXPECT_EQ(TextoDoRegistro().find("GRANDE"), std::string::npos) << TextoDoRegistro();
}

// No to the question: the partial copy goes and the file comes from its first
// byte, under the usual temporary name.
TEST_P(RetomadaEntreExecucoes, DownloadNaoRecomecaEApagaAParcial) {
    const std::string conteudo = Conteudo('b');
    PoeNoServidor(conteudo);
    CaiENaoVolta(Direcao::Download);
    const fs::path parcial = PastaLocal() / "GRANDE.BIN.ZEV";
    ASSERT_TRUE(fs::exists(parcial));
    const auto feito = static_cast<std::int64_t>(fs::file_size(parcial));

    f.Linha().ResetCounts();
    SelecionaRemoto(QStringLiteral("GRANDE.BIN"));
    QuandoModal(
        [](QWidget* w) {
            auto* j = qobject_cast<TFrmBaixar*>(w);
            return j && j->Ativada();
        },
        [&](QWidget* w) {
            auto* j = qobject_cast<TFrmBaixar*>(w);
            QTest::mouseClick(j->BtnAtualizar, Qt::LeftButton);
            QTest::mouseClick(j->BtnSair, Qt::LeftButton);
        },
        60000);
    Caixas::ProximoArquivo(QString::fromStdString((PastaLocal() / "grande.bin").string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim); // DOWNLOAD DE ARQUIVO
    Caixas::ProximaResposta(RespostaCaixa::Nao); // go on from where it stopped?
    f.Clica("BtnBaixar");
    ASSERT_TRUE(f.EsperaOcioso());

    EXPECT_NE(CaixaComTexto(Pergunta(feito)), nullptr);
    EXPECT_TRUE(ReadAll(PastaLocal() / "GRANDE.BIN") == conteudo);
    EXPECT_GE(f.Linha().Counts().dataBytesDown, kTamanho);
    for (const fs::directory_entry& e : fs::directory_iterator(PastaLocal()))
        EXPECT_NE(e.path().extension(), ".ZEV") << e.path();
    EXPECT_EQ(TextoDoRegistro().find("GRANDE"), std::string::npos) << TextoDoRegistro();
}

// What changed between the runs decides: the file comes from its first byte,
// arrives as the server has it now, and the closing box says why.
TEST_P(RetomadaEntreExecucoes, DownloadRecomecaQuandoAlgoMudou) {
    struct Caso {
        const char* nome;
        std::function<void()> mudanca;
        const char* nota;
    };
    const fs::path parcial = PastaLocal() / "GRANDE.BIN.ZEV";
    const std::vector<Caso> casos = {
        {"o arquivo do servidor foi trocado por outro do mesmo tamanho",
         [this] {
             const fs::path remoto = f.PastaEmpresa() / "GRANDE.BIN";
             const auto hora = fs::last_write_time(remoto);
             EscreveArquivo(remoto, Conteudo('k'));
             fs::last_write_time(remoto, hora + std::chrono::seconds(5));
         },
         "O arquivo mudou no servidor desde a transferência interrompida: ele foi baixado "
         "novamente desde o início."},
        {"o fim do arquivo parcial foi alterado no disco",
         [parcial] {
             std::fstream a(parcial, std::ios::binary | std::ios::in | std::ios::out);
             a.seekp(-3, std::ios::end);
             a.put('#');
         },
         "Os dados já recebidos não conferiam com o arquivo do servidor: ele foi baixado "
         "novamente desde o início."},
        {"o servidor recusa REST", [this] { f.Servidor().Deny("REST"); },
         "O servidor não permite continuar uma transferência de onde parou: o arquivo foi "
         "baixado novamente desde o início."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // vsftpd cannot be told to refuse a command.
        if (GetParam().vsftpd && std::string_view(caso.nome) == "o servidor recusa REST")
            continue;
        fs::remove(PastaLocal() / "GRANDE.BIN");
        PoeNoServidor(Conteudo('r'));
        CaiENaoVolta(Direcao::Download);
        ASSERT_TRUE(fs::exists(parcial));
        caso.mudanca();
        f.Linha().ResetCounts();
        const auto fim = Baixa(QStringLiteral("GRANDE.BIN"), PastaLocal() / "grande.bin");
        ASSERT_TRUE(fim->apareceu);
        EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
        EXPECT_EQ(UltimaCaixa(QStringLiteral("Download de arquivos")),
                  QStringLiteral("Download concluído com êxito.\r\n\r\n") +
                      QString::fromUtf8(caso.nota));
        EXPECT_TRUE(ReadAll(PastaLocal() / "GRANDE.BIN") ==
                    ReadAll(f.PastaEmpresa() / "GRANDE.BIN"));
        EXPECT_GE(f.Linha().Counts().dataBytesDown, kTamanho);
        EXPECT_FALSE(fs::exists(parcial));
        if (!GetParam().vsftpd)
            f.Servidor().Allow("REST");
    }
}

// An upload cut part-way, the program started again: the next upload of the
// file asks, and Yes sends only the rest onto the fragment the first left.
TEST_P(RetomadaEntreExecucoes, EnvioContinuaNaProximaExecucao) {
    const std::string conteudo = Conteudo('e');
    EscreveArquivo(PastaLocal() / "grande.bin", conteudo);
    CaiENaoVolta(Direcao::Envio);
    const fs::path fragmento = f.PastaEmpresa() / "GRANDE.SUB";
    ASSERT_TRUE(fs::exists(fragmento));
    const auto feito = static_cast<std::int64_t>(fs::file_size(fragmento));
    ASSERT_GT(feito, 0);
    f.Reabre();
    ASSERT_TRUE(f.Conectado());

    f.Linha().ResetCounts();
    const auto fim = Envia(QStringLiteral("grande.bin")); // Enter: Yes, the default
    ASSERT_TRUE(fim->apareceu);
    EXPECT_EQ(fim->desfecho, Desfecho::Concluido);
    const CaixaMostrada* pergunta = CaixaComTexto(Pergunta(feito));
    ASSERT_NE(pergunta, nullptr);
    EXPECT_EQ(pergunta->titulo, "Enviar atualização");
    EXPECT_FALSE(pergunta->padraoNao);
    EXPECT_EQ(UltimaCaixa(QStringLiteral("Enviar atualização")),
              "Atualização concluída com êxito.");
    EXPECT_TRUE(ReadAll(f.PastaEmpresa() / "GRANDE.BIN") == conteudo);
    const std::int64_t enviados = f.Linha().Counts().dataBytesUp;
    EXPECT_GE(enviados, kTamanho - feito);
    EXPECT_LE(enviados, kTamanho - feito + kFolga);
    EXPECT_FALSE(fs::exists(fragmento));
    EXPECT_EQ(TextoDoRegistro().find("GRANDE"), std::string::npos) << TextoDoRegistro();
}

// No: the fragment is left to the fragments' record, which finds it the
// program's own and unchanged, so it goes and its name is used again for the
// file from its first byte.
TEST_P(RetomadaEntreExecucoes, EnvioNaoRecomecaDoInicio) {
    const std::string conteudo = Conteudo('n');
    EscreveArquivo(PastaLocal() / "grande.bin", conteudo);
    CaiENaoVolta(Direcao::Envio);
    const fs::path fragmento = f.PastaEmpresa() / "GRANDE.SUB";
    ASSERT_TRUE(fs::exists(fragmento));
    const auto feito = static_cast<std::int64_t>(fs::file_size(fragmento));

    f.Linha().ResetCounts();
    SelecionaLocal(QStringLiteral("grande.bin"));
    QuandoModal(
        [](QWidget* w) {
            auto* j = qobject_cast<TFrmAtualiza*>(w);
            return j && j->Ativada();
        },
        [](QWidget* w) {
            auto* j = qobject_cast<TFrmAtualiza*>(w);
            QTest::mouseClick(j->BtnAtualizar, Qt::LeftButton);
            QTest::mouseClick(j->BtnSair, Qt::LeftButton);
        },
        60000);
    Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
    Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
    Caixas::ProximaResposta(RespostaCaixa::Nao); // go on from where it stopped?
    f.Clica("BtnEnviar");
    ASSERT_TRUE(f.EsperaOcioso());

    EXPECT_NE(CaixaComTexto(Pergunta(feito)), nullptr);
    EXPECT_EQ(UltimaCaixa(QStringLiteral("Enviar atualização")),
              "Atualização concluída com êxito.");
    EXPECT_TRUE(ReadAll(f.PastaEmpresa() / "GRANDE.BIN") == conteudo);
    EXPECT_GE(f.Linha().Counts().dataBytesUp, kTamanho);
    EXPECT_FALSE(fs::exists(fragmento));
    EXPECT_FALSE(fs::exists(f.PastaEmpresa() / "GRANDE.1.SUB"));
}

INSTANTIATE_TEST_SUITE_P(Servidores, RetomadaEntreExecucoes,
                         ::testing::Values(Servidor{"pyftpdlib", false}, Servidor{"vsftpd", true}),
                         [](const ::testing::TestParamInfo<Servidor>& i) {
                             return std::string(i.param.nome);
                         });

} // namespace
} // namespace zev::test
