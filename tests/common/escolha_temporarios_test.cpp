/*
 * Checks how uploads get temporary names that collide with nothing in the remote folder, and which
 * leftovers there may be deleted as the program's own. EscolheTemporarios weighs a folder listing
 * against a record of earlier fragments and returns the names to use, the names to delete and the
 * changes to the record. Around it, NomesAMedir picks the recorded names whose size is to be asked
 * for, IntencoesDeEnvio gives the entries for planned sends, and RegistroAposEnvio turns the way
 * each send ended into entries to keep or forget. The clock is passed in, so results can be
 * compared exactly.
 */
#include "EscolhaTemporarios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

// Server and folder together decide which record entries apply; an entry that differs in either
// one is neither used nor forgotten.
const std::string kServidor = "ftp.acme:21 zev";
const std::string kPasta = "/ACME";
constexpr std::int64_t kAgora = 1'800'000'000;
const std::string kHora = "20261218054512";

// An entry whose size and time were measured on the server. Passing {} as the time stands for a
// server that gave none, and then the size alone has to match.
FragmentoEnvio Medido(std::string nome, std::int64_t tamanho, std::string hora = kHora) {
    // Noted a minute before kAgora, so an entry written again during the test can be told from the
    // old one.
    return {kServidor,  kPasta, std::move(nome), tamanho, std::move(hora), EstadoFragmento::Medido,
            kAgora - 60};
}

// An entry that was never measured: it has no time, and its size is the number of bytes of the
// send, an upper limit rather than an exact value.
FragmentoEnvio ComEstado(std::string nome, std::int64_t tamanho, EstadoFragmento estado) {
    return {kServidor, kPasta, std::move(nome), tamanho, {}, estado, kAgora - 60};
}

std::vector<std::string> Nomes(const std::vector<FragmentoEnvio>& fragmentos) {
    std::vector<std::string> nomes;
    for (const FragmentoEnvio& f : fragmentos)
        nomes.push_back(f.nome);
    return nomes;
}

struct Caso {
    const char* descricao;
    // Each item is name, whether it is a folder, size and time; -1 is an unknown size and {} a
    // time the server did not give.
    std::vector<RemotoListado> listagem;
    std::vector<FragmentoEnvio> registro;
    std::vector<std::string> finais;
    // Names the server refused to delete. They are still taken, so the choice moves on to another
    // variant and the entry is forgotten.
    std::vector<std::string> recusados;
    // One for each item of finais, at the same index.
    std::vector<std::optional<std::string>> temporarios;
    // Spelled as the server lists them, while esquecer keeps the record's spelling: with
    // "pedido.sub" listed and "PEDIDO.SUB" recorded, the first is deleted and the second
    // forgotten.
    std::vector<std::string> apagar;
    std::vector<std::string> esquecer;
};

