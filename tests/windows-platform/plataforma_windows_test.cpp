// The Win32 platform layer and the company file on a real Windows file system
// (or Wine): computer name, the executable's drive root, the desktop folder,
// file stamps through the local-time conversion, and both spellings of the
// company file's path. scripts/test-windows runs this program from several
// drives and tells it, through the environment, what to expect.

#include "EmpresaArquivo.h"
#include "Plataforma.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zev {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    if (v == nullptr || *v == '\0') {
        return std::nullopt;
    }
    return std::string(v);
}

fs::path Caminho(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const fs::path& p) {
    const auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

std::string Maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    });
    return s;
}

std::string LeBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void GravaBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder in the system's temporary folder, removed afterwards.
class PastaTemporaria {
public:
    PastaTemporaria() {
        std::random_device rd;
        for (int i = 0; i < 100 && caminho_.empty(); ++i) {
            auto c = fs::temp_directory_path() / ("zev-win-" + std::to_string(rd()));
            if (fs::create_directory(c)) {
                caminho_ = c;
            }
        }
        if (caminho_.empty()) {
            throw std::runtime_error("no temporary folder");
        }
    }
    ~PastaTemporaria() {
        std::error_code ec;
        fs::remove_all(caminho_, ec);
    }
    const fs::path& caminho() const { return caminho_; }

private:
    fs::path caminho_;
};

// ---- computer name, drive root, desktop --------------------------------

TEST(PlataformaWindows, NomeComputadorEOQueOSistemaMostra) {
    const auto plataforma = CriaPlataformaDoSistema();
    const auto nome = plataforma->NomeComputador();
    ASSERT_TRUE(nome.has_value()) << "GetComputerNameA refused";
    EXPECT_FALSE(nome->empty());
    EXPECT_EQ(nome->find('\0'), std::string::npos);
    // Windows publishes the same NetBIOS name in the environment of every program.
    if (const auto ambiente = Ambiente("COMPUTERNAME")) {
        EXPECT_EQ(Maiusculas(*nome), Maiusculas(*ambiente));
    }
}

TEST(PlataformaWindows, RaizDaUnidadeDoProprioExecutavel) {
    const auto esperada = Ambiente("ZEV_TEST_EXPECTED_ROOT");
    if (!esperada) {
        GTEST_SKIP() << "ZEV_TEST_EXPECTED_ROOT names the drive this program was started from";
    }
    const std::string raiz = CriaPlataformaDoSistema()->RaizUnidade();
    EXPECT_EQ(Maiusculas(raiz), Maiusculas(*esperada));
    EXPECT_EQ(raiz.back(), '\\');
    EXPECT_TRUE(fs::is_directory(Caminho(raiz))) << raiz;
}

TEST(PlataformaWindows, PastaDesktopExiste) {
    const std::string desktop = CriaPlataformaDoSistema()->PastaDesktop();
    ASSERT_FALSE(desktop.empty());
    const fs::path p = Caminho(desktop);
    EXPECT_TRUE(p.is_absolute()) << desktop;
    EXPECT_TRUE(fs::is_directory(p)) << desktop;
}

// The user's data folder: inside Local AppData, whose own folder exists.
TEST(PlataformaWindows, PastaDeDadosNoLocalAppData) {
    const std::string dados = CriaPlataformaDoSistema()->PastaDadosUsuario();
    ASSERT_GE(dados.size(), 5u);
    EXPECT_EQ(dados.substr(dados.size() - 5), "\\ZEV\\");
    const fs::path local = Caminho(dados.substr(0, dados.size() - 5));
    EXPECT_TRUE(local.is_absolute()) << dados;
    EXPECT_TRUE(fs::is_directory(local)) << dados;
}

// ---- company file: one spelling to write, the other to read and delete --

// The drive root the company file goes to, and the same folder reached by
// another path, where the names on disk can be seen as written. Without the
// script's drive (native runs) both are one temporary folder.
class ArquivoEmpresaNaUnidade : public ::testing::Test {
protected:
    void SetUp() override {
        const auto raiz = Ambiente("ZEV_TEST_COMPANY_ROOT");
        const auto pasta = Ambiente("ZEV_TEST_COMPANY_FOLDER");
        if (raiz && pasta) {
            raiz_ = *raiz;
            pasta_ = Caminho(*pasta);
        } else {
            temporaria_.emplace();
            pasta_ = temporaria_->caminho();
            raiz_ = Utf8(pasta_) + "\\";
        }
        ASSERT_EQ(raiz_.back(), '\\');
        Limpa();
    }
    void TearDown() override { Limpa(); }

