#pragma once
// What the program asks of the operating system. One implementation for Win32,
// one for POSIX; tests swap in a fake.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zev {

// A file's last-write time in local time, and its size.
struct CarimboArquivo {
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
    std::int64_t tamanho = 0;
};

// What another program holding a file open may keep us from doing with it.
enum class UsoPretendido {
    Leitura,     // read it (an upload sends it)
    Substituicao // rename, write or delete it (a download replaces it)
};

enum class ResultadoRenomeacao { Feita, DestinoExiste, EmUso, Falhou };

class Plataforma {
public:
    virtual ~Plataforma() = default;

    // The computer's name as the system gives it, or nullopt when it refuses
    // (on Win32 also when the name does not fit the 81-character buffer).
    virtual std::optional<std::string> NomeComputador() const = 0;

    // Root of the drive the program runs from, ending in the separator:
    // "C:\" or "\\SERVER\SHARE\" on Windows; on POSIX the configured folder
    // (default: the user's home folder) ending in "/".
    virtual std::string RaizUnidade() const = 0;

    // The user's desktop folder, or empty.
    virtual std::string PastaDesktop() const = 0;

    // The folder where the program keeps what it learns for this user, ending
    // in the separator (it may not exist yet): "%LOCALAPPDATA%\ZEV\" on
    // Windows, "$XDG_DATA_HOME/ZEV/" or else "~/.local/share/ZEV/" on POSIX.
    // Empty when the system names no such folder.
    virtual std::string PastaDadosUsuario() const = 0;

    // Last-write time (local) and size of a file; nullopt when there is none.
    virtual std::optional<CarimboArquivo> Carimbo(const std::string& caminho) const = 0;

    // Whether another program holds the file open in a way that forbids `uso`
    // (the share modes of Windows); false when there is no such file. POSIX
    // locks no file against either: always false there.
    virtual bool EmUsoPorOutroPrograma(const std::string& caminho, UsoPretendido uso) const = 0;

    // Renames a file, never over an existing one. A file another program holds
    // for a moment (a virus scanner reads a file just written) is tried again
    // for about 2 s before EmUso is given.
    virtual ResultadoRenomeacao RenomeiaSemSubstituir(const std::string& de,
                                                      const std::string& para) const = 0;
};

// The root of the drive a Windows path lies on, with a final backslash:
// "C:\PROGRAMAS\FTP\ftpzev.exe" gives "C:\", and a network path
// "\\SERVIDOR\DADOS\FTP\ftpzev.exe" gives "\\SERVIDOR\DADOS\" (server and share). A
// long-path prefix is looked through; a path with neither form gives "\".
// Pure text work, kept here so that every build and test reaches it.
inline std::string RaizDoCaminhoWindows(std::string_view caminho) {
    // Network paths also come as "\\?\UNC\SERVER\SHARE" (long-path form) and,
    // under Wine, as "UNC\SERVER\SHARE".
    for (std::string_view unc : {"\\\\?\\UNC\\", "\\??\\UNC\\", "UNC\\"}) {
        if (caminho.starts_with(unc)) {
            return RaizDoCaminhoWindows("\\\\" + std::string(caminho.substr(unc.size())));
        }
    }
    if (caminho.starts_with("\\\\?\\") || caminho.starts_with("\\??\\")) {
        caminho.remove_prefix(4);
    }
    if (caminho.size() >= 2 && caminho[1] == ':') {
        return std::string(caminho.substr(0, 2)) + "\\";
    }
    if (caminho.starts_with("\\\\")) {
        // Server name, then share name: the drive ends before the next "\\".
        const auto fimServidor = caminho.find('\\', 2);
        if (fimServidor == std::string_view::npos) {
            return std::string(caminho) + "\\";
        }
        const auto fimCompartilhamento = caminho.find('\\', fimServidor + 1);
        return std::string(caminho.substr(0, fimCompartilhamento)) + "\\";
    }
    return "\\";
}

// The implementation for the system the program was built for. On POSIX the
// drive root comes from the setting (empty: the home folder).
std::unique_ptr<Plataforma> CriaPlataformaDoSistema(const std::string& raizConfigurada = {});

} // namespace zev
