// The platform on Windows: the computer name, the drive the executable runs
// from, the shell's desktop folder and file stamps through Win32. Every text
// leaves here as UTF-8.

#include "Plataforma.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zev {
namespace {

// Converts in two passes: the first call only measures, the second fills a string of exactly that
// size. The length is passed explicitly, so no NUL is counted: the 4 wide characters of "Ação"
// give 6 bytes.
std::string Utf8DeLargo(const wchar_t* texto, int tamanho) {
    if (tamanho <= 0) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, texto, tamanho, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, texto, tamanho, out.data(), n, nullptr, nullptr);
    return out;
}

std::string Utf8DeLargo(const std::wstring& texto) {
    return Utf8DeLargo(texto.data(), static_cast<int>(texto.size()));
}

// MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of turning into some other name. The
// result is then empty, and callers must check for that: Carimbo answers nullopt,
// EmUsoPorOutroPrograma false and RenomeiaSemSubstituir Falhou.
std::wstring LargoDeUtf8(const std::string& texto) {
    if (texto.empty()) {
        return {};
    }
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, texto.data(),
                                      static_cast<int>(texto.size()), nullptr, 0);
    if (n <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, texto.data(), static_cast<int>(texto.size()),
                        out.data(), n);
    return out;
}

// Text in the ANSI code page, as the "A" functions give it.
std::string Utf8DeAnsi(const char* texto) {
    const int n = MultiByteToWideChar(CP_ACP, 0, texto, -1, nullptr, 0);
    // With length -1 the count includes the NUL, so 1 is an empty text and 0 a failure. "PC1"
    // gives 4, and the resize below brings it back to 3.
    if (n <= 1) {
        return {};
    }
    std::wstring largo(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, texto, -1, largo.data(), n);
    largo.resize(static_cast<std::size_t>(n - 1)); // the NUL
    return Utf8DeLargo(largo);
}

// The shell allocates item lists with the COM task allocator, so they must go back through
// CoTaskMemFree and not delete.
struct LiberaPidl {
    void operator()(ITEMIDLIST* p) const { CoTaskMemFree(p); }
};

// Owns a FindFirstFileW handle and closes it on every way out of Carimbo. Copying is forbidden
// because two owners would close the same handle twice.
class BuscaArquivo {
public:
    explicit BuscaArquivo(HANDLE h) : h_(h) {}
    ~BuscaArquivo() {
        if (h_ != INVALID_HANDLE_VALUE) {
            FindClose(h_);
        }
    }
    BuscaArquivo(const BuscaArquivo&) = delete;
    BuscaArquivo& operator=(const BuscaArquivo&) = delete;
    // A failed search is marked by INVALID_HANDLE_VALUE, not by null, so a test against nullptr
    // would take a failure for a find.
    bool Achou() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

// The two errors that mean another handle is in the way. Others, such as access denied, do not
// count as use: waiting would not be expected to cure them.
bool ErroDeUso(DWORD erro) {
    return erro == ERROR_SHARING_VIOLATION || erro == ERROR_LOCK_VIOLATION;
}

// How long a file held by another program is waited for before a rename gives up.
constexpr auto kPacienciaUso = std::chrono::seconds(2);
// Allows about 20 waits within the 2 s.
constexpr auto kIntervaloUso = std::chrono::milliseconds(100);

// Holds no fields, so each answer is asked of Windows afresh. Paths arrive as UTF-8 and are
// widened for the "W" functions.
class PlataformaWindows : public Plataforma {
public:
    std::optional<std::string> NomeComputador() const override {
        // 81 characters, declared as 80: a name that needs more is refused.
        char nome[81] = {};
        DWORD tamanho = 80;
        if (!GetComputerNameA(nome, &tamanho)) {
            return std::nullopt;
        }
        nome[80] = '\0';
        return Utf8DeAnsi(nome);
    }

    // The path of the running executable is read into a growing buffer, and RaizDoCaminhoWindows
    // cuts the root from it.
    std::string RaizUnidade() const override {
        std::vector<wchar_t> buf(MAX_PATH);
        for (;;) {
            const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
            // With no path to cut, the empty text gives "\".
            if (n == 0) {
                return RaizDoCaminhoWindows({});
            }
            // A path that does not fit is cut and n equals the buffer size, so only a smaller n
            // proves the path whole.
            if (n < buf.size()) {
                return RaizDoCaminhoWindows(Utf8DeLargo(buf.data(), static_cast<int>(n)));
            }
            // Doubling from 260 passes 32768 at 33280, after seven rounds, and the loop stops
            // there. Even a cut path would do, because the root stands at its start.
            if (buf.size() >= 32768) {
                return RaizDoCaminhoWindows(Utf8DeLargo(buf.data(), static_cast<int>(n)));
            }
            buf.resize(buf.size() * 2);
        }
    }

