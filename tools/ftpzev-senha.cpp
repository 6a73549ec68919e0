// ftpzev-senha: turns the firm's login password into the settings line that
// stores only its salted hash. Reads one line on standard input and prints
// "SenhaInterna=<hash line>" for the INI file.

#include "Funcoes.h"
#include "RegrasAcesso.h"
#include "SenhaHash.h"

#include <iostream>
#include <string>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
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

} // namespace

int main() {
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
    // The login field upper-cases what is typed and the login trims it, so the
    // hash is taken of the same form.
    const std::string senha = zev::Apara(zev::MaiusculasSistema(linha));
    if (zev::Vazio(senha)) {
        std::cerr << "ftpzev-senha: the password is blank\n";
        return 1;
    }
    try {
        std::cout << "SenhaInterna=" << zev::SenhaHash::Gera(senha) << '\n';
    } catch (const std::exception& e) {
        std::cerr << "ftpzev-senha: " << e.what() << '\n';
        return 1;
    }
    return std::cout ? 0 : 1;
}
