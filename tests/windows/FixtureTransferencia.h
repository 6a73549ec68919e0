#pragma once
// A connected main window and a local folder for transfer tests: selects a
// local or a remote file as the user does, presses UPLOAD or DOWNLOAD by its
// object name with every box answered Yes, and in the transfer window presses
// the transfer button and then SAIR, noting how the window ended.

#include "Caixas.h"
#include "FixturePrincipal.h"
#include "PedidoTransferencia.h"
#include "TempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace zev::test {

// How a transfer window ended.
struct FimTransferencia {
    bool apareceu = false;
    QString legenda;
    Desfecho desfecho = Desfecho::NadaFeito;
};

class FixtureTransferencia : public ::testing::Test {
protected:
    // A server with these faults or ways (the link in front, the case-insensitive variant...).
    explicit FixtureTransferencia(OpcoesPrincipal opcoes = {}) : f(std::move(opcoes)) {}

    void SetUp() override;

    std::filesystem::path PastaLocal() const { return local_.path(); }

    void SelecionaLocal(const QString& nome);
    void SelecionaRemoto(const QString& nome);

    // UPLOAD of a file of the local folder, both confirmations answered Yes;
    // `retomada` answers the question whether to go on with an earlier
    // run's fragment, when asked (unanswered: Enter, its default Yes).
    std::shared_ptr<FimTransferencia> Envia(const QString& nome,
                                            std::optional<RespostaCaixa> retomada = {});
    // DOWNLOAD of a listed remote file into `escolhido`, every question
    // answered Yes (a replacement too).
    std::shared_ptr<FimTransferencia> Baixa(const QString& nomeRemoto,
                                            const std::filesystem::path& escolhido);

    // The text of the last box shown with `titulo`, or empty.
    static QString UltimaCaixa(const QString& titulo);

    enum class Direcao { Envio, Download };
    // The transfer window of `direcao` ended in an error: its caption `legenda`
    // is "ERRO", its last box (titled as that window's boxes are) has the error
    // icon and a text that begins with `inicio` (any text when empty), and no
    // box said the transfer succeeded.
    static ::testing::AssertionResult TerminouEmErro(Direcao direcao, const QString& legenda,
                                                     const QString& inicio = {});

    TempDir local_{"zev-transf-local"};
    FixturePrincipal f;
};

} // namespace zev::test