    // Every entry of the company folder on disk, with its spelling.
    std::vector<std::string> NomesNaPasta() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(pasta_)) {
            if (Maiusculas(Utf8(e.path().filename())) == "ZEVDADOS") {
                for (const auto& f : fs::directory_iterator(e.path())) {
                    nomes.push_back(Utf8(e.path().filename()) + "\\" + Utf8(f.path().filename()));
                }
                if (nomes.empty()) {
                    nomes.push_back(Utf8(e.path().filename()) + "\\");
                }
            }
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    void Limpa() const {
        for (const auto& e : fs::directory_iterator(pasta_)) {
            if (Maiusculas(Utf8(e.path().filename())) == "ZEVDADOS") {
                fs::remove_all(e.path());
            }
        }
    }

    std::string raiz_;
    fs::path pasta_;
    std::optional<PastaTemporaria> temporaria_;
};

TEST_F(ArquivoEmpresaNaUnidade, GravaEmMaiusculasLeEApagaPelaOutraGrafia) {
    const EmpresaArquivo empresa(raiz_);
    EXPECT_EQ(empresa.CaminhoEscrita(), raiz_ + "ZEVDADOS\\FTP.ZEV");
    EXPECT_EQ(empresa.CaminhoLeitura(), raiz_ + "ZevDados\\Ftp.Zev");

    EXPECT_FALSE(empresa.PastaExiste());
    EXPECT_FALSE(empresa.Existe());
    ASSERT_TRUE(empresa.CriaPasta());
    EXPECT_EQ(NomesNaPasta(), std::vector<std::string>{"ZEVDADOS\\"});

    ASSERT_TRUE(empresa.Grava("ACME"));
    EXPECT_TRUE(empresa.Existe());
    EXPECT_EQ(NomesNaPasta(), std::vector<std::string>{"ZEVDADOS\\FTP.ZEV"});
    EXPECT_EQ(LeBytes(pasta_ / "ZEVDADOS" / "FTP.ZEV"), "ACME\r\n");
    // The reading spelling reaches the same file through the system's own
    // case-insensitive lookup.
    EXPECT_EQ(LeBytes(Caminho(empresa.CaminhoLeitura())), "ACME\r\n");
    EXPECT_EQ(empresa.Le(), std::optional<std::string>("ACME"));

    ASSERT_TRUE(empresa.Apaga());
    EXPECT_FALSE(empresa.Existe());
    EXPECT_EQ(NomesNaPasta(), std::vector<std::string>{"ZEVDADOS\\"});
}

TEST_F(ArquivoEmpresaNaUnidade, ArquivoEscritoAMaoEmMinusculasEOMesmo) {
    fs::create_directory(pasta_ / "zevdados");
    GravaBytes(pasta_ / "zevdados" / "ftp.zev", "\r\n  acme \r\nOTHER\r\n");
    const EmpresaArquivo empresa(raiz_);
    EXPECT_TRUE(empresa.PastaExiste());
    EXPECT_TRUE(empresa.Existe());
    EXPECT_EQ(empresa.Le(), std::optional<std::string>("ACME"));

    // Writing over it replaces that file instead of adding a second spelling.
    ASSERT_TRUE(empresa.Grava("NOVA"));
    const auto nomes = NomesNaPasta();
    ASSERT_EQ(nomes.size(), 1u) << ::testing::PrintToString(nomes);
    EXPECT_EQ(Maiusculas(nomes[0]), "ZEVDADOS\\FTP.ZEV");
    EXPECT_EQ(empresa.Le(), std::optional<std::string>("NOVA"));

    ASSERT_TRUE(empresa.Apaga());
    EXPECT_EQ(NomesNaPasta(), std::vector<std::string>{"zevdados\\"});
}

// ---- file stamps --------------------------------------------------------

