#include "AgendaLote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zev {
namespace {

TEST(SessoesDoLote, NuncaMaisQueOsArquivosNemForaDoIntervalo) {
    struct Caso {
        int configuradas;
        std::size_t arquivos;
        int sessoes;
    };
    const Caso casos[] = {
        {3, 12, 3},
        {3, 2, 2},
        {1, 12, 1},
        {8, 100, 8},
        {8, 5, 5},
        // One file, or none: the window's own session alone.
        {3, 1, 1},
        {3, 0, 1},
        // Out of range (the settings refuse it; a caller that passes it anyway
        // gets the nearest value).
        {0, 12, 1},
        {-4, 12, 1},
        {9, 12, 8},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SessoesDoLote(c.configuradas, c.arquivos), c.sessoes)
            << c.configuradas << " / " << c.arquivos;
}

TEST(AgendaLote, EntregaCadaArquivoUmaVezNaOrdem) {
    AgendaLote agenda(4, 2);
    EXPECT_EQ(agenda.Proximo(), 0u);
    EXPECT_EQ(agenda.Proximo(), 1u);
    EXPECT_EQ(agenda.EmCurso(), (std::vector<std::size_t>{0, 1}));
    agenda.Termina(1);
    EXPECT_EQ(agenda.Proximo(), 2u);
    agenda.Termina(0);
    EXPECT_EQ(agenda.Proximo(), 3u);
    EXPECT_EQ(agenda.Proximo(), std::nullopt);
    EXPECT_EQ(agenda.EmCurso(), (std::vector<std::size_t>{2, 3}));
    agenda.Termina(3);
    agenda.Termina(3); // told twice: counted once
    agenda.Termina(2);
    EXPECT_EQ(agenda.Feitos(), 4u);
    EXPECT_TRUE(agenda.EmCurso().empty());
}

// A server that refuses the extra sessions leaves the batch to those it took,
// down to the window's own, which it never loses for that.
TEST(AgendaLote, SessaoRecusadaNaoFalhaOLote) {
    AgendaLote agenda(5, 3);
    EXPECT_TRUE(agenda.SessaoRecusada());
    EXPECT_TRUE(agenda.SessaoRecusada());
    EXPECT_FALSE(agenda.SessaoRecusada());
    EXPECT_EQ(agenda.Sessoes(), 1);
    EXPECT_FALSE(agenda.Parado());
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(agenda.Proximo(), i);
        agenda.Termina(i);
    }
    EXPECT_EQ(agenda.Feitos(), 5u);
}

// A session whose line did not come back: its files go to the others; when
// it was the last, the files left are not handed out.
TEST(AgendaLote, SessaoEncerradaDeixaOsArquivosAsOutras) {
    AgendaLote agenda(4, 2);
    ASSERT_EQ(agenda.Proximo(), 0u);
    ASSERT_EQ(agenda.Proximo(), 1u);
    agenda.Termina(0);
    agenda.SessaoEncerrada();
    EXPECT_EQ(agenda.Proximo(), 2u);
    agenda.Termina(2);
    agenda.SessaoEncerrada();
    EXPECT_TRUE(agenda.Parado());
    EXPECT_EQ(agenda.Proximo(), std::nullopt);
}

TEST(AgendaLote, ParadaNaoEntregaMais) {
    AgendaLote agenda(3, 3);
    ASSERT_EQ(agenda.Proximo(), 0u);
    agenda.Para();
    EXPECT_TRUE(agenda.Parado());
    EXPECT_EQ(agenda.Proximo(), std::nullopt);
    EXPECT_EQ(agenda.EmCurso(), (std::vector<std::size_t>{0}));
}

// Sessions on threads of their own ask at once: no file is handed out twice
// and none is left behind.
TEST(AgendaLote, SessoesSimultaneasNaoRepetemArquivo) {
    constexpr std::size_t kArquivos = 2000;
    AgendaLote agenda(kArquivos, 8);
    std::vector<std::vector<std::size_t>> recebidos(8);
    std::vector<std::thread> sessoes;
    for (auto& meus : recebidos)
        sessoes.emplace_back([&agenda, &meus] {
            while (const auto i = agenda.Proximo()) {
                meus.push_back(*i);
                agenda.Termina(*i);
            }
        });
    for (std::thread& t : sessoes)
        t.join();
    std::set<std::size_t> todos;
    for (const auto& meus : recebidos) {
        EXPECT_TRUE(std::is_sorted(meus.begin(), meus.end()));
        for (std::size_t i : meus)
            EXPECT_TRUE(todos.insert(i).second) << i;
    }
    EXPECT_EQ(todos.size(), kArquivos);
    EXPECT_EQ(agenda.Feitos(), kArquivos);
}

TEST(TextoLoteEmCurso, ArquivosEmCursoEConcluidos) {
    EXPECT_EQ(TextoLoteEmCurso({4, 5, 6}, 12, 3), "ARQUIVOS 4, 5 E 6 DE 12 - 3 CONCLUÍDOS");
    EXPECT_EQ(TextoLoteEmCurso({1, 2}, 2, 0), "ARQUIVOS 1 E 2 DE 2");
    EXPECT_EQ(TextoLoteEmCurso({12}, 12, 11), "ARQUIVO 12 DE 12 - 11 CONCLUÍDOS");
    EXPECT_EQ(TextoLoteEmCurso({2, 3}, 3, 1), "ARQUIVOS 2 E 3 DE 3 - 1 CONCLUÍDO");
    EXPECT_EQ(TextoLoteEmCurso({}, 3, 3), "ARQUIVOS DE 3 - 3 CONCLUÍDOS");
}

} // namespace
} // namespace zev
