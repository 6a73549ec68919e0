/*
 * Checks the platform layer from two sides: the object CriaPlataformaDoSistema returns, run
 * against real files and environment variables, and FakePlataforma, whose computer name, desktop
 * and files in use are set by the test. The Windows path table works on text alone and so runs on
 * any system, while the PlataformaPosix tests are left out on Windows. Those tests build their
 * files under a fake's temporary root, point HOME and the XDG variables at chosen values, and then
 * question the system object. The environment belongs to the whole process, so these tests must
 * not run side by side in threads of one process.
 */
#include "Plataforma.h"

#include "FakePlataforma.h"
#include "Funcoes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zev {
namespace {

namespace fs = std::filesystem;

TEST(RaizDoCaminhoWindows, Tabela) {
    struct Caso {
        std::string caminho;
        std::string raiz;
    };
    const std::vector<Caso> casos = {
        {"C:\\PROGRAMAS\\FTP\\ftpzev.exe", "C:\\"},
        {"d:\\ftpzev.exe", "d:\\"},
        {"\\\\SERVIDOR\\DADOS\\FTP\\ftpzev.exe", "\\\\SERVIDOR\\DADOS\\"},
        {"\\\\SERVIDOR\\DADOS", "\\\\SERVIDOR\\DADOS\\"},
        {"\\\\SERVIDOR", "\\\\SERVIDOR\\"},
        {"\\\\?\\C:\\PROGRAMAS\\ftpzev.exe", "C:\\"},
        {"\\\\?\\UNC\\SERVIDOR\\DADOS\\FTP\\ftpzev.exe", "\\\\SERVIDOR\\DADOS\\"},
        {"\\??\\UNC\\SERVIDOR\\DADOS\\ftpzev.exe", "\\\\SERVIDOR\\DADOS\\"},
        {"UNC\\SERVIDOR\\DADOS\\ftpzev.exe", "\\\\SERVIDOR\\DADOS\\"},
        {"\\??\\D:\\ftpzev.exe", "D:\\"},
        {"ftpzev.exe", "\\"},
        {"", "\\"},
    };
    for (const auto& c : casos) {
        // The path is printed on failure because all rows share this one line.
        EXPECT_EQ(RaizDoCaminhoWindows(c.caminho), c.raiz) << c.caminho;
    }
}

TEST(FakePlataforma, RaizTemporariaForaDoHomeERemovidaNoFim) {
    // Kept outside the block so that the path can still be checked after the fake has been
    // destroyed.
    fs::path raiz;
    {
        test::FakePlataforma p;
        raiz = p.Raiz();
        EXPECT_TRUE(fs::is_directory(raiz));
        EXPECT_EQ(p.RaizUnidade(), raiz.string() + "/");
        if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
            // rfind with position 0 can match only at the start, so a result of 0 would mean the
            // root lies inside the home folder. Both paths are resolved first, so a symbolic link
            // cannot hide that, and the added slash keeps /home/ab from counting as inside
            // /home/a.
            EXPECT_NE(fs::weakly_canonical(raiz).string().rfind(
                          fs::weakly_canonical(home).string() + "/", 0),
                      0u);
        }
        EXPECT_EQ(p.PastaDesktop(), "");
        const std::string desk = p.CriaDesktop();
        EXPECT_TRUE(fs::is_directory(desk));
        EXPECT_EQ(p.PastaDesktop(), desk);

        EXPECT_EQ(p.NomeComputador().value_or("(recusa)"), "ESTACAO01");
        p.DefineNomeComputador("zev123");
        EXPECT_EQ(p.NomeComputador().value_or("(recusa)"), "zev123");
        // An empty optional makes the fake give no name at all, the case callers must handle when
        // the system refuses one.
        p.DefineNomeComputador(std::nullopt);
        EXPECT_FALSE(p.NomeComputador().has_value());
    }
    EXPECT_FALSE(fs::exists(raiz));
}

#ifndef _WIN32

