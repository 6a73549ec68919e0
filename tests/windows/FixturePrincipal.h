#pragma once
// A main window connected to a real pyftpdlib server on 127.0.0.1, as a user
// gets it after the start-up: a fake platform whose drive root is a temporary
// folder holding the company file, settings built in memory, the login answered
// by a schedule, the window shown and activated (its first activation connects).

#include "Configuracao.h"
#include "FakePlataforma.h"
#include "PyFtpServer.h"
#include "TempDir.h"
#include "TestLink.h"
#include "UntPrincipal.h"
#include "Vsftpd.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

class QListWidget;

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zev::test {

struct OpcoesPrincipal {
    // Full-rights mode: the firm's own company entry with the internal password
    // (the connection then stays in the server root on profile 0).
    bool modoInterno = false;
    // Faults of the server from the start (deny, dieOn, noMlsd...). The user
    // and password are set by the fixture.
    test::PyFtpOptions servidor;
    // The server root gets no folder for the company: the CWD into it is refused.
    bool semPastaEmpresa = false;
    // Show and activate the window, and wait until the first connection ended.
    bool ativar = true;
    // The company code in the company file and on the server.
    std::string empresa = "ACME";
    // vsftpd instead of pyftpdlib (the test must skip first when
    // test::Vsftpd::Unavailable says so).
    bool vsftpd = false;
    // Every profile logs in with the account of this company, whose home is
    // that company's folder (vsftpd: chrooted there), instead of the account
    // all companies share.
    std::string contaDaEmpresa;
    // PastaEmpresa=/ on every profile.
    bool empresaNaPastaInicial = false;
    // The server sits behind a test link (delay, narrow pipe, cuts): every
    // profile names the link instead of the server.
    std::optional<test::TestLinkOptions> linha;
    // ConfereHash of the settings.
    HashPolicy confereHash = HashPolicy::WhenOffered;
    // vsftpd's max_per_ip: sessions it takes from this address at once (0: no limit).
    int vsftpdMaximoPorIp = 0;
    // ConexoesSimultaneas of the settings: one session, unless a test asks for more.
    int conexoesSimultaneas = 1;
};

class FixturePrincipal {
public:
    static constexpr const char* kSenhaFtp = "segredo-ftp";
    static constexpr const char* kPrefixoSenha = "ABC";
    static constexpr const char* kSenhaInterna = "INTERNA";
    static constexpr const char* kUsuarioFtp = "zev";

    explicit FixturePrincipal(OpcoesPrincipal opcoes = {});
    ~FixturePrincipal();
    FixturePrincipal(const FixturePrincipal&) = delete;
    FixturePrincipal& operator=(const FixturePrincipal&) = delete;

    TFrmPrincipal& Janela() { return *janela_; }
    TFrmPrincipal* operator->() { return janela_.get(); }
    bool JanelaExiste() const { return janela_ != nullptr; }
    test::PyFtpServer& Servidor() { return *servidor_; }
    // The link in front of the server (OpcoesPrincipal::linha).
    test::TestLink& Linha() { return *linha_; }
    // What the server logged so far, whichever it is.
    std::string LogServidor() const;
    test::FakePlataforma& Plataforma() { return plataforma_; }
    Configuracao& Config() { return config_; }

    // The folder the server serves, and the company folder inside it.
    std::filesystem::path RaizFtp() const { return raizFtp_.path(); }
    std::filesystem::path PastaEmpresa() const { return raizFtp_.path() / opcoes_.empresa; }
    // The drive root of the fake platform (no final separator) and the company file.
    std::filesystem::path RaizUnidade() const { return plataforma_.Raiz(); }
    std::filesystem::path ArquivoEmpresa() const;

    // Shows and activates the window; its first activation connects.
    void Ativa();
    // Processes events until `condicao` holds or `limiteMs` passed.
    static bool EsperaAte(const std::function<bool()>& condicao, int limiteMs = 20000);
    // Waits until no FTP call runs and the overlay is down.
    bool EsperaOcioso(int limiteMs = 20000);
    // Presses a command button as the mouse does.
    void Clica(const char* nomeBotao);

    // Connected look and a directory label.
    bool Conectado() const;
    // Reconnects with CONECTAR when a test before left the window disconnected.
    bool GaranteConectado();
    static QStringList Itens(const QListWidget* lista);
    QStringList Diretorios() const;  // FtpDiretorio
    QStringList ArquivosFtp() const; // FtpArquivos
    QString Rotulo() const;          // LblFtp

    // Closes the window and destroys it (the window's close runs first).
    void Fecha();
    // The program closed and started again: a new main window on the same
    // platform (its user data folder too), settings and server, logged in and
    // activated as the first one was.
    void Reabre();

private:
    OpcoesPrincipal opcoes_;
    test::TempDir raizFtp_{"zev-principal-ftp"};
    test::FakePlataforma plataforma_;
    std::unique_ptr<test::TestLink> linha_;
    std::unique_ptr<test::PyFtpServer> servidor_;
    std::unique_ptr<test::Vsftpd> vsftpd_;
    Configuracao config_;
    std::unique_ptr<TFrmPrincipal> janela_;

    void Abre();
};

// Writes a file, making its folders first.
void EscreveArquivo(const std::filesystem::path& p, const std::string& texto);

} // namespace zev::test
