// The start-up of the main window: the installation's identity, the company
// code, the login and the chosen server profile; and the first activation,
// which connects once.

#include "UntPrincipal.h"

#include "EmpresaArquivo.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "Plataforma.h"
#include "RegrasAcesso.h"
#include "SessaoFtp.h"
#include "TextoQt.h"
#include "Unitfunc.h"
#include "UntChecaSenha.h"
#include "UntLogin.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPalette>

#include <memory>
#include <optional>

namespace zev {

namespace {

const QString kEmpresaFirma = QStringLiteral("ZEVDADOS");
const QString kEmpresaTerceiroPerfil = QStringLiteral("ZEVDADO");
const QString kMaquinaIndefinida = QStringLiteral("INDEFINIDO");
const QString kPrefixoRaiz = QStringLiteral("FTP:\\\\");

struct AparenciaPerfil {
    const char* legenda;
    QColor cor;
};
const AparenciaPerfil kPerfis[3] = {
    {"SERVIDOR ZEV", QColor(0, 0, 255)},
    {"SERVIDOR WEB", QColor(0, 128, 0)},
    {"SERVIDOR JXT", QColor(255, 0, 0)},
};

// The computer's name up to its first NUL, upper-cased and trimmed.
QString NomeDaMaquina(const Plataforma& plataforma) {
    const auto nome = plataforma.NomeComputador();
    if (!nome)
        return kMaquinaIndefinida;
    const std::string ateNul = nome->substr(0, nome->find('\0'));
    return QString::fromStdString(CodigoEmpresa(ateNul));
}

} // namespace

void TFrmPrincipal::FormCreate() {
    // 1. Reset.
    FEmpresa.clear();
    FRaizEmpresa.clear();
    FUnidade.clear();
    FModoInterno = false;
    FLoginOk = false;
    FAtivado = false;

    const Plataforma* plataforma = ambiente_.plataforma;
    const Configuracao* config = ambiente_.config;
    if (!plataforma || !config) {
        Termina();
        return;
    }

    // 2. Computer name, 3. drive root.
    FMaquina = NomeDaMaquina(*plataforma);
    FUnidade = QString::fromStdString(plataforma->RaizUnidade());

    // 4. One of the firm's own machines: the firm's own company, full rights.
    if (FMaquina.size() >= 3 && FMaquina.left(3) == config->prefixoMaquina) {
        FModoInterno = true;
        FEmpresa = kEmpresaFirma;
    }

    // 5. Company code: from the company file, or asked once and remembered.
    if (EmBranco(FEmpresa)) {
        const EmpresaArquivo arquivo(FUnidade.toStdString());
        // A file without a code (empty, blank lines only, unreadable) or with a
        // code that is not exactly one folder name counts as no file: the
        // dialog asks again. An empty code would send the customer to the top
        // of the server, with the prefix alone as its password.
        std::optional<std::string> lido;
        if (arquivo.Existe()) {
            lido = arquivo.Le().value_or(std::string());
            if (!CodigoEhUmaPasta(*lido))
                lido.reset();
        }
        if (lido) {
            FEmpresa = QString::fromStdString(*lido);
            FRaizEmpresa = kPrefixoRaiz + FEmpresa;
        } else {
            {
                auto dialogo = std::make_unique<TFrmChecaSenha>(this);
                FrmChecaSenha = dialogo.get();
                dialogo->exec();
                FEmpresa = dialogo->Empresa();
            }
            if (EmBranco(FEmpresa)) {
                Termina();
                return;
            }
            FRaizEmpresa = kPrefixoRaiz + FEmpresa;
            if (!arquivo.PastaExiste() && !arquivo.CriaPasta()) {
                MsgErro(QStringLiteral("NÃO FOI POSSÍVEL CRIAR O DIRETÓRIO\r") +
                        QString::fromStdString(arquivo.Pasta()));
                Termina();
                return;
            }
            // A file that cannot be written only means the next start asks again.
            arquivo.Grava(FEmpresa.toStdString());
        }
    }

    // 6. Login.
    {
        const SenhasLogin senhas{config->senhaInterna.toStdString(),
                                 config->prefixoSenha.toStdString()};
        auto dialogo = std::make_unique<TFrmLogin>(FEmpresa, senhas, this);
        FrmLogin = dialogo.get();
        dialogo->exec();
        const ResultadoLogin& login = dialogo->Resultado();
        FLoginOk = login.ok;
        if (login.ok) {
            FServidor = login.servidor;
            FEmpresa = login.empresa;
            FModoInterno = login.modoInterno;
        }
    }
    if (!FLoginOk) {
        Termina();
        return;
    }

    // 7. Server label, and the third profile's own folder.
    const int perfil = qBound(0, FServidor, 2);
    LblServidor->setText(QString::fromUtf8(kPerfis[perfil].legenda));
    QPalette paleta = LblServidor->palette();
    paleta.setColor(QPalette::WindowText, kPerfis[perfil].cor);
    LblServidor->setPalette(paleta);
    if (perfil == 2) {
        FEmpresa = kEmpresaTerceiroPerfil;
        FModoInterno = true;
    }

    // 8. Local pane.
    IniciaPainelLocal();

    // 9. FTP client: the chosen profile, with its own password or the general one.
    const PerfilServidor& servidor = config->perfis[perfil];
    FEmpresaNaPastaInicial = servidor.empresaNaPastaInicial;
    ftp::ClientSettings& ajustes = sessao->Ajustes();
    ajustes.host = servidor.host.toStdString();
    ajustes.port = servidor.porta;
    ajustes.user = servidor.usuario.toStdString();
    ajustes.password = config->SenhaFtpDoPerfil(perfil).toStdString();
    ajustes.tls = servidor.tls;
    ajustes.idleTimeoutSeconds = config->tempoOciosoSegundos;
    ajustes.hashCheck = config->confereHash;
}

void TFrmPrincipal::FormActivate() {
    if (FAtivado || FEncerrado)
        return;
    FAtivado = true;
    // Painted before the connection starts.
    ProcessaMensagens();
    BtnConectarClick();
}

void TFrmPrincipal::Termina() {
    FEncerrado = true;
    // Once the window is on screen, ending the run means closing it; during the
    // start-up the entry simply never shows it.
    if (isVisible())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

} // namespace zev