// Sets an environment variable for the life of the object.
class VariavelTemporaria {
public:
    VariavelTemporaria(const char* nome, const std::string& valor) : nome_(nome) {
        // The old value is copied into a string before setenv, since the pointer from getenv may
        // not survive the change.
        if (const char* antes = std::getenv(nome)) {
            antes_ = antes;
        }
        ::setenv(nome, valor.c_str(), 1);
    }
    // Puts back the earlier state, telling a variable that was unset from one that was empty.
    // Objects for the same variable must end in reverse order of creation, as scopes make them do.
    ~VariavelTemporaria() {
        if (antes_) {
            ::setenv(nome_, antes_->c_str(), 1);
        } else {
            ::unsetenv(nome_);
        }
    }
    VariavelTemporaria(const VariavelTemporaria&) = delete;
    VariavelTemporaria& operator=(const VariavelTemporaria&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* nome_;
    std::optional<std::string> antes_;
};

// A file whose last write was at the given local time.
void DefineHoraLocal(const fs::path& p, int ano, int mes, int dia, int h, int m, int s) {
    std::tm t{};
    // tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    t.tm_year = ano - 1900;
    t.tm_mon = mes - 1;
    t.tm_mday = dia;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    // Lets mktime find out whether summer time applies on that date; a fixed 0 could move the
    // file's time by an hour.
    t.tm_isdst = -1;
    const std::time_t quando = std::mktime(&t);
    // The first entry is the access time, the second the last write; both get the same whole
    // second.
    timespec tempos[2] = {{quando, 0}, {quando, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), tempos, 0), 0);
}

class PlataformaPosix : public ::testing::Test {
protected:
    test::FakePlataforma temp; // only for its temporary folder
    // Uses temp, so it must stay declared after it: members are initialised in order of
    // declaration. HOME itself is not changed here; a test that needs it sets it.
    fs::path home = temp.Raiz() / "home";
    void SetUp() override { fs::create_directories(home); }
};

TEST_F(PlataformaPosix, NomeDoComputadorEOHostName) {
    // One byte less than the buffer is offered, so the zero at the end remains even if a long name
    // is cut without a terminator.
    char esperado[256] = {};
    ASSERT_EQ(gethostname(esperado, sizeof esperado - 1), 0);
    EXPECT_EQ(CriaPlataformaDoSistema()->NomeComputador(), std::string(esperado));
}

TEST_F(PlataformaPosix, RaizConfiguradaOuHomeSempreComBarra) {
    VariavelTemporaria h("HOME", home.string());
    EXPECT_EQ(CriaPlataformaDoSistema("/srv/ftpzev")->RaizUnidade(), "/srv/ftpzev/");
    // A path that already ends in a slash must not get a second one.
    EXPECT_EQ(CriaPlataformaDoSistema("/srv/ftpzev/")->RaizUnidade(), "/srv/ftpzev/");
    EXPECT_EQ(CriaPlataformaDoSistema()->RaizUnidade(), home.string() + "/");
    EXPECT_EQ(CriaPlataformaDoSistema("")->RaizUnidade(), home.string() + "/");
}

// The user's data folder: XDG_DATA_HOME when it is absolute, else the home
// folder's .local/share; ZEV inside either.
TEST_F(PlataformaPosix, PastaDeDadosDoUsuario) {
    VariavelTemporaria h("HOME", home.string());
    {
        // The inner blocks restore the variable before the next case sets its own value.
        VariavelTemporaria d("XDG_DATA_HOME", "/srv/dados");
        EXPECT_EQ(CriaPlataformaDoSistema()->PastaDadosUsuario(), "/srv/dados/ZEV/");
    }
    {
        VariavelTemporaria d("XDG_DATA_HOME", "relativa/dados");
        EXPECT_EQ(CriaPlataformaDoSistema()->PastaDadosUsuario(),
                  home.string() + "/.local/share/ZEV/");
    }
    VariavelTemporaria d("XDG_DATA_HOME", "");
    EXPECT_EQ(CriaPlataformaDoSistema()->PastaDadosUsuario(), home.string() + "/.local/share/ZEV/");
}

