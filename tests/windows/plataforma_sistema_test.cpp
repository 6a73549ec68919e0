// The main window on Windows with the real platform layer: what the start-up
// reads from the system (computer name, the program's drive, the desktop
// folder) and the drive list, against what the Wine prefix reports.
// scripts/test-windows runs this from drive X: and names the expected values;
// elsewhere it skips.

#ifdef _WIN32

#include "AjudaDialogo.h"
#include "Caixas.h"
#include "Configuracao.h"
#include "ListaDiretorios.h"
#include "Plataforma.h"
#include "SenhaHash.h"
#include "UntPrincipal.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace zev::test {
namespace {

QString Ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? QString::fromLocal8Bit(v) : QString();
}

TEST(PlataformaDoSistema, JanelaMostraOQueOWindowsInforma) {
    const QString raiz = Ambiente("ZEV_TEST_EXPECTED_ROOT");
    const QString maquina = Ambiente("ZEV_TEST_COMPUTER_NAME");
    const QString desktop = Ambiente("ZEV_TEST_DESKTOP");
    if (raiz.isEmpty() || maquina.isEmpty() || desktop.isEmpty())
        GTEST_SKIP() << "scripts/test-windows names the drive, the computer and the desktop";

    Caixas::Limpa();
    Configuracao config;
    config.prefixoMaquina = QStringLiteral("QQQ");
    config.senhaInterna = QString::fromStdString(SenhaHash::Gera("INTERNA", 1000));
    config.prefixoSenha = QStringLiteral("ABC");
    for (auto& perfil : config.perfis) {
        perfil.host = QStringLiteral("127.0.0.1");
        perfil.porta = 1;
        perfil.usuario = QStringLiteral("clientes");
    }
    config.arquivo = QStringLiteral("(teste)");
    std::unique_ptr<Plataforma> plataforma = CriaPlataformaDoSistema("");
    AmbientePrincipal ambiente;
    ambiente.plataforma = plataforma.get();
    ambiente.config = &config;

    // First run on this drive: the company's name is asked and written there.
    auto empresa = AgendaEmpresa(QStringLiteral("ACME"));
    auto login = AgendaLogin(0, 1, QStringLiteral("ABCACME"));
    auto janela = std::make_unique<TFrmPrincipal>(ambiente);
    ASSERT_TRUE(empresa->executada);
    ASSERT_TRUE(login->executada);
    ASSERT_FALSE(janela->Encerrado());

    EXPECT_EQ(janela->FMaquina.toUpper(), maquina.toUpper());
    EXPECT_EQ(janela->FUnidade.toUpper(), raiz.toUpper());
    EXPECT_TRUE(QFile::exists(raiz + QStringLiteral("ZEVDADOS\\FTP.ZEV")));

    QStringList letras;
    for (int i = 0; i < janela->ComboLetra->count(); ++i)
        letras << janela->ComboLetra->itemText(i);
    EXPECT_EQ(letras, (QStringList{"DESKTOP", "C:\\", "D:\\", "E:\\", "F:\\", "G:\\", "H:\\",
                                   "I:\\", "J:\\"}));

    janela->ComboLetra->setCurrentIndex(0);
    EXPECT_EQ(QDir::cleanPath(janela->Diretorios->Diretorio()).toUpper(),
              QDir::cleanPath(QDir::fromNativeSeparators(desktop)).toUpper());
    janela.reset();
}

} // namespace
} // namespace zev::test

#endif
