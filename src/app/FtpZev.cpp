// The program's entry: application title, settings, the main window (whose
// creation runs the start-up) and the message loop. No command-line argument
// or environment variable is read by the program itself.

#include "Configuracao.h"
#include "OpenSslLocal.h"
#include "Plataforma.h"
#include "Unitfunc.h"
#include "UntPrincipal.h"

#include <QApplication>

#include <exception>
#include <memory>

namespace zev {

namespace {

// A failure that no handler catches ends up in the application's default error
// box with the error's own text, and the program goes on.
class AplicacaoZev : public QApplication {
public:
    AplicacaoZev(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receptor, QEvent* e) override {
        try {
            return QApplication::notify(receptor, e);
        } catch (const std::exception& erro) {
            ErroPadrao(QString::fromUtf8(erro.what()));
        } catch (...) {
            ErroPadrao(QStringLiteral("Erro desconhecido."));
        }
        return false;
    }
};

} // namespace

int FtpZev(int& argc, char** argv) {
    AplicacaoZev app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEV SISTEMAS - FTP"));
    QApplication::setOrganizationName(QStringLiteral("ZEV SISTEMAS"));
    CarregaTraducoes(app);

    Configuracao config;
    try {
        config = Configuracao::CarregaPadrao();
    } catch (const ErroConfiguracao& erro) {
        MsgErro(QString::fromUtf8(erro.what()));
        return 1;
    }

    std::unique_ptr<Plataforma> plataforma =
        CriaPlataformaDoSistema(config.raizUnidade.toStdString());
    AmbientePrincipal ambiente;
    ambiente.plataforma = plataforma.get();
    ambiente.config = &config;

    std::unique_ptr<TFrmPrincipal> janela;
    try {
        janela = std::make_unique<TFrmPrincipal>(ambiente);
    } catch (const std::exception& erro) {
        // The start-up runs outside the message loop: report here what it let go.
        ErroPadrao(QString::fromUtf8(erro.what()));
        return 1;
    }
    if (janela->Encerrado())
        return 0;
    janela->show();
    return app.exec();
}

} // namespace zev

int main(int argc, char** argv) {
    // Before anything else: OpenSSL never reads a configuration file here.
    zev::IniciaOpenSsl();
    return zev::FtpZev(argc, argv);
}
