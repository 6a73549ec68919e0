#pragma once
// The program's settings: one INI file beside the executable, else in the user's
// configuration folder. No secret is built into the program.

#include "HashPolicy.h"
#include "TlsMode.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <stdexcept>

namespace zev {

struct PerfilServidor {
    QString host;
    quint16 porta = 21;
    QString usuario;
    TlsMode tls = TlsMode::Off;
    // The account's own FTP password; none: the general one.
    std::optional<QString> senhaFtp;
    // PastaEmpresa=/: the account's home folder is the company folder, kept
    // there by the server. No change of directory after the login; the company
    // root is the folder the server put the session in.
    bool empresaNaPastaInicial = false;
};

// What is wrong with the settings: names the file and the key (with its line
// where the key itself is at fault), never a value.
class ErroConfiguracao : public std::runtime_error {
public:
    enum class Falha {
        AusenteOuInvalida, // a required key is missing, or a value is wrong
        ChaveDesconhecida, // a key the program does not know
        ChaveForaDaSecao,  // a known key in another section
        ChaveRepetida,     // the same key twice in its section
        ArquivoIlegivel,   // the file is there but cannot be read
    };
    // A missing file (empty `chave`) or a missing or wrong key.
    ErroConfiguracao(const QString& arquivo, const QString& chave);
    ErroConfiguracao(Falha falha, const QString& arquivo, const QString& chave = {}, int linha = 0);
    // No settings file in any of these places: names them all.
    explicit ErroConfiguracao(const QStringList& lugares);
    Falha falha = Falha::AusenteOuInvalida;
    QString arquivo;
    QString chave;
    int linha = 0; // 0: the message names no line
};

struct Configuracao {
    QString prefixoMaquina; // three upper-case characters
    QString senhaFtp;       // the FTP password of the profiles without their own
    QString senhaInterna;   // "pbkdf2-sha256$ITER$SALT$HASH" of the firm's login password
    QString prefixoSenha;   // three upper-case characters
    std::array<PerfilServidor, 3> perfis;
    QString raizUnidade;          // POSIX only: the folder that plays the drive root
    int tempoOciosoSegundos = 60; // FTP idle timeout
    // ConfereHash: auto (compare with the server's hash where it offers one),
    // off, required (a server without a hash fails the transfer).
    HashPolicy confereHash = HashPolicy::WhenOffered;
    // The waits before each attempt to connect again after a lost connection,
    // in percent of 2, 4, 8, 15 and 30 seconds (the tests shorten them).
    int esperaReconexaoPorcento = 100;
    // Sessions an upload of several files uses at once (the main window's and
    // extra ones logged in with the same account).
    int conexoesSimultaneas = 3;
    QString arquivo; // where it was read from

    // The FTP password of profile `perfil`: its own, else the general one.
    QString SenhaFtpDoPerfil(int perfil) const;

    // Throws ErroConfiguracao.
    static Configuracao Carrega(const QString& caminhoIni);
    // Where the settings file is looked for, in this order: beside the
    // executable, then in the user's configuration folder.
    static QStringList LugaresPadrao();
    // From the first of those places that holds the file; when none does, the
    // error names every place, since the user may have put it in either.
    static Configuracao CarregaPadrao();
};

} // namespace zev
