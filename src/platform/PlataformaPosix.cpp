// The platform on POSIX systems: the host name stands for the computer name, a
// configured folder (or the home folder) for the drive root.

#include "Plataforma.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <fcntl.h>
#include <sys/syscall.h>
#endif

namespace zev {
namespace {

// HOME wins when it is set and not empty, then the home folder of the user's account entry, then
// "/" as the last resort. RaizUnidade, PastaDadosUsuario and PastaDesktop all build on this
// answer, so they agree on which folder is home.
std::string PastaPessoal() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    // The entry lies in storage that getpwuid reuses; returning pw_dir as a std::string copies it
    // before another call can overwrite it.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/";
}

// Adds the slash only where it is missing: "/home/ana" and "/home/ana/" both give "/home/ana/",
// and an empty text gives "/". PastaDesktop relies on this to compare two folders whatever their
// ending.
std::string ComBarraFinal(std::string pasta) {
    if (pasta.empty() || pasta.back() != '/') {
        pasta += '/';
    }
    return pasta;
}

// stat follows links, so a link to a folder counts as one; an empty or unreachable path gives
// false.
bool EhPasta(const std::string& caminho) {
    struct stat st {};
    return !caminho.empty() && ::stat(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The desktop entry of the user's XDG folder list, as xdg-user-dir reads it:
// XDG_DESKTOP_DIR="$HOME/..." or an absolute path; empty when there is none.
std::string DesktopDaListaXdg(const std::string& home) {
    std::string config;
    // Only an absolute XDG_CONFIG_HOME is taken; unset, empty or relative, it gives way to
    // ".config" in the home folder.
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c != nullptr && *c == '/') {
        config = c;
    } else {
        config = home + "/.config";
    }
    std::ifstream lista(config + "/user-dirs.dirs");
    std::string linha;
    std::string achado;
    // A list that cannot be opened fails the first getline, so the result stays empty and
    // PastaDesktop falls back to its default.
    while (std::getline(lista, linha)) {
        std::size_t i = linha.find_first_not_of(" \t");
        // 16 is the length of "XDG_DESKTOP_DIR=". A commented line starts with '#' and fails this
        // comparison.
        if (i == std::string::npos || linha.compare(i, 16, "XDG_DESKTOP_DIR=") != 0) {
            continue;
        }
        i += 16;
        if (i >= linha.size() || linha[i] != '"') {
            continue;
        }
        ++i;
        std::string valor;
        bool relativoAoHome = false;
        // i may equal the line's length here, when the quote was its last character; compare
        // accepts that position and simply finds no match.
        if (linha.compare(i, 5, "$HOME") == 0) {
            relativoAoHome = true;
            i += 5;
        } else if (i >= linha.size() || linha[i] != '/') {
            continue;
        }
        // Copies up to the closing quote or the end of the line. A backslash is dropped and the
        // character after it taken as it is, so an escaped quote does not end the value.
        for (; i < linha.size() && linha[i] != '"'; ++i) {
            if (linha[i] == '\\' && i + 1 < linha.size()) {
                ++i;
            }
            valor += linha[i];
        }
        // With home "/home/ana", "$HOME/Mesa" leaves "/Mesa" in valor and gives "/home/ana/Mesa".
        // The loop goes on, so the last valid entry wins.
        achado = relativoAoHome ? home + valor : valor;
    }
    return achado;
}

class PlataformaPosix : public Plataforma {
public:
    explicit PlataformaPosix(std::string raizConfigurada) : raiz_(std::move(raizConfigurada)) {}

    std::optional<std::string> NomeComputador() const override {
        // The buffer starts zeroed and its last byte is withheld from gethostname, so the text
        // ends in a NUL even if a long name is cut without one.
        char nome[HOST_NAME_MAX + 1] = {};
        if (gethostname(nome, sizeof nome - 1) != 0) {
            return std::nullopt;
        }
        return std::string(nome);
    }

    std::string RaizUnidade() const override {
        return ComBarraFinal(raiz_.empty() ? PastaPessoal() : raiz_);
    }

    std::string PastaDadosUsuario() const override {
        // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
        if (const char* d = std::getenv("XDG_DATA_HOME"); d != nullptr && *d == '/')
            return ComBarraFinal(d) + "ZEV/";
        return ComBarraFinal(PastaPessoal()) + ".local/share/ZEV/";
    }

    std::string PastaDesktop() const override {
        const std::string home = PastaPessoal();
        std::string desktop = DesktopDaListaXdg(home);
        // A list entry pointing at the home folder itself means "no desktop".
        if (desktop.empty()) {
            // This default serves only when the list has no entry. An entry naming a folder that
            // does not exist gives an empty result below, not this one.
            desktop = home + "/Desktop";
        } else if (ComBarraFinal(desktop) == ComBarraFinal(home)) {
            return {};
        }
        return EhPasta(desktop) ? desktop : std::string();
    }

    std::optional<CarimboArquivo> Carimbo(const std::string& caminho) const override {
        struct stat st {};
        if (caminho.empty() || ::stat(caminho.c_str(), &st) != 0) {
            return std::nullopt;
        }
        std::tm local{};
        const std::time_t t = st.st_mtime;
        // localtime_r fills our own buffer, where localtime would share one between threads.
        if (localtime_r(&t, &local) == nullptr) {
            return std::nullopt;
        }
        CarimboArquivo c;
        // tm_year counts from 1900 and tm_mon from 0: March 2024 comes as 124 and 2, and leaves as
        // 2024 and 3.
        c.ano = local.tm_year + 1900;
        c.mes = local.tm_mon + 1;
        c.dia = local.tm_mday;
        c.hora = local.tm_hour;
        c.minuto = local.tm_min;
        c.segundo = local.tm_sec;
        // A folder gets a stamp too, but with size 0, since st_size says nothing useful about its
        // contents.
        c.tamanho = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
        return c;
    }

    bool EmUsoPorOutroPrograma(const std::string&, UsoPretendido) const override { return false; }

    // Tries the kernel's own no-replace rename first and falls back to a look followed by a plain
    // rename. EmUso is not among the results here, and nothing is waited for.
    ResultadoRenomeacao RenomeiaSemSubstituir(const std::string& de,
                                              const std::string& para) const override {
#if defined(__linux__) && defined(SYS_renameat2)
        // The kernel refuses an existing target in the same step as the rename.
        constexpr unsigned kSemSubstituir = 1; // RENAME_NOREPLACE
        if (::syscall(SYS_renameat2, AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(),
                      kSemSubstituir) == 0) {
            return ResultadoRenomeacao::Feita;
        }
        if (errno == EEXIST) {
            return ResultadoRenomeacao::DestinoExiste;
        }
        // EINVAL (the file system does not know the flag) and ENOSYS (the kernel lacks the call)
        // lead to the fallback; any other error is a real failure of this rename and ends it.
        if (errno != EINVAL && errno != ENOSYS) {
            return ResultadoRenomeacao::Falhou;
        }
        // A file system that cannot promise it: looked at first, as elsewhere.
#endif
        struct stat st {};
        // lstat looks at the name itself, so even a link whose target is gone counts as existing;
        // stat would miss it and rename would replace it.
        if (::lstat(para.c_str(), &st) == 0) {
            return ResultadoRenomeacao::DestinoExiste;
        }
        return std::rename(de.c_str(), para.c_str()) == 0 ? ResultadoRenomeacao::Feita
                                                          : ResultadoRenomeacao::Falhou;
    }

private:
    // Empty means the home folder, which is looked up at each RaizUnidade call.
    std::string raiz_;
};

} // namespace

std::unique_ptr<Plataforma> CriaPlataformaDoSistema(const std::string& raizConfigurada) {
    return std::make_unique<PlataformaPosix>(raizConfigurada);
}

} // namespace zev