FILETIME FileTimeUtc(int ano, int mes, int dia, int hora, int minuto, int segundo) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(ano);
    st.wMonth = static_cast<WORD>(mes);
    st.wDay = static_cast<WORD>(dia);
    st.wHour = static_cast<WORD>(hora);
    st.wMinute = static_cast<WORD>(minuto);
    st.wSecond = static_cast<WORD>(segundo);
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft)) {
        throw std::runtime_error("SystemTimeToFileTime");
    }
    return ft;
}

void DefineEscrita(const fs::path& p, const FILETIME& quando) {
    const HANDLE h =
        CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &quando));
    CloseHandle(h);
}

// The zone is fixed by scripts/test-windows (Brasília, UTC-3, no summer time
// since 2019); elsewhere the local hours are unknown and the cases skip.
TEST(CarimboWindows, HoraLocalPelaConversaoDoSistema) {
    const auto deslocamento = Ambiente("ZEV_TEST_UTC_OFFSET_MINUTES");
    if (!deslocamento || *deslocamento != "-180") {
        GTEST_SKIP() << "needs the UTC-3 zone that scripts/test-windows sets";
    }
    struct Caso {
        FILETIME utc;
        CarimboArquivo local;
        const char* porque;
    };
    const std::vector<Caso> casos = {
        {FileTimeUtc(2024, 1, 15, 12, 34, 56), {2024, 1, 15, 9, 34, 56}, "three hours back"},
        {FileTimeUtc(2024, 1, 1, 1, 30, 0), {2023, 12, 31, 22, 30, 0}, "back over the new year"},
        {FileTimeUtc(2024, 3, 1, 2, 0, 0), {2024, 2, 29, 23, 0, 0}, "back into a leap day"},
        // The conversion applies today's offset, not the summer time the zone
        // had on that date (UTC-2 in December 2018).
        {FileTimeUtc(2018, 12, 1, 12, 0, 0),
         {2018, 12, 1, 9, 0, 0},
         "today's offset for an old date"},
    };
    PastaTemporaria pasta;
    const fs::path arquivo = pasta.caminho() / "carimbo.txt";
    GravaBytes(arquivo, "12345");
    const auto plataforma = CriaPlataformaDoSistema();
    for (const auto& c : casos) {
        DefineEscrita(arquivo, c.utc);
        const auto carimbo = plataforma->Carimbo(Utf8(arquivo));
        ASSERT_TRUE(carimbo.has_value()) << c.porque;
        EXPECT_EQ(carimbo->ano, c.local.ano) << c.porque;
        EXPECT_EQ(carimbo->mes, c.local.mes) << c.porque;
        EXPECT_EQ(carimbo->dia, c.local.dia) << c.porque;
        EXPECT_EQ(carimbo->hora, c.local.hora) << c.porque;
        EXPECT_EQ(carimbo->minuto, c.local.minuto) << c.porque;
        EXPECT_EQ(carimbo->segundo, c.local.segundo) << c.porque;
        EXPECT_EQ(carimbo->tamanho, 5) << c.porque;
    }
}

TEST(CarimboWindows, TamanhoAlemDe32BitsENomesAcentuados) {
    PastaTemporaria pasta;
    // A sparse file: its size needs the high 32 bits of the search result.
    const fs::path grande = pasta.caminho() / Caminho("relatório AÇÃO.bin");
    const std::int64_t tamanho = (std::int64_t{5} << 30) + 7;
    {
        const HANDLE h = CreateFileW(grande.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD devolvidos = 0;
        DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &devolvidos, nullptr);
        LARGE_INTEGER fim;
        fim.QuadPart = tamanho;
        EXPECT_TRUE(SetFilePointerEx(h, fim, nullptr, FILE_BEGIN));
        EXPECT_TRUE(SetEndOfFile(h));
        CloseHandle(h);
    }
    const auto carimbo = CriaPlataformaDoSistema()->Carimbo(Utf8(grande));
    ASSERT_TRUE(carimbo.has_value());
    EXPECT_EQ(carimbo->tamanho, tamanho);
}

