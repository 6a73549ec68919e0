/*
 * Keeps everything a test's platform reports inside one temporary folder, made by the constructor
 * and deleted by the destructor. Setters change what the const queries answer, and the map of
 * paths marked as in use is shared by the usage query and the rename. File stamps and renames act
 * on the real file system, with paths taken exactly as the caller gives them.
 */
#include "FakePlataforma.h"

#include <chrono>
#include <ctime>
#include <random>
#include <stdexcept>
#include <system_error>

namespace zev::test {

FakePlataforma::FakePlataforma() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device rd;
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        auto candidato = base / ("zev-plataforma-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns false without an error when the folder already exists, so a
        // repeated random number just leads to another try and two tests never share a folder.
        if (std::filesystem::create_directory(candidato, ec)) {
            raiz_ = std::move(candidato);
            dados_ = (raiz_ / "dados").string() + "/";
            return;
        }
    }
    throw std::runtime_error("FakePlataforma: no temporary folder could be created");
}

FakePlataforma::~FakePlataforma() {
    std::error_code ec;
    std::filesystem::remove_all(raiz_, ec);
}

void FakePlataforma::DefineNomeComputador(std::optional<std::string> nome) {
    nome_ = std::move(nome);
}

std::optional<std::string> FakePlataforma::NomeComputador() const {
    return nome_;
}

std::string FakePlataforma::CriaDesktop() {
    const auto pasta = raiz_ / "Desktop";
    std::filesystem::create_directories(pasta);
    desktop_ = pasta.string();
    return desktop_;
}

std::string FakePlataforma::RaizUnidade() const {
    std::string r = raiz_.string();
    if (r.empty() || r.back() != '/') {
        r += '/';
    }
    return r;
}

std::optional<CarimboArquivo> FakePlataforma::Carimbo(const std::string& caminho) const {
    std::error_code ec;
    const std::filesystem::path p(caminho);
    const auto status = std::filesystem::status(p, ec);
    if (ec || !std::filesystem::exists(status)) {
        return std::nullopt;
    }
    const auto quando = std::filesystem::last_write_time(p, ec);
    if (ec) {
        return std::nullopt;
    }
    // The file clock may have another epoch than the system clock, so the time is converted before
    // it becomes a time_t; floor then drops the fraction, 5.9 s giving 5.
    const auto sistema = std::chrono::file_clock::to_sys(quando);
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(sistema));
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    CarimboArquivo c;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    c.ano = local.tm_year + 1900;
    c.mes = local.tm_mon + 1;
    c.dia = local.tm_mday;
    c.hora = local.tm_hour;
    c.minuto = local.tm_min;
    c.segundo = local.tm_sec;
    c.tamanho = std::filesystem::is_regular_file(status)
                    ? static_cast<std::int64_t>(std::filesystem::file_size(p, ec))
                    : 0;
    return c;
}

void FakePlataforma::MarcaEmUso(const std::string& caminho, bool permiteLeitura) {
    emUso_[caminho] = permiteLeitura;
}

void FakePlataforma::Libera(const std::string& caminho) {
    emUso_.erase(caminho);
}

bool FakePlataforma::EmUsoPorOutroPrograma(const std::string& caminho, UsoPretendido uso) const {
    const auto it = emUso_.find(caminho);
    if (it == emUso_.end())
        return false;
    // A path marked as readable conflicts only with Substituicao; one marked without reading
    // conflicts with every use.
    return uso == UsoPretendido::Substituicao || !it->second;
}

ResultadoRenomeacao FakePlataforma::RenomeiaSemSubstituir(const std::string& de,
                                                          const std::string& para) const {
    if (emUso_.contains(de))
        return ResultadoRenomeacao::EmUso;
    std::error_code ec;
    // A plain rename would replace an existing file on POSIX, hence this check first.
    // symlink_status does not follow links, so even a dangling link at the destination counts as
    // existing.
    if (std::filesystem::exists(std::filesystem::symlink_status(para, ec)))
        return ResultadoRenomeacao::DestinoExiste;
    std::filesystem::rename(de, para, ec);
    return ec ? ResultadoRenomeacao::Falhou : ResultadoRenomeacao::Feita;
}

} // namespace zev::test
