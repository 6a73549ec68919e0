#pragma once
// A platform for tests: the computer name is whatever the test sets (or a
// refusal), the drive root is a fresh temporary folder removed afterwards, and
// file stamps come from the real files inside it. The user's home is never used.

#include "Plataforma.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zev::test {

class FakePlataforma : public Plataforma {
public:
    FakePlataforma();
    ~FakePlataforma() override;
    FakePlataforma(const FakePlataforma&) = delete;
    FakePlataforma& operator=(const FakePlataforma&) = delete;

    // nullopt makes NomeComputador refuse, as the system does when the name
    // does not fit.
    void DefineNomeComputador(std::optional<std::string> nome);
    // Creates a "Desktop" folder inside the temporary folder and reports it;
    // until then there is no desktop.
    std::string CriaDesktop();
    void DefinePastaDesktop(std::string pasta) { desktop_ = std::move(pasta); }

    // The temporary folder that plays the drive root (no final separator).
    const std::filesystem::path& Raiz() const { return raiz_; }

    std::optional<std::string> NomeComputador() const override;
    std::string RaizUnidade() const override;
    std::string PastaDesktop() const override { return desktop_; }
    // "dados/" inside the temporary folder unless set (not created).
    std::string PastaDadosUsuario() const override { return dados_; }
    void DefinePastaDados(std::string pasta) { dados_ = std::move(pasta); }
    std::optional<CarimboArquivo> Carimbo(const std::string& caminho) const override;

    // Another program holds `caminho` open: sharing reading (a file open in an
    // office suite) or nothing at all. Until Libera, EmUsoPorOutroPrograma says
    // so and RenomeiaSemSubstituir of it gives EmUso.
    void MarcaEmUso(const std::string& caminho, bool permiteLeitura);
    void Libera(const std::string& caminho);
    bool EmUsoPorOutroPrograma(const std::string& caminho, UsoPretendido uso) const override;
    // The real rename, on the files inside the temporary folder.
    ResultadoRenomeacao RenomeiaSemSubstituir(const std::string& de,
                                              const std::string& para) const override;

private:
    std::filesystem::path raiz_;
    std::optional<std::string> nome_ = std::string("ESTACAO01");
    std::string desktop_;
    std::string dados_;
    std::map<std::string, bool> emUso_; // path -> reading allowed
};

} // namespace zev::test
