/*
 * Plays the user's side of an upload or a download and judges how it ended. Envia and Baixa select
 * the file, arm a handler for the transfer window, queue the box answers and click the main
 * window's button last, because boxes and window alike must find their answers waiting. The
 * outcome travels in a shared FimTransferencia that the handler fills and the test reads.
 * TerminouEmErro and UltimaCaixa look instead at the boxes Caixas recorded, a static record that
 * SetUp clears before each test.
 */
#include "FixtureTransferencia.h"

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "JanelaTransferencia.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace zev::test {

namespace {

// On the next transfer window, once its activation has run: presses the
// transfer button, notes the outcome and presses SAIR.
std::shared_ptr<FimTransferencia> AgendaJanela() {
    // Caller and handler share the note, so it stays valid whichever of them lives longer. If no
    // transfer window opens, apareceu stays false and the other fields keep their defaults.
    auto fim = std::make_shared<FimTransferencia>();
    QuandoModal(
        [](QWidget* w) {
            // The cast gives null for a modal window of another class, so the handler waits for a
            // JanelaTransferencia that is already activated.
            auto* j = qobject_cast<JanelaTransferencia*>(w);
            return j && j->Ativada();
        },
        [fim](QWidget* w) {
            auto* j = qobject_cast<JanelaTransferencia*>(w);
            fim->apareceu = true;
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("BtnAtualizar")),
                              Qt::LeftButton);
            // Caption and outcome are read between the two clicks: the first has run the transfer,
            // and after the second the window may be gone.
            fim->legenda = j->windowTitle();
            fim->desfecho = j->Resultado().desfecho;
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("BtnSair")),
                              Qt::LeftButton);
        },
        60000);
    return fim;
}

} // namespace

void FixtureTransferencia::SetUp() {
    // The record is static, so boxes shown in an earlier test would otherwise count in UltimaCaixa
    // and TerminouEmErro.
    Caixas::Limpa();
}

void FixtureTransferencia::SelecionaLocal(const QString& nome) {
    f->Diretorios->setDiretorio(QString::fromStdString(PastaLocal().string()));
    // The file list takes the folder as the directory list reports it, so both lists stand on the
    // same path.
    f->Arquivos->setPasta(f->Diretorios->Diretorio());
    const auto achados = f->Arquivos->findItems(nome, Qt::MatchExactly);
    ASSERT_EQ(achados.size(), 1) << nome.toStdString();
    f->Arquivos->setCurrentItem(achados.front());
    achados.front()->setSelected(true);
}

void FixtureTransferencia::SelecionaRemoto(const QString& nome) {
    const int linha = static_cast<int>(f.ArquivosFtp().indexOf(nome));
    // indexOf gives -1 for a name that is not listed, and item(-1) below would be a null pointer.
    ASSERT_GE(linha, 0) << nome.toStdString();
    // A widget has the focus only while its window is the active one, so the window is activated
    // first and the focus awaited before the row is chosen.
    QApplication::setActiveWindow(&f.Janela());
    f->activateWindow();
    f->FtpArquivos->setFocus();
    ASSERT_TRUE(FixturePrincipal::EsperaAte([this] { return f->FtpArquivos->hasFocus(); }));
    f->FtpArquivos->setCurrentRow(linha);
    f->FtpArquivos->item(linha)->setSelected(true);
}

std::shared_ptr<FimTransferencia>
FixtureTransferencia::Envia(const QString& nome, std::optional<RespostaCaixa> retomada) {
    SelecionaLocal(nome);
    auto fim = AgendaJanela();
    // Answers leave the queue in the order they went in, so these lines must follow the order in
    // which the boxes open.
    Caixas::ProximaResposta(RespostaCaixa::Sim); // ENVIAR ARQUIVO
    Caixas::ProximaResposta(RespostaCaixa::Sim); // Enviar atualização
    if (retomada)
        Caixas::ProximaResposta(*retomada); // go on from where it stopped?
    f.Clica("BtnEnviar");
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_TRUE(fim->apareceu);
    return fim;
}

std::shared_ptr<FimTransferencia>
FixtureTransferencia::Baixa(const QString& nomeRemoto, const std::filesystem::path& escolhido) {
    SelecionaRemoto(nomeRemoto);
    auto fim = AgendaJanela();
    Caixas::ProximoArquivo(QString::fromStdString(escolhido.string()));
    Caixas::ProximaResposta(RespostaCaixa::Sim); // DOWNLOAD DE ARQUIVO
    Caixas::ProximaResposta(RespostaCaixa::Sim); // replace, when asked
    f.Clica("BtnBaixar");
    EXPECT_TRUE(f.EsperaOcioso());
    // Unlike Envia, this does not expect the window to have appeared: a download refused
    // beforehand opens none, and the test checks apareceu itself.
    return fim;
}

::testing::AssertionResult FixtureTransferencia::TerminouEmErro(Direcao direcao,
                                                                const QString& legenda,
                                                                const QString& inicio) {
    const bool envio = direcao == Direcao::Envio;
    const QString titulo =
        envio ? QStringLiteral("Enviar atualização") : QStringLiteral("Download de arquivos");
    const QString sucesso = envio ? QStringLiteral("Atualização concluída com êxito.")
                                  : QStringLiteral("Download concluído com êxito.");
    if (legenda != QLatin1String("ERRO"))
        return ::testing::AssertionFailure() << "caption \"" << legenda.toStdString() << "\"";
    const CaixaMostrada* ultima = nullptr;
    // A success text in any box fails the check, whatever its title. The last box with the right
    // title wins, so the confirmation asked under the same title before an upload is passed over.
    for (const CaixaMostrada& c : Caixas::Mostradas()) {
        if (c.texto.startsWith(sucesso))
            return ::testing::AssertionFailure() << "a box said: " << c.texto.toStdString();
        if (c.titulo == titulo)
            ultima = &c;
    }
    if (!ultima)
        return ::testing::AssertionFailure() << "no box titled " << titulo.toStdString();
    if (ultima->icone != IconeCaixa::Erro)
        return ::testing::AssertionFailure()
               << "not the error icon: " << ultima->texto.toStdString();
    if (!ultima->texto.startsWith(inicio))
        return ::testing::AssertionFailure() << "the box says: " << ultima->texto.toStdString();
    return ::testing::AssertionSuccess();
}

QString FixtureTransferencia::UltimaCaixa(const QString& titulo) {
    // Each match overwrites the one before, so the last one shown remains. A box with an empty
    // text gives the same result as no box.
    QString texto;
    for (const CaixaMostrada& c : Caixas::Mostradas())
        if (c.titulo == titulo)
            texto = c.texto;
    return texto;
}

} // namespace zev::test