// What is the program's own to remove, and the names each file takes.
TEST(EscolheTemporarios, Tabela) {
    // A listed file is deleted only when the record proves it is ours. A measured entry needs the
    // same size, and the same time if one was noted; an accepted entry of 100 bytes covers a file
    // of 60 but not one of 101; a merely intended one proves nothing. When a size or time can't be
    // compared, the file stays and so does its entry. A taken name moves on from PEDIDO.SUB to
    // PEDIDO.1.SUB, and final names of the same batch count as taken too.
    const std::vector<Caso> casos = {
        {"nome livre", {}, {}, {"PEDIDO.TXT"}, {}, {"PEDIDO.SUB"}, {}, {}},
        {"arquivo do usuário sob o nome",
         {{"PEDIDO.SUB", false, 21, {}}},
         {},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {}},
        {"resto nosso, tamanho e hora conferem",
         {{"PEDIDO.SUB", false, 21, kHora}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.SUB"},
         {"PEDIDO.SUB"},
         {"PEDIDO.SUB"}},
        {"resto nosso sem hora anotada: basta o tamanho",
         {{"PEDIDO.SUB", false, 21, {}}},
         {Medido("PEDIDO.SUB", 21, {})},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.SUB"},
         {"PEDIDO.SUB"},
         {"PEDIDO.SUB"}},
        {"outro tamanho: já é do usuário",
         {{"PEDIDO.SUB", false, 22, kHora}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {"PEDIDO.SUB"}},
        {"mesmo tamanho, outra hora: já é do usuário",
         {{"PEDIDO.SUB", false, 21, "20261218060000"}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {"PEDIDO.SUB"}},
        {"hora anotada que o servidor não diz mais: fica, e fica anotado",
         {{"PEDIDO.SUB", false, 21, {}}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {}},
        {"tamanho desconhecido: fica, e fica anotado",
         {{"PEDIDO.SUB", false, -1, kHora}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {}},
        {"envio só pretendido: o servidor pode nunca o ter aceitado",
         {{"PEDIDO.SUB", false, 21, kHora}},
         {ComEstado("PEDIDO.SUB", 100, EstadoFragmento::Pretendido)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {"PEDIDO.SUB"}},
        {"aceito e perdido: no máximo o que se enviou",
         {{"PEDIDO.SUB", false, 60, kHora}},
         {ComEstado("PEDIDO.SUB", 100, EstadoFragmento::Aceito)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.SUB"},
         {"PEDIDO.SUB"},
         {"PEDIDO.SUB"}},
        {"aceito e perdido, maior do que o enviado: do usuário",
         {{"PEDIDO.SUB", false, 101, kHora}},
         {ComEstado("PEDIDO.SUB", 100, EstadoFragmento::Aceito)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {"PEDIDO.SUB"}},
        {"anotado e sumido",
         {},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.SUB"},
         {},
         {"PEDIDO.SUB"}},
        {"anotado, agora uma pasta",
         {{"PEDIDO.SUB", true, -1, {}}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {"PEDIDO.SUB"}},
        {"o servidor recusou apagar: outra variante",
         {{"PEDIDO.SUB", false, 21, kHora}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {"PEDIDO.SUB"},
         {"PEDIDO.1.SUB"},
         {},
         {"PEDIDO.SUB"}},
        {"caixa além do ASCII: AçãO.SUB ocupa AÇÃO.SUB",
         {{"AçãO.SUB", false, 5, {}}},
         {},
         {"AÇÃO.TXT"},
         {},
         {"AÇÃO.1.SUB"},
         {},
         {}},
        {"resto nosso na grafia do servidor",
         {{"pedido.sub", false, 21, kHora}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.SUB"},
         {"pedido.sub"},
         {"PEDIDO.SUB"}},
        {"resto nosso ao lado de outra grafia do usuário: nada se apaga",
         {{"PEDIDO.SUB", false, 21, kHora}, {"pedido.sub", false, 21, kHora}},
         {Medido("PEDIDO.SUB", 21)},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {"PEDIDO.SUB"}},
        {"no lote, um nome final é o temporário de outro",
         {},
         {},
         {"PEDIDO.TXT", "PEDIDO.SUB"},
         {},
         {"PEDIDO.1.SUB", "PEDIDO.SUB.SUB"},
         {},
         {}},
        {"no lote, dois arquivos do mesmo temporário",
         {},
         {},
         {"NOTA.PDF", "NOTA.TXT"},
         {},
         {"NOTA.SUB", "NOTA.1.SUB"},
         {},
         {}},
        {"anotado de outra pasta ou servidor: não conta",
         {{"PEDIDO.SUB", false, 21, kHora}},
         {{kServidor, "/OUTRA", "PEDIDO.SUB", 21, kHora, EstadoFragmento::Medido, kAgora},
          {"outro:21 zev", kPasta, "PEDIDO.SUB", 21, kHora, EstadoFragmento::Medido, kAgora}},
         {"PEDIDO.TXT"},
         {},
         {"PEDIDO.1.SUB"},
         {},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // A new record for each case, so that no entry carries over from the row before.
        RegistroFragmentos registro;
        for (const FragmentoEnvio& f : c.registro)
            registro.Anota(f);
        PedidoTemporarios pedido{kServidor, kPasta, c.listagem, c.finais, c.recusados, kAgora};
        const EscolhaTemporarios e = EscolheTemporarios(pedido, registro);
        // Whole lists are compared, so order counts: temporary names have to follow the order of
        // the final names.
        EXPECT_EQ(e.temporarios, c.temporarios);
        EXPECT_EQ(e.apagar, c.apagar);
        EXPECT_EQ(Nomes(e.registro.esquecer), c.esquecer);
        // What stays the program's own is recorded again as it was found.
        for (const FragmentoEnvio& f : e.registro.anotar) {
            // Whatever is recorded again has been seen in the listing, so it is held as measured
            // and dated now, not with the older time from the helpers.
            EXPECT_EQ(f.estado, EstadoFragmento::Medido);
            EXPECT_EQ(f.anotadoEm, kAgora);
        }
    }
}

// Only the recorded names of this folder that are listed as files are measured.
TEST(EscolheTemporarios, NomesAMedir) {
    RegistroFragmentos registro;
    registro.Anota(Medido("PEDIDO.SUB", 21));
    registro.Anota(Medido("NOTA.SUB", 1));
    registro.Anota(Medido("PASTA.SUB", 1));
    registro.Anota({kServidor, "/OUTRA", "OUTRA.SUB", 1, {}, EstadoFragmento::Medido, kAgora});
    // Of the three recorded names in this folder, NOTA.SUB is not listed and PASTA.SUB is now a
    // folder. OUTRA.SUB is listed as a file but was recorded for another folder. That leaves
    // PEDIDO.SUB, returned in the server's spelling because that is the name to ask about.
    const std::vector<RemotoListado> listagem = {
        {"pedido.sub", false, -1, {}}, {"PASTA.SUB", true, -1, {}}, {"OUTRA.SUB", false, 1, {}}};
    EXPECT_EQ(NomesAMedir(registro, kServidor, kPasta, listagem),
              std::vector<std::string>{"pedido.sub"});
}

// What the record keeps of each way a send ends.
TEST(RegistroAposEnvio, Tabela) {
    struct CasoFim {
        const char* descricao;
        // The flags say, in order, whether the send completed, whether the server accepted it and
        // whether the rest was measured; then come the measured size, its time and the bytes of
        // the send.
        FimDeEnvio fim;
        bool anota;
        EstadoFragmento estado;
        // The measured size when there is one (4 of 9 bytes arrived), otherwise the full 9 as the
        // upper limit that an accepted entry is later checked against.
        std::int64_t tamanho;
    };
    const std::vector<CasoFim> casos = {
        {"enviado", {"A.SUB", true, true, false, -1, {}, 9}, false, {}, 0},
        // Someone else's file may be under the name: the server refused ours.
        {"APPE recusado", {"A.SUB", false, false, false, -1, {}, 9}, false, {}, 0},
        {"aceito, falhou, medido",
         {"A.SUB", false, true, true, 4, kHora, 9},
         true,
         EstadoFragmento::Medido,
         4},
        {"aceito, sessão perdida",
         {"A.SUB", false, true, false, -1, {}, 9},
         true,
         EstadoFragmento::Aceito,
         9},
    };
    for (const CasoFim& c : casos) {
        SCOPED_TRACE(c.descricao);
        const MudancasRegistro m = RegistroAposEnvio(kServidor, kPasta, {c.fim}, kAgora);
        if (!c.anota) {
            EXPECT_TRUE(m.anotar.empty());
            // Both a completed send and a refused one drop the entry, so a later run can't take a
            // file under that name for a leftover of ours.
            EXPECT_EQ(Nomes(m.esquecer), std::vector<std::string>{"A.SUB"});
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below index the first item.
        ASSERT_EQ(m.anotar.size(), 1u);
        EXPECT_EQ(m.anotar[0].estado, c.estado);
        EXPECT_EQ(m.anotar[0].tamanho, c.tamanho);
        // Without a measurement the time stays empty.
        EXPECT_EQ(m.anotar[0].hora, c.fim.hora);
    }
    // Before a send, the entry is only an intention with the planned size of 9. By itself it never
    // allows a deletion, as the table above shows; RegistroAposEnvio gives the state that replaces
    // it, or has it forgotten.
    const MudancasRegistro antes = IntencoesDeEnvio(kServidor, kPasta, {"A.SUB"}, {9}, kAgora);
    ASSERT_EQ(antes.anotar.size(), 1u);
    EXPECT_EQ(
        antes.anotar[0],
        (FragmentoEnvio{kServidor, kPasta, "A.SUB", 9, {}, EstadoFragmento::Pretendido, kAgora}));
}

} // namespace
} // namespace zev
