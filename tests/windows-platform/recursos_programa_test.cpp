// The Windows resources of the programs as Windows reads them back: version
// information (what Explorer's properties and the uninstall list show), the
// icon at its five sizes and the application manifest. scripts/test-windows
// names the packaged programs in ZEV_TEST_PROGRAMAS (paths joined by ';').

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace zev::test {
namespace {

// Splits the variable on ';' in the order given. An unset variable and one holding nothing but
// separators both give an empty list, which the test turns into a skip.
std::vector<std::wstring> Programas() {
    std::vector<std::wstring> lista;
    const char* v = std::getenv("ZEV_TEST_PROGRAMAS");
    if (v == nullptr)
        return lista;
    std::stringstream entrada(v);
    std::string item;
    while (std::getline(entrada, item, ';')) {
        // A doubled or trailing ';' yields an empty item; kept, it would become a path that fails
        // the version query.
        if (!item.empty())
            lista.emplace_back(item.begin(), item.end()); // the paths are ASCII
    }
    return lista;
}

// Every character from 0x80 up becomes one '?', so gtest traces and failure messages stay plain
// ASCII whatever the resource holds.
std::string Estreito(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

// Accepts both separators, since the paths come from outside; a bare file name comes back whole.
std::wstring NomeDoArquivo(const std::wstring& caminho) {
    const auto barra = caminho.find_last_of(L"\\/");
    return barra == std::wstring::npos ? caminho : caminho.substr(barra + 1);
}

// The project's version as the version resource writes it: "1.0" gives 1.0.0.0.
std::vector<unsigned> PartesVersao() {
    std::vector<unsigned> partes;
    std::stringstream entrada(ZEV_VERSAO_PROJETO);
    std::string p;
    while (std::getline(entrada, p, '.'))
        partes.push_back(static_cast<unsigned>(std::stoul(p)));
    // Guarantees exactly four parts, because the test indexes versao[0] to versao[3] unchecked:
    // "1.0" is padded to 1, 0, 0, 0 and a fifth part would be cut.
    partes.resize(4, 0);
    return partes;
}

// unique_ptr calls this for non-null handles alone, so a failed load frees nothing, and a fatal
// assertion that leaves the test early still unloads the module.
struct FechaModulo {
    void operator()(HMODULE m) const { FreeLibrary(m); }
};
using Modulo = std::unique_ptr<std::remove_pointer_t<HMODULE>, FechaModulo>;

// RT_GROUP_ICON and RT_MANIFEST, as the wide-character calls take them.
const LPCWSTR kGrupoIcones = MAKEINTRESOURCEW(14);
const LPCWSTR kManifesto = MAKEINTRESOURCEW(24);

// The bytes of one resource of the file, empty when it has none.
std::string Recurso(HMODULE m, LPCWSTR nome, LPCWSTR tipo) {
    HRSRC r = FindResourceW(m, nome, tipo);
    if (r == nullptr)
        return {};
    HGLOBAL g = LoadResource(m, r);
    const void* dados = g ? LockResource(g) : nullptr;
    if (dados == nullptr)
        return {};
    // The bytes belong to the loaded module, so they are copied out while it is still open. The
    // explicit size keeps zero bytes inside binary resources such as the icon group.
    return std::string(static_cast<const char*>(dados), SizeofResource(m, r));
}

TEST(RecursosPrograma, VersaoIconeEManifesto) {
    const std::vector<std::wstring> programas = Programas();
    if (programas.empty())
        GTEST_SKIP() << "ZEV_TEST_PROGRAMAS names no program";
    const std::vector<unsigned> versao = PartesVersao();
    // The macro must be a string literal, not a pointer, for std::begin and std::end to work; the
    // -1 drops its terminating zero, which would otherwise make the comparisons fail.
    const std::wstring versaoTexto(std::begin(ZEV_VERSAO_PROJETO),
                                   std::end(ZEV_VERSAO_PROJETO) - 1);
    for (const std::wstring& exe : programas) {
        SCOPED_TRACE(Estreito(exe));

        // --- version information --------------------------------------------
        DWORD ignorado = 0;
        const DWORD tamanho = GetFileVersionInfoSizeW(exe.c_str(), &ignorado);
        ASSERT_GT(tamanho, 0u) << "no version information, error " << GetLastError();
        // Owns the memory that fixo, traducao and the string values point into, so it has to
        // outlive them all.
        std::vector<char> bloco(tamanho);
        ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, tamanho, bloco.data()));

        VS_FIXEDFILEINFO* fixo = nullptr;
        UINT n = 0;
        ASSERT_TRUE(VerQueryValueW(bloco.data(), L"\\", reinterpret_cast<void**>(&fixo), &n));
        ASSERT_GE(n, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(fixo->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixo->dwFileVersionMS, (versao[0] << 16) | versao[1]);
        EXPECT_EQ(fixo->dwFileVersionLS, (versao[2] << 16) | versao[3]);
        EXPECT_EQ(fixo->dwProductVersionMS, fixo->dwFileVersionMS);
        EXPECT_EQ(fixo->dwProductVersionLS, fixo->dwFileVersionLS);
        EXPECT_EQ(fixo->dwFileType, static_cast<DWORD>(VFT_APP));

        struct Traducao {
            WORD lingua;
            WORD paginaCodigo;
        }* traducao = nullptr;
        ASSERT_TRUE(VerQueryValueW(bloco.data(), L"\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&traducao), &n));
        // The block may list several language and code page pairs; the first is the one used
        // below.
        ASSERT_GE(n, sizeof(Traducao));
        EXPECT_EQ(traducao->lingua, 0x0416); // Brazilian Portuguese
        wchar_t prefixo[64];
        // String values sit under a key made of the pair in four-digit hex: language 0x0416 with
        // code page 0x04b0 gives \StringFileInfo\041604b0\.
        swprintf(prefixo, 64, L"\\StringFileInfo\\%04x%04x\\", traducao->lingua,
                 traducao->paginaCodigo);
        // A missing value gives a visible marker, not an empty string, so a failed comparison
        // shows that the key was absent.
        auto texto = [&](const wchar_t* chave) -> std::wstring {
            wchar_t* valor = nullptr;
            UINT chars = 0;
            const std::wstring caminho = std::wstring(prefixo) + chave;
            if (!VerQueryValueW(bloco.data(), caminho.c_str(), reinterpret_cast<void**>(&valor),
                                &chars) ||
                valor == nullptr)
                return L"(absent)";
            return std::wstring(valor);
        };
        EXPECT_EQ(Estreito(texto(L"ProductName")), "ZEV SISTEMAS - FTP");
        EXPECT_EQ(Estreito(texto(L"CompanyName")), "ZEV SISTEMAS");
        // The text form keeps the project's own spelling, "1.0", unlike the padded numbers in the
        // fixed block.
        EXPECT_EQ(texto(L"ProductVersion"), versaoTexto);
        EXPECT_EQ(texto(L"FileVersion"), versaoTexto);
        EXPECT_EQ(Estreito(texto(L"OriginalFilename")), Estreito(NomeDoArquivo(exe)));
        const std::wstring descricao = texto(L"FileDescription");
        EXPECT_NE(descricao, L"(absent)");
        EXPECT_NE(descricao.find(L"ZEV SISTEMAS"), std::wstring::npos) << Estreito(descricao);

        // --- icon and manifest ---------------------------------------------------
        Modulo m(LoadLibraryExW(exe.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(m) << "cannot open the file's resources, error " << GetLastError();
        // The group Qt gives the windows and Explorer shows: the five usual sizes.
        const std::string grupo = Recurso(m.get(), L"IDI_ICON1", kGrupoIcones);
        // The six-byte header must be there before the count at offset 4 can be read.
        ASSERT_GE(grupo.size(), 6u) << "no icon IDI_ICON1";
        // Reads a little-endian 16-bit value; going through unsigned char keeps bytes from 0x80 up
        // from being sign-extended.
        const auto u16 = [&](std::size_t i) {
            return static_cast<unsigned>(static_cast<unsigned char>(grupo[i]) |
                                         (static_cast<unsigned char>(grupo[i + 1]) << 8));
        };
        const unsigned quantos = u16(4);
        // Each entry takes 14 bytes, so five images make 76. This exact match also keeps the
        // loop's reads within the string.
        ASSERT_EQ(grupo.size(), 6u + 14u * quantos);
        std::set<unsigned> lados;
        for (unsigned i = 0; i < quantos; ++i) {
            const unsigned lado = static_cast<unsigned char>(grupo[6 + 14 * i]);
            // The width is a single byte, in which 256 does not fit and is stored as 0.
            lados.insert(lado == 0 ? 256 : lado);
            EXPECT_EQ(u16(6 + 14 * i + 6), 32u) << "bits per pixel";
        }
        // Compared as a set: a missing or additional width fails, while the order of the entries
        // does not matter.
        EXPECT_EQ(lados, (std::set<unsigned>{16, 24, 32, 48, 256}));

        const std::string manifesto = Recurso(m.get(), MAKEINTRESOURCEW(1), kManifesto);
        ASSERT_FALSE(manifesto.empty()) << "no application manifest";
        // These are searched as literal text, so a manifest with other spacing, quoting or
        // attribute order fails even if its XML means the same.
        for (const char* parte :
             {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
              "PerMonitorV2</dpiAwareness>",
              "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
              "<requestedExecutionLevel level=\"asInvoker\"",
              "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"})
            EXPECT_NE(manifesto.find(parte), std::string::npos) << parte;
    }
}

} // namespace
} // namespace zev::test
