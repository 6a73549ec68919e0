#pragma once
// The start-up without a server: a fake platform whose drive root is a fresh
// temporary folder, settings built in memory (hosts on a closed loopback port)
// and the main window created but never shown, so no connection is attempted.

#include "Configuracao.h"
#include "FakePlataforma.h"
#include "UntPrincipal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace zev::test {

class FixtureInicio : public ::testing::Test {
protected:
    static constexpr const char* kSenhaInterna = "INTERNA";
    static constexpr const char* kPrefixoSenha = "ABC";

    FixtureInicio();
    ~FixtureInicio() override;

    // Creates the main window: its creation runs the whole start-up.
    TFrmPrincipal& Cria();

    std::filesystem::path PastaEmpresa() const { return plataforma.Raiz() / "ZEVDADOS"; }
    std::filesystem::path ArquivoEmpresa() const { return PastaEmpresa() / "FTP.ZEV"; }
    void GravaArquivoEmpresa(const std::string& bytes) const;
    std::string LeArquivoEmpresa() const;
    // Titles and texts of the message boxes shown so far.
    std::vector<QString> TextosMostrados() const;

    test::FakePlataforma plataforma;
    Configuracao config;
    std::unique_ptr<TFrmPrincipal> janela;
};

} // namespace zev::test
