// Downloads of names near the file system's limit on one name (255 bytes
// here): the temporary and backup names stay within it, and a final name that
// cannot exist on this disk is said before anything is touched.

#include "Caixas.h"
#include "FixtureTransferencia.h"

#include <filesystem>
#include <string>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

using NomesNoLimite = FixtureTransferencia;

bool RecebeuRetr(const PyFtpServer& servidor) {
    for (const std::string& linha : servidor.Received())
        if (linha.rfind("RETR", 0) == 0)
            return true;
    return false;
}

// A name of 253 bytes: with ".ZEV" after it the temporary name would be over
// the limit, and with ".Old" the backup of a replaced file too.
TEST_F(NomesNoLimite, NomeDe253CaracteresBaixa) {
    const std::string nome = std::string(249, 'L') + ".TXT";
    ASSERT_EQ(nome.size(), 253u);
    for (const bool substitui : {false, true}) {
        SCOPED_TRACE(substitui ? "substituindo um arquivo" : "arquivo novo");
        Caixas::Limpa();
        ASSERT_TRUE(f.GaranteConectado());
        EscreveArquivo(f.PastaEmpresa() / nome, "conteúdo remoto");
        f->PegaArquivos();
        ASSERT_TRUE(f.EsperaOcioso());
        const fs::path escolhido = PastaLocal() / nome;
        fs::remove(escolhido);
        if (substitui)
            EscreveArquivo(escolhido, "o arquivo do usuário");

        const auto fim = Baixa(QString::fromStdString(nome), escolhido);

        ASSERT_TRUE(fim->apareceu);
        EXPECT_EQ(fim->legenda, "Dowload Concluído");
        EXPECT_EQ(ReadAll(escolhido), "conteúdo remoto");
        EXPECT_TRUE(RecebeuRetr(f.Servidor()));
        // Nothing else is left in the folder but, when a file was replaced,
        // its backup under a name within the limit.
        int outros = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(PastaLocal())) {
            if (e.path() == escolhido)
                continue;
            ++outros;
            const std::string n = e.path().filename().string();
            EXPECT_LE(n.size(), 255u) << n;
            EXPECT_TRUE(substitui && n.ends_with(".Old")) << n;
            if (substitui)
                EXPECT_EQ(ReadAll(e.path()), "o arquivo do usuário");
            fs::remove(e.path());
        }
        EXPECT_EQ(outros, substitui ? 1 : 0);
    }
}

// A final name over the limit: the user reads why, no window opens, nothing
// is asked of the server and the user's files are as they were.
TEST_F(NomesNoLimite, NomeFinalQueNaoCabeNoDisco) {
    EscreveArquivo(f.PastaEmpresa() / "NOTA.TXT", "nota");
    f->PegaArquivos();
    ASSERT_TRUE(f.EsperaOcioso());
    const std::string longo = std::string(252, 'n') + ".txt";
    const fs::path escolhido = PastaLocal() / longo;

    const auto fim = Baixa(QStringLiteral("NOTA.TXT"), escolhido);

    EXPECT_FALSE(fim->apareceu);
    EXPECT_FALSE(RecebeuRetr(f.Servidor()));
    EXPECT_EQ(UltimaCaixa(QStringLiteral("ZEV SISTEMAS")),
              QStringLiteral("O nome do arquivo \"%1\" é longo demais para este disco.")
                  .arg(QString::fromStdString(std::string(252, 'N') + ".TXT")));
    EXPECT_TRUE(fs::is_empty(PastaLocal()));
}

} // namespace
} // namespace zev::test
