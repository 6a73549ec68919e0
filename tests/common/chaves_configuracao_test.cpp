// Only the keys the program reads, each once, each in its own section.

#include "ChavesConfiguracao.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

namespace zev::test {
namespace {

TEST(ChavesConfiguracao, EveryKeyOutOfPlaceIsNamedWithItsLine) {
    struct Caso {
        const char* texto;
        std::optional<FalhaChave> falha;
        int linha;
        const char* nome;
    };
    const Caso casos[] = {
        {"[Geral]\nPrefixoMaquina=ZEV\n[Perfil0]\nHost=h\nTls=off\n[Perfil2]\nPastaEmpresa=/\n",
         std::nullopt, 0, ""},
        // Letter case does not matter, in sections or keys.
        {"[GERAL]\nprefixomaquina=ZEV\n[perfil1]\nTLS=required\n", std::nullopt, 0, ""},
        // Keys of other engineers' settings are known already.
        {"[Geral]\nConfereHash=auto\nConexoesSimultaneas=3\n", std::nullopt, 0, ""},
        // A section may come back; its keys still count once.
        {"[Geral]\nSenhaFtp=a\n[Perfil0]\nHost=h\n[Geral]\nTempoOcioso=5\n", std::nullopt, 0, ""},
        // A section without keys harms nothing.
        {"[Outra]\n[Geral]\nSenhaFtp=a\n", std::nullopt, 0, ""},
        {"[Perfil0]\nHost=h\nTlss=required\n", FalhaChave::Desconhecida, 3, "Perfil0/Tlss"},
        {"[Perfil3]\nHost=h\n", FalhaChave::ForaDaSecao, 2, "Perfil3/Host"},
        {"[Geral]\nHost=h\n", FalhaChave::ForaDaSecao, 2, "Geral/Host"},
        {"[Perfil1]\nPrefixoSenha=ABC\n", FalhaChave::ForaDaSecao, 2, "Perfil1/PrefixoSenha"},
        {"SenhaFtp=x\n[Geral]\n", FalhaChave::ForaDaSecao, 1, "SenhaFtp"},
        {"Solta=1\n", FalhaChave::Desconhecida, 1, "Solta"},
        {"[Perfil0]\nTls=required\nHost=h\nTls=off\n", FalhaChave::Repetida, 4, "Perfil0/Tls"},
        {"[Perfil0]\nTls=required\n[perfil0]\ntls=off\n", FalhaChave::Repetida, 4, "perfil0/tls"},
        // The same name in two sections is two keys.
        {"[Geral]\nSenhaFtp=a\n[Perfil0]\nSenhaFtp=b\n", std::nullopt, 0, ""},
        // The first fault in the file's order.
        {"[Geral]\nX=1\nSenhaFtp=a\nSenhaFtp=b\n", FalhaChave::Desconhecida, 2, "Geral/X"},
        {"[Geral]\nSenhaFtp=a\nSenhaFtp=b\nX=1\n", FalhaChave::Repetida, 3, "Geral/SenhaFtp"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto recusada = ConfereChaves(ArquivoIni(c.texto));
        ASSERT_EQ(recusada.has_value(), c.falha.has_value());
        if (!recusada)
            continue;
        EXPECT_EQ(recusada->falha, *c.falha);
        EXPECT_EQ(recusada->linha, c.linha);
        EXPECT_EQ(recusada->nome, c.nome);
    }
}

// Every key the settings example shows, commented out or not, is one the
// program reads: the example is where a firm starts its own file.
TEST(ChavesConfiguracao, TheExampleFileHasOnlyKnownKeys) {
    std::ifstream arquivo(ZEV_EXEMPLO_INI, std::ios::binary);
#ifdef _WIN32
    if (!arquivo)
        GTEST_SKIP() << "the source tree is not reachable from here";
#endif
    ASSERT_TRUE(arquivo) << ZEV_EXEMPLO_INI;
    // ";Chave=valor" is a key switched off; "; text" is prose.
    const std::regex desligada("^;([A-Za-z0-9]+=)");
    std::string texto;
    for (std::string linha; std::getline(arquivo, linha);)
        texto += std::regex_replace(linha, desligada, "$1") + '\n';
    const ArquivoIni ini(texto);
    EXPECT_EQ(ini.LinhaInvalida(), 0);
    const auto recusada = ConfereChaves(ini);
    EXPECT_FALSE(recusada) << recusada->nome << " at line " << recusada->linha;
    EXPECT_TRUE(ini.Valor("Geral/RaizUnidade")) << "switched-off keys are read too";
}

} // namespace
} // namespace zev::test