TEST(CarimboWindows, SemArquivoOuComCuringaNaoHaCarimbo) {
    PastaTemporaria pasta;
    GravaBytes(pasta.caminho() / "a.txt", "x");
    const auto plataforma = CriaPlataformaDoSistema();
    EXPECT_FALSE(plataforma->Carimbo(Utf8(pasta.caminho() / "nada.txt")).has_value());
    // A pattern would report some other file's stamp.
    EXPECT_FALSE(plataforma->Carimbo(Utf8(pasta.caminho() / "*.txt")).has_value());
    EXPECT_FALSE(plataforma->Carimbo(Utf8(pasta.caminho() / "?.txt")).has_value());
    // The search matches any attributes: a folder has a stamp too.
    EXPECT_TRUE(plataforma->Carimbo(Utf8(pasta.caminho())).has_value());
}

// Another program holding a file open: this test program itself, started again
// for the helper test below alone, with the file, its share mode and how long
// to hold it in the environment. It holds the file until the file named like it
// with ".solta" appears, or the time runs out.
TEST(AjudanteSegura, SeguraOArquivo) {
    const auto arquivo = Ambiente("ZEV_SEGURA_ARQUIVO");
    if (!arquivo) {
        GTEST_SKIP() << "only as the helper process of the tests of files in use";
    }
    const DWORD partilha = std::stoul(Ambiente("ZEV_SEGURA_PARTILHA").value_or("0"));
    const int limiteMs = std::stoi(Ambiente("ZEV_SEGURA_MS").value_or("20000"));
    HANDLE h = CreateFileW(Caminho(*arquivo).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                           partilha, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    GravaBytes(Caminho(*arquivo + ".aberto"), "1");
    for (int ms = 0; ms < limiteMs && !fs::exists(Caminho(*arquivo + ".solta")); ms += 50) {
        Sleep(50);
    }
    CloseHandle(h);
}

class OutroPrograma {
public:
    OutroPrograma(const fs::path& arquivo, DWORD partilha, int limiteMs) : arquivo_(arquivo) {
        SetEnvironmentVariableW(L"ZEV_SEGURA_ARQUIVO", arquivo.wstring().c_str());
        SetEnvironmentVariableW(L"ZEV_SEGURA_PARTILHA", std::to_wstring(partilha).c_str());
        SetEnvironmentVariableW(L"ZEV_SEGURA_MS", std::to_wstring(limiteMs).c_str());
        wchar_t modulo[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, modulo, MAX_PATH);
        // Started from a network share, Wine gives the program's own name in a
        // form CreateProcess cannot find (UNC\SERVER\SHARE\..., or behind \\?\):
        // the helper is started by the plain \\SERVER\SHARE\... form of it.
        std::wstring exe = modulo;
        for (const std::wstring_view prefixo :
             {std::wstring_view(L"\\\\?\\"), std::wstring_view(L"\\??\\")})
            if (exe.rfind(prefixo, 0) == 0)
                exe = exe.substr(prefixo.size());
        if (exe.rfind(L"UNC\\", 0) == 0)
            exe = L"\\\\" + exe.substr(4);
        std::wstring linha = L"\"" + exe + L"\" --gtest_filter=AjudanteSegura.*";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        iniciado_ = CreateProcessW(exe.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &processo_) != 0;
        erroInicio_ = iniciado_ ? 0 : GetLastError();
        exe_ = exe;
        for (const wchar_t* nome :
             {L"ZEV_SEGURA_ARQUIVO", L"ZEV_SEGURA_PARTILHA", L"ZEV_SEGURA_MS"}) {
            SetEnvironmentVariableW(nome, nullptr);
        }
        const fs::path aberto = arquivo_.wstring() + L".aberto";
        for (int ms = 0; iniciado_ && ms < 20000 && !fs::exists(aberto); ms += 20) {
            Sleep(20);
        }
        pronto_ = fs::exists(aberto);
    }
    ~OutroPrograma() {
        Solta();
        if (iniciado_) {
            WaitForSingleObject(processo_.hProcess, 30000);
            CloseHandle(processo_.hThread);
            CloseHandle(processo_.hProcess);
        }
    }
    OutroPrograma(const OutroPrograma&) = delete;
    OutroPrograma& operator=(const OutroPrograma&) = delete;

    bool Pronto() const { return pronto_; }
    // Why it is not ready, for the failure message.
    std::string Situacao() const {
        return "helper " + fs::path(exe_).string() +
               (iniciado_ ? std::string(" started but did not open the file")
                          : " did not start, error " + std::to_string(erroInicio_));
    }
    void Solta() { GravaBytes(arquivo_.wstring() + L".solta", "1"); }

private:
    fs::path arquivo_;
    PROCESS_INFORMATION processo_{};
    bool iniciado_ = false;
    bool pronto_ = false;
    DWORD erroInicio_ = 0;
    std::wstring exe_;
};

// A spreadsheet open in an office suite (reading shared, nothing else): it can
// be read and sent, but not renamed or replaced, and a rename leaves it as it
// was. A program that shares nothing keeps even reading from it.
TEST(ArquivoEmUsoWindows, OutroProgramaSeguraOArquivo) {
    PastaTemporaria pasta;
    const fs::path planilha = pasta.caminho() / "PLANILHA.XLS";
    GravaBytes(planilha, "dados do usuario");
    const auto plataforma = CriaPlataformaDoSistema();
    EXPECT_FALSE(plataforma->EmUsoPorOutroPrograma(Utf8(planilha), UsoPretendido::Substituicao));
    {
        OutroPrograma escritorio(planilha, FILE_SHARE_READ, 20000);
        ASSERT_TRUE(escritorio.Pronto()) << escritorio.Situacao();
        EXPECT_FALSE(plataforma->EmUsoPorOutroPrograma(Utf8(planilha), UsoPretendido::Leitura));
        EXPECT_TRUE(plataforma->EmUsoPorOutroPrograma(Utf8(planilha), UsoPretendido::Substituicao));
        EXPECT_EQ(LeBytes(planilha), "dados do usuario");
        EXPECT_EQ(plataforma->RenomeiaSemSubstituir(Utf8(planilha),
                                                    Utf8(pasta.caminho() / "PLANILHA.XLS.Old")),
                  ResultadoRenomeacao::EmUso);
        EXPECT_EQ(LeBytes(planilha), "dados do usuario");
        EXPECT_FALSE(fs::exists(pasta.caminho() / "PLANILHA.XLS.Old"));
    }
    fs::remove(pasta.caminho() / "PLANILHA.XLS.aberto");
    fs::remove(pasta.caminho() / "PLANILHA.XLS.solta");
    {
        OutroPrograma trancado(planilha, 0, 20000);
        ASSERT_TRUE(trancado.Pronto()) << trancado.Situacao();
        EXPECT_TRUE(plataforma->EmUsoPorOutroPrograma(Utf8(planilha), UsoPretendido::Leitura));
    }
    EXPECT_FALSE(plataforma->EmUsoPorOutroPrograma(Utf8(planilha), UsoPretendido::Leitura));
    EXPECT_FALSE(plataforma->EmUsoPorOutroPrograma(Utf8(pasta.caminho() / "nada.xls"),
                                                   UsoPretendido::Substituicao));
}

// A scanner that looks at the program's own file just written holds it for a
// moment: the rename waits it out instead of failing.
TEST(ArquivoEmUsoWindows, RenomeacaoEsperaUmaTravaCurta) {
    PastaTemporaria pasta;
    const fs::path temporario = pasta.caminho() / "NOTA.PDF.ZEV";
    const fs::path final = pasta.caminho() / "NOTA.PDF";
    GravaBytes(temporario, "recebido");
    const auto plataforma = CriaPlataformaDoSistema();
    OutroPrograma antivirus(temporario, 0, 500);
    ASSERT_TRUE(antivirus.Pronto()) << antivirus.Situacao();
    EXPECT_EQ(plataforma->RenomeiaSemSubstituir(Utf8(temporario), Utf8(final)),
              ResultadoRenomeacao::Feita);
    EXPECT_EQ(LeBytes(final), "recebido");
    // And never over an existing file.
    GravaBytes(temporario, "outro");
    EXPECT_EQ(plataforma->RenomeiaSemSubstituir(Utf8(temporario), Utf8(final)),
              ResultadoRenomeacao::DestinoExiste);
    EXPECT_EQ(LeBytes(final), "recebido");
}

} // namespace
} // namespace zev