TEST_F(PlataformaPosix, DesktopPelaListaXdg) {
    VariavelTemporaria h("HOME", home.string());
    // Points at a folder that does not exist yet, so the desktop list of the machine running the
    // test cannot affect the result.
    VariavelTemporaria c("XDG_CONFIG_HOME", (temp.Raiz() / "config").string());
    // The same object is asked after every change below, so an answer remembered from an earlier
    // call would fail the test.
    const auto plataforma = CriaPlataformaDoSistema();

    // No list, no folder: no desktop.
    EXPECT_EQ(plataforma->PastaDesktop(), "");
    // No list: $HOME/Desktop when it exists.
    fs::create_directories(home / "Desktop");
    EXPECT_EQ(plataforma->PastaDesktop(), (home / "Desktop").string());

    // The list names another folder, relative to $HOME.
    fs::create_directories(temp.Raiz() / "config");
    {
        // The block closes the stream, which puts the list on disk before the platform reads it.
        std::ofstream lista(temp.Raiz() / "config" / "user-dirs.dirs");
        lista << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n"
              << "XDG_DESKTOP_DIR=\"$HOME/Área de trabalho\"\n";
    }
    EXPECT_EQ(plataforma->PastaDesktop(), "");
    fs::create_directories(home / "Área de trabalho");
    // The name has spaces and a letter outside ASCII, so the quoted value has to be taken whole.
    EXPECT_EQ(plataforma->PastaDesktop(), (home / "Área de trabalho").string());

    // An absolute entry.
    const fs::path absoluto = temp.Raiz() / "mesa";
    fs::create_directories(absoluto);
    {
        // Opening without append empties the file, so the earlier entry is gone and only the
        // absolute one is left.
        std::ofstream lista(temp.Raiz() / "config" / "user-dirs.dirs");
        lista << "XDG_DESKTOP_DIR=\"" << absoluto.string() << "\"\n";
    }
    EXPECT_EQ(plataforma->PastaDesktop(), absoluto.string());

    // The home folder itself means the desktop is switched off.
    {
        std::ofstream lista(temp.Raiz() / "config" / "user-dirs.dirs");
        // Written with a slash at the end, so comparing the raw text with HOME would not recognise
        // the home folder.
        lista << "XDG_DESKTOP_DIR=\"$HOME/\"\n";
    }
    EXPECT_EQ(plataforma->PastaDesktop(), "");
}

TEST_F(PlataformaPosix, CarimboEmHoraLocal) {
    const fs::path arquivo = temp.Raiz() / "nota.pdf";
    // The temporary stream closes at the end of this statement. The write must be over before the
    // time is set, or it would replace that time with the current one.
    std::ofstream(arquivo, std::ios::binary) << std::string(1234, 'x');
    DefineHoraLocal(arquivo, 2024, 3, 5, 9, 7, 45);

    const auto plataforma = CriaPlataformaDoSistema();
    const auto c = plataforma->Carimbo(arquivo.string());
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->ano, 2024);
    EXPECT_EQ(c->mes, 3);
    EXPECT_EQ(c->dia, 5);
    EXPECT_EQ(c->hora, 9);
    EXPECT_EQ(c->minuto, 7);
    EXPECT_EQ(c->segundo, 45);
    EXPECT_EQ(c->tamanho, 1234);
    // The seconds are cut off, not rounded: 09:07:45 reads 09:07.
    const auto texto = CarimboLocal(*c);
    EXPECT_EQ(texto.data, "05/03/2024");
    EXPECT_EQ(texto.hora, "09:07");

    // The fake reads the same real file the same way.
    const auto f = temp.Carimbo(arquivo.string());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(CarimboLocal(*f).data, "05/03/2024");
    EXPECT_EQ(CarimboLocal(*f).hora, "09:07");
    EXPECT_EQ(f->tamanho, 1234);

    EXPECT_EQ(plataforma->Carimbo((temp.Raiz() / "nao-existe").string()), std::nullopt);
    EXPECT_EQ(temp.Carimbo((temp.Raiz() / "nao-existe").string()), std::nullopt);
    EXPECT_EQ(plataforma->Carimbo(""), std::nullopt);
}

