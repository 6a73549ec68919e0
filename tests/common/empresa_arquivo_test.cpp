/*
 * Checks the file that keeps a company code in a ZEVDADOS folder under a given root. The first
 * tests call the conversions between bytes and code, and the path getters, with plain strings and
 * no disk. The disk tests share a fixture with a root of its own, where the folder has to exist
 * before Grava can succeed, and Le, Existe and Apaga then find the same file in whatever letter
 * case it was created. Expected contents are compared as raw bytes, because code page and line
 * ends are part of the format.
 */
#include "EmpresaArquivo.h"

#include "FakePlataforma.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zev {
namespace {

namespace fs = std::filesystem;

TEST(EmpresaArquivoConteudo, PrimeiraLinhaNaoVaziaDaOCodigo) {
    struct Caso {
        std::string bytes;
        std::string codigo;
    };
    // Lines end at LF, CRs are dropped and spaces at both ends are trimmed; the first line with
    // something left gives the code. A tab is not trimmed: in "   \r\n\t\r\n" the first line
    // shrinks to nothing, while the second still holds the tab and so becomes the code.
    const std::vector<Caso> casos = {
        {"ACME\r\n", "ACME"},
        {"\r\n  acme \r\nOTHER\r\n", "ACME"},
        {"\n  acme \nOTHER\n", "ACME"},
        {"acme", "ACME"},
        {"", ""},
        {"\r\n\r\n\r\n", ""},
        {"   \r\n\t\r\n", "\t"},
        {"\r\n   \r\nlinha2", "LINHA2"},
        // A lone CR does not end the line; it is dropped from it.
        {"AC\rME\r\nX", "ACME"},
        {"\r\r\nB", "B"},
        // Ctrl+Z ends the file.
        {"\x1A"
         "ACME\r\n",
         ""},
        {"\r\n\x1A"
         "ACME",
         ""},
        {"AC\x1AME", "AC"},
        // CP1252 accented letters stay as they are; only a..z change.
        {"s\xE3o paulo\r\n", "SãO PAULO"},
        {"caf\xC9\r\n", "CAFÉ"},
        {"\x80uro", "€URO"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(EmpresaArquivo::CodigoDoConteudo(c.bytes), c.codigo)
            << "bytes: '" << c.bytes << "'";
    }
}

TEST(EmpresaArquivoConteudo, LinhaLongaFicaCom255Caracteres) {
    // The cut is made without an error: of 300 letters the first 255 remain, in upper case.
    EXPECT_EQ(EmpresaArquivo::CodigoDoConteudo(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(EmpresaArquivoConteudo, EscritaEmCp1252ComCrLf) {
    EXPECT_EQ(EmpresaArquivo::ConteudoDoCodigo("ACME"), std::string("ACME\r\n"));
    EXPECT_EQ(EmpresaArquivo::ConteudoDoCodigo("ACME")->size(), 6u);
    EXPECT_EQ(EmpresaArquivo::ConteudoDoCodigo("CAFÉ"), std::string("CAF\xC9\r\n"));
    // An empty code still writes a line end, which reads back as an empty code.
    EXPECT_EQ(EmpresaArquivo::ConteudoDoCodigo(""), std::string("\r\n"));
    // No CP1252 byte for this letter.
    EXPECT_EQ(EmpresaArquivo::ConteudoDoCodigo("Ω"), std::nullopt);
}

TEST(EmpresaArquivoCaminhos, DuasGrafiasESeparadorDaRaiz) {
    // The root brings its own final separator, and the paths go on with the same kind: backslash
    // after "C:\\", slash after "/home/x/". Reading and writing use names that differ only in
    // letter case.
    const EmpresaArquivo windows("C:\\");
    EXPECT_EQ(windows.Pasta(), "C:\\ZEVDADOS");
    EXPECT_EQ(windows.CaminhoEscrita(), "C:\\ZEVDADOS\\FTP.ZEV");
    EXPECT_EQ(windows.CaminhoLeitura(), "C:\\ZevDados\\Ftp.Zev");
    const EmpresaArquivo rede("\\\\SERVIDOR\\DADOS\\");
    EXPECT_EQ(rede.CaminhoEscrita(), "\\\\SERVIDOR\\DADOS\\ZEVDADOS\\FTP.ZEV");
    const EmpresaArquivo posix("/home/x/");
    EXPECT_EQ(posix.Pasta(), "/home/x/ZEVDADOS");
    EXPECT_EQ(posix.CaminhoEscrita(), "/home/x/ZEVDADOS/FTP.ZEV");
    EXPECT_EQ(posix.CaminhoLeitura(), "/home/x/ZevDados/Ftp.Zev");
}

// GoogleTest builds a new fixture for each test, so every test has its own FakePlataforma object
// and its own EmpresaArquivo.
class EmpresaArquivoDisco : public ::testing::Test {
protected:
    test::FakePlataforma plataforma;
    // Must stay declared after plataforma, since members are initialised in that order and this
    // one asks it for the root.
    EmpresaArquivo arquivo{plataforma.RaizUnidade()};

    std::string Bytes(const fs::path& p) {
        // Binary mode keeps CR LF visible on Windows too, where text mode would turn it into LF.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Escreve(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the test reads it.
        std::ofstream(p, std::ios::binary) << bytes;
    }
};

TEST_F(EmpresaArquivoDisco, PrimeiraExecucaoCriaPastaEGravaSeisBytes) {
    EXPECT_FALSE(arquivo.Existe());
    EXPECT_FALSE(arquivo.PastaExiste());
    // No file gives nullopt, which is distinct from the empty string given by a file that holds no
    // code.
    EXPECT_EQ(arquivo.Le(), std::nullopt);
    ASSERT_TRUE(arquivo.CriaPasta());
    EXPECT_TRUE(fs::is_directory(plataforma.Raiz() / "ZEVDADOS"));
    EXPECT_FALSE(arquivo.Existe());
    ASSERT_TRUE(arquivo.Grava("ACME"));
    EXPECT_TRUE(arquivo.Existe());
    EXPECT_EQ(Bytes(plataforma.Raiz() / "ZEVDADOS" / "FTP.ZEV"), "ACME\r\n");
    // Read back through the other spelling.
    EXPECT_EQ(arquivo.Le(), std::string("ACME"));
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(fs::directory_iterator(plataforma.Raiz() / "ZEVDADOS"),
                            fs::directory_iterator()),
              1);
}

TEST_F(EmpresaArquivoDisco, PastaExistenteSemArquivoEUsada) {
    fs::create_directory(plataforma.Raiz() / "ZEVDADOS");
    EXPECT_TRUE(arquivo.PastaExiste());
    // A folder that is already there counts as success, so callers need not check first.
    EXPECT_TRUE(arquivo.CriaPasta());
    EXPECT_FALSE(arquivo.Existe());
    ASSERT_TRUE(arquivo.Grava("ACME"));
    EXPECT_EQ(arquivo.Le(), std::string("ACME"));
}

TEST_F(EmpresaArquivoDisco, LeituraDoExemploDeTresLinhas) {
    Escreve(plataforma.Raiz() / "ZEVDADOS" / "FTP.ZEV", "\r\n  acme \r\nOTHER\r\n");
    EXPECT_TRUE(arquivo.Existe());
    EXPECT_EQ(arquivo.Le(), std::string("ACME"));
}

TEST_F(EmpresaArquivoDisco, ArquivoSoComLinhasVaziasDaCodigoVazio) {
    Escreve(plataforma.Raiz() / "ZEVDADOS" / "FTP.ZEV", "\r\n\r\n");
    EXPECT_TRUE(arquivo.Existe());
    // The file exists but has only blank lines: an empty string, not nullopt.
    EXPECT_EQ(arquivo.Le(), std::string());
}

TEST_F(EmpresaArquivoDisco, QualquerGrafiaDoNomeEncontraOMesmoArquivo) {
    Escreve(plataforma.Raiz() / "zevdados" / "ftp.zev", "acme\r\n");
    EXPECT_TRUE(arquivo.PastaExiste());
    EXPECT_TRUE(arquivo.Existe());
    EXPECT_EQ(arquivo.Le(), std::string("ACME"));
    // Rewriting replaces that file rather than creating a second one.
    ASSERT_TRUE(arquivo.CriaPasta());
    ASSERT_TRUE(arquivo.Grava("OUTRA"));
    EXPECT_EQ(Bytes(plataforma.Raiz() / "zevdados" / "ftp.zev"), "OUTRA\r\n");
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(plataforma.Raiz())) {
        nomes.push_back(e.path().filename().string());
    }
    // On a file system that tells case apart, a second folder named ZEVDADOS would show up in this
    // list.
    EXPECT_EQ(nomes, std::vector<std::string>{"zevdados"});
    ASSERT_TRUE(arquivo.Apaga());
    EXPECT_FALSE(fs::exists(plataforma.Raiz() / "zevdados" / "ftp.zev"));
    EXPECT_FALSE(arquivo.Existe());
}

TEST_F(EmpresaArquivoDisco, ApagarFazAProximaExecucaoPerguntarDeNovo) {
    ASSERT_TRUE(arquivo.CriaPasta());
    ASSERT_TRUE(arquivo.Grava("ACME"));
    ASSERT_TRUE(arquivo.Apaga());
    EXPECT_FALSE(arquivo.Existe());
    // Apaga takes away the file alone; the folder stays for the next Grava.
    EXPECT_TRUE(arquivo.PastaExiste());
    // Deleting what is not there is not a failure.
    EXPECT_TRUE(arquivo.Apaga());
}

TEST_F(EmpresaArquivoDisco, GravarSubstituiConteudoAnterior) {
    // The old content is longer than the new one, so any tail left from it would show in the byte
    // comparison.
    Escreve(plataforma.Raiz() / "ZEVDADOS" / "FTP.ZEV", "UM CODIGO MUITO MAIS LONGO\r\nX\r\n");
    ASSERT_TRUE(arquivo.Grava("ACME"));
    EXPECT_EQ(Bytes(plataforma.Raiz() / "ZEVDADOS" / "FTP.ZEV"), "ACME\r\n");
}

TEST_F(EmpresaArquivoDisco, FalhasNaoDeixamArquivo) {
    // No folder: the write fails and leaves nothing behind.
    EXPECT_FALSE(arquivo.Grava("ACME"));
    EXPECT_FALSE(arquivo.Existe());
    // A code without a CP1252 form is refused before anything is written.
    ASSERT_TRUE(arquivo.CriaPasta());
    EXPECT_FALSE(arquivo.Grava("Ω"));
    EXPECT_TRUE(fs::is_empty(plataforma.Raiz() / "ZEVDADOS"));
}

TEST_F(EmpresaArquivoDisco, PastaNaoCriadaQuandoARaizNaoExiste) {
    const EmpresaArquivo semRaiz((plataforma.Raiz() / "nao-existe").string() + "/");
    // CriaPasta makes just the last level: a root that is missing is reported as a failure, not
    // created.
    EXPECT_FALSE(semRaiz.CriaPasta());
    EXPECT_FALSE(fs::exists(plataforma.Raiz() / "nao-existe"));
}

} // namespace
} // namespace zev
