// UPLOAD of several files over several sessions at once (ConexoesSimultaneas):
// every file by the safe path on one of them, the band naming the files under
// way, a failed file leaving the others alone, a cancel stopping every
// session, and a server that takes fewer sessions than asked (vsftpd's
// max_per_ip, pyftpdlib's limit per address) getting the batch on those it
// takes, never a failed batch.

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "FtpChecks.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "SessaoFtp.h"
#include "TempDir.h"
#include "UntAtualiza.h"
#include "Vsftpd.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// What the window showed while the batch ran, and how it ended.
struct Visto {
    bool apareceu = false;
    QStringList bandas; // every text the band took, in order
    Desfecho desfecho = Desfecho::NadaFeito;
    QString legenda;
};

class EnvioParalelo : public ::testing::Test {
protected:
    void Inicia(OpcoesPrincipal o) {
        Caixas::Limpa();
        f = std::make_unique<FixturePrincipal>(std::move(o));
    }
    void TearDown() override { f.reset(); }

    // Every file of the local folder selected, UPLOAD, every question answered
    // Yes; `durante` runs on the window once UPLOAD is about to be pressed.
    std::shared_ptr<Visto> EnviaTodos(std::function<void(TFrmAtualiza&)> durante = nullptr) {
        (*f)->Diretorios->setDiretorio(QString::fromStdString(local_.path().string()));
        (*f)->Arquivos->setPasta((*f)->Diretorios->Diretorio());
        QApplication::setActiveWindow(&f->Janela());
        (*f)->Arquivos->setFocus();
        QTest::keyClick((*f)->Arquivos, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ((*f)->Arquivos->Selecionados().size(), (*f)->Arquivos->count());
        auto v = std::make_shared<Visto>();
        QuandoModal(
            [](QWidget* w) {
                auto* j = qobject_cast<TFrmAtualiza*>(w);
                return j && j->Ativada();
            },
            [v, durante](QWidget* w) {
                auto* j = qobject_cast<TFrmAtualiza*>(w);
                v->apareceu = true;
                auto* vez = new QTimer(j);
                QObject::connect(vez, &QTimer::timeout, j, [v, j] {
                    if (v->bandas.isEmpty() || v->bandas.back() != j->LblLote->text())
                        v->bandas << j->LblLote->text();
                });
                vez->start(5);
                if (durante)
                    durante(*j);
                QTest::mouseClick(j->BtnAtualizar, Qt::LeftButton);
                vez->stop();
                v->desfecho = j->Resultado().desfecho;
                v->legenda = j->windowTitle();
                QTest::mouseClick(j->BtnSair, Qt::LeftButton);
            },
            120000);
        Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
        Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
        f->Clica("BtnEnviar");
        EXPECT_TRUE(f->EsperaOcioso(120000));
        EXPECT_TRUE(v->apareceu);
        return v;
    }

    // Files parte-0.bin ... of `tamanho` bytes each in the local folder.
    std::vector<std::string> Escreve(std::size_t quantos, std::size_t tamanho) {
        std::vector<std::string> conteudos;
        for (std::size_t i = 0; i < quantos; ++i) {
            conteudos.push_back(Pattern(tamanho, static_cast<int>(i)));
            EscreveArquivo(local_.path() / ("parte-" + std::to_string(i) + ".bin"),
                           conteudos.back());
        }
        return conteudos;
    }

    void ChegaramTodos(const std::vector<std::string>& conteudos) {
        for (std::size_t i = 0; i < conteudos.size(); ++i) {
            const fs::path final = f->PastaEmpresa() / ("PARTE-" + std::to_string(i) + ".BIN");
            EXPECT_TRUE(ReadAll(final) == conteudos[i]) << final;
        }
        for (const auto& e : fs::directory_iterator(f->PastaEmpresa()))
            EXPECT_NE(e.path().extension(), ".SUB") << e.path();
    }

    static QString UltimaCaixa() {
        QString texto;
        for (const CaixaMostrada& c : Caixas::Mostradas())
            if (c.titulo == QStringLiteral("Enviar atualização"))
                texto = c.texto;
        return texto;
    }

    // The most files the band ever named as under way at once.
    static int MaisEmCurso(const QStringList& bandas) {
        int mais = 0;
        for (const QString& b : bandas) {
            if (!b.startsWith(QStringLiteral("ARQUIVO")))
                continue;
            const QString numeros = b.section(QStringLiteral(" DE "), 0, 0);
            mais =
                std::max<int>(mais, static_cast<int>(numeros.count(QLatin1Char(',')) +
                                                     numeros.count(QStringLiteral(" E ")) +
                                                     (numeros.contains(QLatin1Char(' ')) ? 1 : 0)));
        }
        return mais;
    }

    TempDir local_{"zev-paralelo"};
    std::unique_ptr<FixturePrincipal> f;
};

// Three sessions: nine files arrive whole, never more than three under way,
// each extra session logged in once with the same account and closed at the
// end; the box is the one of a batch sent one file after the other.
TEST_F(EnvioParalelo, TresSessoesEnviamOLote) {
    OpcoesPrincipal o;
    o.conexoesSimultaneas = 3;
    Inicia(o);
    const auto conteudos = Escreve(9, 256 * 1024);
    f->Servidor().Drip(1 << 20);
    const long loginsAntes = Recebidos(f->Servidor(), "USER");

    const auto v = EnviaTodos();
    f->Servidor().Drip(0);

    ChegaramTodos(conteudos);
    EXPECT_EQ(v->desfecho, Desfecho::Concluido);
    EXPECT_EQ(UltimaCaixa(),
              "Atualização concluída com êxito.\r\n\r\nOs 9 arquivos foram enviados.");
    const int emCurso = MaisEmCurso(v->bandas);
    EXPECT_GE(emCurso, 2) << v->bandas.join(" | ").toStdString();
    EXPECT_LE(emCurso, 3) << v->bandas.join(" | ").toStdString();
    EXPECT_EQ(Recebidos(f->Servidor(), "USER") - loginsAntes, 2);
    EXPECT_EQ(Recebidos(f->Servidor(), "QUIT"), 2);
    EXPECT_EQ(Recebidos(f->Servidor(), "APPE"), 9);
    // The main window's own session is still the one the user sees.
    EXPECT_TRUE(f->Conectado());
    EXPECT_EQ(f->Rotulo(), "FTP:\\\\ACME");
    EXPECT_EQ((*f)->sessao->Tag, 0);
}

// A folder under one file's final name: that file fails alone, on whichever
// session took it; the others arrive.
TEST_F(EnvioParalelo, ArquivoRecusadoNaoImpedeOsOutros) {
    OpcoesPrincipal o;
    o.conexoesSimultaneas = 3;
    Inicia(o);
    const auto conteudos = Escreve(5, 64 * 1024);
    fs::create_directories(f->PastaEmpresa() / "PARTE-2.BIN");

    const auto v = EnviaTodos();

    for (std::size_t i : {0u, 1u, 3u, 4u})
        EXPECT_TRUE(ReadAll(f->PastaEmpresa() / ("PARTE-" + std::to_string(i) + ".BIN")) ==
                    conteudos[i]);
    EXPECT_TRUE(fs::is_directory(f->PastaEmpresa() / "PARTE-2.BIN"));
    EXPECT_TRUE(ReadAll(f->PastaEmpresa() / "PARTE-2.SUB") == conteudos[2]);
    EXPECT_EQ(v->desfecho, Desfecho::Falhou);
    EXPECT_TRUE(UltimaCaixa().startsWith(QStringLiteral(
        "Foram enviados 4 de 5 arquivos.\r\n\r\nNão foram enviados:\r\n\r\nPARTE-2.BIN\r\n")))
        << UltimaCaixa().toStdString();
    EXPECT_EQ(v->legenda, "ERRO");
}

// Esc while the three sessions send, answered Yes: every session stops at
// once, the files not ended are not in place (their previous versions stay),
// and the box says what arrived. The window's session connects again.
TEST_F(EnvioParalelo, CancelarParaTodasAsSessoes) {
    OpcoesPrincipal o;
    o.conexoesSimultaneas = 3;
    Inicia(o);
    EscreveArquivo(local_.path() / "a.bin", "primeiro");
    for (const char* nome : {"b.bin", "c.bin", "d.bin", "e.bin"})
        EscreveArquivo(local_.path() / nome, Pattern(8 << 20, nome[0]));
    EscreveArquivo(f->PastaEmpresa() / "C.BIN", "versão anterior");
    f->Servidor().Drip(64 * 1024);
    bool pediu = false;

    const auto v = EnviaTodos([&](TFrmAtualiza& j) {
        auto* vez = new QTimer(&j);
        QObject::connect(vez, &QTimer::timeout, &j, [&, vez, janela = &j] {
            if (pediu || !janela->LblLote->text().contains(QStringLiteral(" CONCLUÍDO")) ||
                janela->FTransferido <= 64 * 1024)
                return;
            pediu = true;
            vez->stop();
            Caixas::ProximaResposta(RespostaCaixa::Sim); // Deseja cancelar a transferência?
            QTest::keyClick(janela, Qt::Key_Escape);
        });
        vez->start(10);
    });
    f->Servidor().Drip(0);

    ASSERT_TRUE(pediu);
    EXPECT_EQ(ReadAll(f->PastaEmpresa() / "A.BIN"), "primeiro");
    EXPECT_EQ(ReadAll(f->PastaEmpresa() / "C.BIN"), "versão anterior");
    for (const char* nome : {"B.BIN", "D.BIN", "E.BIN"})
        EXPECT_FALSE(fs::exists(f->PastaEmpresa() / nome)) << nome;
    EXPECT_EQ(UltimaCaixa(), "Foi enviado 1 de 5 arquivos.\r\n\r\nNão foram enviados:\r\n\r\n"
                             "B.BIN, C.BIN, D.BIN, E.BIN\r\n\r\nEnvio cancelado pelo usuário.");
    EXPECT_EQ(v->desfecho, Desfecho::Cancelado);
    EXPECT_EQ(v->legenda, "Transferência cancelada");
    EXPECT_TRUE(f->Conectado());
    EXPECT_EQ(f->Rotulo(), "FTP:\\\\ACME");
}

// The server takes two sessions from this address: the third login is
// refused with 421, and the batch goes on the two, whole.
TEST_F(EnvioParalelo, PyftpdComLimitePorEnderecoUsaAsQueAceita) {
    OpcoesPrincipal o;
    o.conexoesSimultaneas = 3;
    o.servidor.maxConsPerIp = 2;
    Inicia(o);
    const auto conteudos = Escreve(6, 128 * 1024);
    f->Servidor().Drip(2 << 20);
    const long loginsAntes = Recebidos(f->Servidor(), "USER");

    const auto v = EnviaTodos();
    f->Servidor().Drip(0);

    ChegaramTodos(conteudos);
    EXPECT_EQ(v->desfecho, Desfecho::Concluido);
    EXPECT_EQ(UltimaCaixa(),
              "Atualização concluída com êxito.\r\n\r\nOs 6 arquivos foram enviados.");
    // The refused session was turned away at the greeting, before its login.
    EXPECT_EQ(Recebidos(f->Servidor(), "USER") - loginsAntes, 1);
    EXPECT_LE(MaisEmCurso(v->bandas), 2) << v->bandas.join(" | ").toStdString();
    EXPECT_TRUE(f->Conectado());
}

TEST_F(EnvioParalelo, VsftpdComMaxPerIpUsaAsQueAceita) {
    ZEV_REQUIRE_VSFTPD();
    OpcoesPrincipal o;
    o.vsftpd = true;
    o.conexoesSimultaneas = 3;
    o.vsftpdMaximoPorIp = 2;
    Inicia(o);
    const auto conteudos = Escreve(6, 128 * 1024);

    const auto v = EnviaTodos();

    ChegaramTodos(conteudos);
    EXPECT_EQ(v->desfecho, Desfecho::Concluido);
    EXPECT_EQ(UltimaCaixa(),
              "Atualização concluída com êxito.\r\n\r\nOs 6 arquivos foram enviados.");
    EXPECT_LE(MaisEmCurso(v->bandas), 2) << v->bandas.join(" | ").toStdString();
    EXPECT_TRUE(f->Conectado());
}

} // namespace
} // namespace zev::test
