#include "FixturePrincipal.h"

#include "AjudaDialogo.h"
#include "BotaoComando.h"
#include "EmpresaArquivo.h"
#include "SenhaHash.h"
#include "SessaoFtp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <fstream>

#include <gtest/gtest.h>

namespace zev::test {

FixturePrincipal::FixturePrincipal(OpcoesPrincipal opcoes) : opcoes_(std::move(opcoes)) {
    // The server tree: the company's folder with files and a subfolder, another
    // company beside it, and a file in the root.
    if (!opcoes_.semPastaEmpresa) {
        raizFtp_.WriteFile(opcoes_.empresa + "/LEIAME.TXT", "leia-me\n");
        raizFtp_.WriteFile(opcoes_.empresa + "/NOTAS.CSV", "1;2;3\n");
        raizFtp_.WriteFile(opcoes_.empresa + "/DOCS/MANUAL.PDF", "%PDF-1.4\n");
    }
    raizFtp_.WriteFile("OUTRA/SEGREDO.TXT", "de outra empresa\n");
    raizFtp_.WriteFile("RAIZ.TXT", "na raiz\n");

    std::string usuario = kUsuarioFtp;
    std::string senhaFtp = kSenhaFtp;
    std::uint16_t porta = 0;
    if (opcoes_.linha)
        linha_ = std::make_unique<test::TestLink>(*opcoes_.linha);
    if (opcoes_.vsftpd) {
        // Each session runs as its account: the tree becomes the shared
        // account's, each company's folder its own account's.
        std::filesystem::permissions(raizFtp_.path(), std::filesystem::perms(0755));
        test::Vsftpd::GiveToAccount(raizFtp_.path());
        test::VsftpdOptions vo;
        usuario = test::Vsftpd::User();
        if (!opcoes_.contaDaEmpresa.empty()) {
            for (const std::string& empresa : {opcoes_.empresa, std::string("OUTRA")}) {
                if (std::filesystem::exists(raizFtp_.path() / empresa))
                    test::Vsftpd::GiveToAccount(raizFtp_.path() / empresa,
                                                test::Vsftpd::CompanyUser(empresa));
            }
            usuario = test::Vsftpd::CompanyUser(opcoes_.contaDaEmpresa);
            vo.ownRoots[usuario] = raizFtp_.path() / opcoes_.contaDaEmpresa;
        }
        senhaFtp = test::Vsftpd::PasswordOf(usuario);
        vo.maxPerIp = opcoes_.vsftpdMaximoPorIp;
        if (linha_)
            vo = linha_->Behind(vo);
        vsftpd_ = std::make_unique<test::Vsftpd>(raizFtp_.path(), vo);
        porta = vsftpd_->port();
    } else {
        test::PyFtpOptions o = opcoes_.servidor;
        o.users = {{usuario, senhaFtp, opcoes_.contaDaEmpresa}};
        if (linha_)
            o = linha_->Behind(o);
        servidor_ = std::make_unique<test::PyFtpServer>(raizFtp_.path(), o);
        porta = servidor_->port();
    }
    if (linha_) {
        linha_->ForwardTo(porta);
        porta = linha_->port();
    }

    // The installation: the company file on the program's drive.
    EmpresaArquivo(plataforma_.RaizUnidade()).CriaPasta();
    EmpresaArquivo(plataforma_.RaizUnidade()).Grava(opcoes_.empresa);

    config_.prefixoMaquina = QStringLiteral("ZEV");
    config_.senhaFtp = QString::fromStdString(senhaFtp);
    // Few iterations: the hash only has to match, not to resist an attack here.
    config_.senhaInterna = QString::fromStdString(SenhaHash::Gera(kSenhaInterna, 1000));
    config_.prefixoSenha = QString::fromLatin1(kPrefixoSenha);
    for (PerfilServidor& p : config_.perfis) {
        p.host = QString::fromLatin1(test::PyFtpServer::host());
        p.porta = porta;
        p.usuario = QString::fromStdString(usuario);
        p.empresaNaPastaInicial = opcoes_.empresaNaPastaInicial;
    }
    config_.raizUnidade = QString::fromStdString(plataforma_.RaizUnidade());
    // A fault test must not wait a minute for a dead server.
    config_.tempoOciosoSegundos = 10;
    config_.confereHash = opcoes_.confereHash;
    config_.conexoesSimultaneas = opcoes_.conexoesSimultaneas;
    // A lost connection is tried again at once, not after seconds.
    config_.esperaReconexaoPorcento = 1;
    config_.arquivo = QStringLiteral("(memória)");

    Abre();
}

void FixturePrincipal::Abre() {
    // The login: company entry 0 is the firm's own, entry 1 the installation's.
    const QString senha = opcoes_.modoInterno ? QString::fromLatin1(kSenhaInterna)
                                              : QString::fromLatin1(kPrefixoSenha) +
                                                    QString::fromStdString(opcoes_.empresa);
    auto agenda = AgendaLogin(0, opcoes_.modoInterno ? 0 : 1, senha);

    AmbientePrincipal ambiente;
    ambiente.plataforma = &plataforma_;
    ambiente.config = &config_;
    janela_ = std::make_unique<TFrmPrincipal>(ambiente);
    EXPECT_TRUE(agenda->executada) << "the login dialog did not appear";
    EXPECT_FALSE(janela_->Encerrado()) << "the start-up ended the run";
    if (opcoes_.ativar)
        Ativa();
}

FixturePrincipal::~FixturePrincipal() {
    if (janela_)
        Fecha();
}

std::string FixturePrincipal::LogServidor() const {
    return vsftpd_ ? vsftpd_->Log() : servidor_->Log();
}

std::filesystem::path FixturePrincipal::ArquivoEmpresa() const {
    return std::filesystem::path(EmpresaArquivo(plataforma_.RaizUnidade()).CaminhoEscrita());
}

void FixturePrincipal::Ativa() {
    janela_->show();
    QApplication::setActiveWindow(janela_.get());
    janela_->activateWindow();
    // The run may end during the first activation (company folder missing), so
    // the window need not stay active: what counts is that it was activated.
    // (Waiting for it to be active would wait out its whole time limit then.)
    EXPECT_TRUE(EsperaAte([this] { return janela_->FAtivado; }));
    EXPECT_TRUE(EsperaOcioso());
}

bool FixturePrincipal::EsperaAte(const std::function<bool()>& condicao, int limiteMs) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > limiteMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

bool FixturePrincipal::EsperaOcioso(int limiteMs) {
    return EsperaAte(
        [this] {
            return !janela_ || (!janela_->sessao->Ocupada() && !janela_->PnlAguarde->isVisible());
        },
        limiteMs);
}

void FixturePrincipal::Clica(const char* nomeBotao) {
    auto* b = janela_->findChild<BotaoComando*>(QString::fromLatin1(nomeBotao));
    ASSERT_NE(b, nullptr) << nomeBotao;
    QTest::mouseClick(b, Qt::LeftButton);
}

bool FixturePrincipal::Conectado() const {
    return janela_->BtnConectar->Tag == 1;
}

bool FixturePrincipal::GaranteConectado() {
    if (!Conectado()) {
        Clica("BtnConectar");
        if (!EsperaOcioso())
            return false;
    }
    return Conectado();
}

void EscreveArquivo(const std::filesystem::path& p, const std::string& texto) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texto;
}

QStringList FixturePrincipal::Itens(const QListWidget* lista) {
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << lista->item(i)->text();
    return r;
}

QStringList FixturePrincipal::Diretorios() const {
    return Itens(janela_->FtpDiretorio);
}
QStringList FixturePrincipal::ArquivosFtp() const {
    return Itens(janela_->FtpArquivos);
}
QString FixturePrincipal::Rotulo() const {
    return janela_->LblFtp->text();
}

void FixturePrincipal::Reabre() {
    Fecha();
    Abre();
}

void FixturePrincipal::Fecha() {
    if (!janela_)
        return;
    janela_->close();
    EsperaOcioso(15000);
    janela_.reset();
    QCoreApplication::processEvents();
}

} // namespace zev::test