// 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit number, so a size squeezed
// through such a type would come out wrong.
TEST_F(PlataformaPosix, CarimboDeArquivoMaiorQue2GiB) {
    const fs::path arquivo = temp.Raiz() / "grande.bin";
    { std::ofstream(arquivo, std::ios::binary) << 'x'; }
    std::error_code ec;
    // The error_code form does not throw, so a file system that cannot hold the file skips the
    // test instead of failing it.
    fs::resize_file(arquivo, 3'000'000'000LL, ec); // sparse where supported
    if (ec) {
        GTEST_SKIP() << "no sparse file here: " << ec.message();
    }
    const auto c = CriaPlataformaDoSistema()->Carimbo(arquivo.string());
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->tamanho, 3'000'000'000LL);
    // A MByte here is 1,048,576 bytes: 3,000,000,000 divided by that is 2861.02.
    EXPECT_EQ(QtdeBytes(static_cast<double>(c->tamanho)), "2861.02 MBytes");
}

// A rename never replaces the file that has the new name; a file open in
// another process is no obstacle on POSIX, to reading or to replacing.
TEST_F(PlataformaPosix, RenomeiaSemSubstituirEArquivoAbertoNaoEstaEmUso) {
    const auto plataforma = CriaPlataformaDoSistema();
    const fs::path novo = temp.Raiz() / "NOVO.ZEV";
    const fs::path doUsuario = temp.Raiz() / "PLANILHA.XLS";
    std::ofstream(novo) << "novo";
    std::ofstream(doUsuario) << "do usuario";

    EXPECT_EQ(plataforma->RenomeiaSemSubstituir(novo.string(), doUsuario.string()),
              ResultadoRenomeacao::DestinoExiste);
    // A refused rename must leave both files as they were, the source included.
    EXPECT_EQ(test::ReadAll(doUsuario), "do usuario");
    EXPECT_EQ(test::ReadAll(novo), "novo");
    // A missing source is reported as Falhou, which callers can tell from an occupied destination.
    EXPECT_EQ(plataforma->RenomeiaSemSubstituir((temp.Raiz() / "nada").string(),
                                                (temp.Raiz() / "outro").string()),
              ResultadoRenomeacao::Falhou);

    const int aberto = ::open(doUsuario.c_str(), O_RDWR);
    ASSERT_GE(aberto, 0);
    for (UsoPretendido uso : {UsoPretendido::Leitura, UsoPretendido::Substituicao})
        EXPECT_FALSE(plataforma->EmUsoPorOutroPrograma(doUsuario.string(), uso));
    ::close(aberto);

    // With the destination gone, the call that was refused above now succeeds, and the content
    // moves to the new name.
    fs::remove(doUsuario);
    EXPECT_EQ(plataforma->RenomeiaSemSubstituir(novo.string(), doUsuario.string()),
              ResultadoRenomeacao::Feita);
    EXPECT_EQ(test::ReadAll(doUsuario), "novo");
    EXPECT_FALSE(fs::exists(novo));
}

#endif

// The fake holds a file as an office suite does (reading allowed) or as a
// program that shares nothing.
TEST(FakePlataforma, ArquivoEmUsoPorOutroPrograma) {
    test::FakePlataforma p;
    const std::string planilha = (p.Raiz() / "PLANILHA.XLS").string();
    const std::string trancado = (p.Raiz() / "TRANCADO.DAT").string();
    const std::string destino = (p.Raiz() / "DESTINO.DAT").string();
    std::ofstream(planilha) << "p";
    std::ofstream(trancado) << "t";
    // The second argument says whether the holder still lets others read: true blocks only
    // replacing, false blocks reading as well.
    p.MarcaEmUso(planilha, true);
    p.MarcaEmUso(trancado, false);
    EXPECT_FALSE(p.EmUsoPorOutroPrograma(planilha, UsoPretendido::Leitura));
    EXPECT_TRUE(p.EmUsoPorOutroPrograma(planilha, UsoPretendido::Substituicao));
    EXPECT_TRUE(p.EmUsoPorOutroPrograma(trancado, UsoPretendido::Leitura));
    EXPECT_TRUE(p.EmUsoPorOutroPrograma(trancado, UsoPretendido::Substituicao));
    // The hold is on the source and the destination is free, so the source alone is enough to stop
    // a rename.
    EXPECT_EQ(p.RenomeiaSemSubstituir(trancado, destino), ResultadoRenomeacao::EmUso);
    EXPECT_TRUE(fs::exists(trancado));
    p.Libera(trancado);
    EXPECT_FALSE(p.EmUsoPorOutroPrograma(trancado, UsoPretendido::Leitura));
    EXPECT_EQ(p.RenomeiaSemSubstituir(trancado, destino), ResultadoRenomeacao::Feita);
    // Both obstacles apply here: planilha is held and destino exists since the last rename. EmUso
    // is reported first; once the hold is released, the same call gives DestinoExiste.
    EXPECT_EQ(p.RenomeiaSemSubstituir(planilha, destino), ResultadoRenomeacao::EmUso);
    p.Libera(planilha);
    EXPECT_EQ(p.RenomeiaSemSubstituir(planilha, destino), ResultadoRenomeacao::DestinoExiste);
}

} // namespace
} // namespace zev
