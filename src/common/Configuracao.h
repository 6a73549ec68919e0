#pragma once
// The program's settings: one INI file beside the executable, else in the user's
// configuration folder. No secret is built into the program.

#include "FtpTypes.h"

#include <QString>

#include <array>
#include <stdexcept>

namespace zev {

struct PerfilServidor {
    QString host;
    quint16 porta = 21;
    QString usuario;
    ftp::TlsMode tls = ftp::TlsMode::Off;
};

// A missing file or key: names both, never a value.
class ErroConfiguracao : public std::runtime_error {
public:
    ErroConfiguracao(const QString& arquivo, const QString& chave);
    QString arquivo;
    QString chave;
};

struct Configuracao {
    QString prefixoMaquina; // three upper-case characters
    QString senhaFtp;       // the FTP password of every profile
    QString senhaInterna;   // "pbkdf2-sha256$ITER$SALT$HASH" of the firm's login password
    QString prefixoSenha;   // three upper-case characters
    std::array<PerfilServidor, 3> perfis;
    QString raizUnidade;          // POSIX only: the folder that plays the drive root
    int tempoOciosoSegundos = 60; // FTP idle timeout
    QString arquivo;              // where it was read from

    // Throws ErroConfiguracao.
    static Configuracao Carrega(const QString& caminhoIni);
    // Beside the executable when a file is there, else the user's configuration folder.
    static QString CaminhoPadrao();
};

} // namespace zev
