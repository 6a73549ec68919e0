/*
 * Prepares a fake platform and in-memory settings, and creates the main window only when a test
 * calls Cria. A test can therefore change the settings or write the company file first, and the
 * start-up then meets them. The remaining helpers read back what the start-up left on disk or
 * showed in boxes.
 */
#include "FixtureInicio.h"

#include "Caixas.h"
#include "SenhaHash.h"

#include <QCoreApplication>

#include <fstream>
#include <iterator>

namespace zev::test {

FixtureInicio::FixtureInicio() {
    Caixas::Limpa();
    plataforma.DefineNomeComputador(std::string("ESTACAO01"));
    config.prefixoMaquina = QStringLiteral("ZEV");
    config.senhaFtp = QStringLiteral("senha-ftp");
    // Few iterations: the hash only has to match here.
    config.senhaInterna = QString::fromStdString(SenhaHash::Gera(kSenhaInterna, 1000));
    config.prefixoSenha = QString::fromLatin1(kPrefixoSenha);
    const char* usuarios[3] = {"clientes", "web", "jxt"};
    for (int i = 0; i < 3; ++i) {
        config.perfis[i].host = QStringLiteral("127.0.0.1");
        config.perfis[i].porta = static_cast<quint16>(1 + i);
        config.perfis[i].usuario = QString::fromLatin1(usuarios[i]);
    }
    config.tempoOciosoSegundos = 7;
    config.arquivo = QStringLiteral("(teste)");
}

FixtureInicio::~FixtureInicio() {
    // The window was given pointers to plataforma and config, so it goes first, and its leftover
    // events run while both still exist.
    janela.reset();
    QCoreApplication::processEvents();
}

TFrmPrincipal& FixtureInicio::Cria() {
    AmbientePrincipal ambiente;
    ambiente.plataforma = &plataforma;
    ambiente.config = &config;
    janela = std::make_unique<TFrmPrincipal>(ambiente);
    return *janela;
}

void FixtureInicio::GravaArquivoEmpresa(const std::string& bytes) const {
    std::filesystem::create_directories(PastaEmpresa());
    // Binary mode keeps line ends as given, and the temporary stream closes the file within this
    // statement.
    std::ofstream(ArquivoEmpresa(), std::ios::binary) << bytes;
}

std::string FixtureInicio::LeArquivoEmpresa() const {
    // A missing file reads as an empty string, just like an empty one.
    std::ifstream f(ArquivoEmpresa(), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<QString> FixtureInicio::TextosMostrados() const {
    std::vector<QString> r;
    for (const auto& c : Caixas::Mostradas())
        r.push_back(c.texto);
    return r;
}

} // namespace zev::test