    std::string PastaDadosUsuario() const override {
        wchar_t caminho[MAX_PATH] = {};
        // The test for an empty path also protects pasta.back() below, which needs at least one
        // character.
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, caminho)) ||
            caminho[0] == L'\0') {
            return {};
        }
        std::string pasta = Utf8DeLargo(std::wstring(caminho));
        if (pasta.back() != '\\')
            pasta += '\\';
        return pasta + "ZEV\\";
    }

    std::string PastaDesktop() const override {
        ITEMIDLIST* bruto = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &bruto)) ||
            bruto == nullptr) {
            return {};
        }
        // Takes ownership at once, so each return below frees the list.
        const std::unique_ptr<ITEMIDLIST, LiberaPidl> pidl(bruto);
        wchar_t caminho[MAX_PATH] = {};
        // Fails when the item is no file system folder; the answer is then empty.
        if (!SHGetPathFromIDListW(pidl.get(), caminho)) {
            return {};
        }
        return Utf8DeLargo(std::wstring(caminho));
    }

    std::optional<CarimboArquivo> Carimbo(const std::string& caminho) const override {
        // The wildcard search below starts at character 4 after a "\\?\" prefix, whose own
        // question mark would otherwise reject every long path.
        const std::wstring largo = LargoDeUtf8(caminho);
        // A search pattern would match some other file.
        if (largo.empty() || largo.find_first_of(L"*?", largo.starts_with(L"\\\\?\\") ? 4 : 0) !=
                                 std::wstring::npos) {
            return std::nullopt;
        }
        WIN32_FIND_DATAW dados{};
        // The search reads the folder's entry without opening the file, so a stamp can be had even
        // while another program holds the file for itself.
        const BuscaArquivo busca(FindFirstFileW(largo.c_str(), &dados));
        if (!busca.Achou()) {
            return std::nullopt;
        }
        FILETIME local{};
        SYSTEMTIME st{};
        if (!FileTimeToLocalFileTime(&dados.ftLastWriteTime, &local) ||
            !FileTimeToSystemTime(&local, &st)) {
            return std::nullopt;
        }
        CarimboArquivo c;
        c.ano = st.wYear;
        c.mes = st.wMonth;
        c.dia = st.wDay;
        c.hora = st.wHour;
        c.minuto = st.wMinute;
        c.segundo = st.wSecond;
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. High 1 and low 5 give 4294967301.
        c.tamanho = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(dados.nFileSizeHigh) << 32) | dados.nFileSizeLow);
        return c;
    }

    bool EmUsoPorOutroPrograma(const std::string& caminho, UsoPretendido uso) const override {
        const std::wstring largo = LargoDeUtf8(caminho);
        if (largo.empty()) {
            return false;
        }
        // Asking for the access we mean to use while sharing everything: only the
        // share mode of a handle another program holds can refuse it.
        const DWORD acesso =
            uso == UsoPretendido::Leitura ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE | DELETE;
        // OPEN_EXISTING keeps the probe from creating the file it asks about.
        HANDLE h = CreateFileW(largo.c_str(), acesso,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // Only a sharing or lock error counts as use; a missing file or a refused permission
            // gives false.
            return ErroDeUso(GetLastError());
        }
        // The probe must not stay open, or it would itself stand in the way of others. The answer
        // holds for this moment only, which is why the rename below still handles a file in use.
        CloseHandle(h);
        return false;
    }

    ResultadoRenomeacao RenomeiaSemSubstituir(const std::string& de,
                                              const std::string& para) const override {
        const std::wstring origem = LargoDeUtf8(de);
        const std::wstring destino = LargoDeUtf8(para);
        if (origem.empty() || destino.empty()) {
            return ResultadoRenomeacao::Falhou;
        }
        // The steady clock keeps the limit right even if the system time is changed meanwhile.
        const auto limite = std::chrono::steady_clock::now() + kPacienciaUso;
        for (;;) {
            // Without MOVEFILE_REPLACE_EXISTING an existing target is refused.
            if (MoveFileExW(origem.c_str(), destino.c_str(), 0)) {
                return ResultadoRenomeacao::Feita;
            }
            // Read straight after the failed move, before another call can replace the error.
            const DWORD erro = GetLastError();
            if (erro == ERROR_ALREADY_EXISTS || erro == ERROR_FILE_EXISTS) {
                return ResultadoRenomeacao::DestinoExiste;
            }
            if (!ErroDeUso(erro)) {
                return ResultadoRenomeacao::Falhou;
            }
            // Checked only after a failed attempt, so at least one is made. The waits block the
            // calling thread for about 2 s at worst.
            if (std::chrono::steady_clock::now() >= limite) {
                return ResultadoRenomeacao::EmUso;
            }
            std::this_thread::sleep_for(kIntervaloUso);
        }
    }
};

} // namespace

std::unique_ptr<Plataforma> CriaPlataformaDoSistema(const std::string& /*raizConfigurada*/) {
    // The drive root on Windows is always the executable's own drive.
    return std::make_unique<PlataformaWindows>();
}

} // namespace zev
