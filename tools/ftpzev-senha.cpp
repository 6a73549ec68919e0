// ftpzev-senha: turns the firm's login password into the settings line that
// stores only its salted hash, "SenhaInterna=<hash line>".
//
// Started by itself (a double-click, a Start-menu entry) it opens a small
// window that asks for the password twice and shows the line to copy. With
// standard input given (a pipe or a file, as scripts do), or typed on a
// terminal, it reads one line there and prints the settings line on standard
// output, as it always did.

#include "OpenSslLocal.h"
#include "SenhaInterna.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

#ifdef ZEV_SENHA_JANELA
#include "Unitfunc.h"
#include "UntGeraSenha.h"

#include <QApplication>
#endif

namespace {

// Keeps a typed password off the screen while it is read from a terminal.
class SemEco {
public:
    SemEco() {
#ifndef _WIN32
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &antes_) == 0) {
            termios novo = antes_;
            novo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ativo_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &novo) == 0;
            std::cerr << "Senha: " << std::flush;
        }
#endif
    }
    ~SemEco() {
#ifndef _WIN32
        if (ativo_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes_);
            std::cerr << '\n';
        }
#endif
    }
    SemEco(const SemEco&) = delete;
    SemEco& operator=(const SemEco&) = delete;

private:
#ifndef _WIN32
    termios antes_{};
    bool ativo_ = false;
#endif
};

// Whether the password comes on standard input: a pipe or a file, or (outside
// Windows) a terminal, or there is no screen for a window. A program started
// from the desktop has none of these.
bool SenhaNaEntrada() {
#ifdef _WIN32
    const HANDLE entrada = GetStdHandle(STD_INPUT_HANDLE);
    if (entrada == nullptr || entrada == INVALID_HANDLE_VALUE)
        return false;
    const DWORD tipo = GetFileType(entrada);
    return tipo == FILE_TYPE_PIPE || tipo == FILE_TYPE_DISK;
#else
    const auto definida = [](const char* nome) {
        const char* valor = std::getenv(nome);
        return valor != nullptr && *valor != '\0';
    };
    if (!definida("DISPLAY") && !definida("WAYLAND_DISPLAY") && !definida("QT_QPA_PLATFORM"))
        return true;
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0)
        return false;
    return isatty(STDIN_FILENO) || S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode) ||
           S_ISSOCK(info.st_mode);
#endif
}

#ifdef _WIN32
// A windowed program has no console: when its output is not redirected, what
// it prints goes to the console of the command prompt that started it.
void SaidaNoConsoleDeQuemChamou() {
    const HANDLE saida = GetStdHandle(STD_OUTPUT_HANDLE);
    if (saida != nullptr && saida != INVALID_HANDLE_VALUE)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        (void)std::freopen("CONOUT$", "w", stdout);
        (void)std::freopen("CONOUT$", "w", stderr);
    }
}
#endif

int LinhaDeComando() {
#ifdef _WIN32
    SaidaNoConsoleDeQuemChamou();
#endif
    std::string linha;
    {
        SemEco semEco;
        if (!std::getline(std::cin, linha)) {
            std::cerr << "ftpzev-senha: no password on standard input\n";
            return 1;
        }
    }
    if (!linha.empty() && linha.back() == '\r') {
        linha.pop_back();
    }
    try {
        std::cout << zev::LinhaSenhaInterna(linha) << '\n';
    } catch (const zev::SenhaInternaVazia&) {
        std::cerr << "ftpzev-senha: the password is blank\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "ftpzev-senha: " << e.what() << '\n';
        return 1;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else: OpenSSL never reads a configuration file here.
    zev::IniciaOpenSsl();
#ifdef ZEV_SENHA_JANELA
    if (!SenhaNaEntrada()) {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("ZEV SISTEMAS - FTP"));
        QApplication::setOrganizationName(QStringLiteral("ZEV SISTEMAS"));
        zev::CarregaTraducoes(app);
        zev::TFrmGeraSenha janela;
        janela.show();
        return app.exec();
    }
#else
    (void)argc;
    (void)argv;
    (void)SenhaNaEntrada;
#endif
    return LinhaDeComando();
}
