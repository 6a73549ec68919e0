// The local pane of the main window: the start folder, the drive selector with
// its desktop entry and its way back after a drive that cannot be opened, the
// directory list feeding the file list. The drive root is the fake platform's
// temporary folder; the user's own folders are never touched.

#include "Caixas.h"
#include "FixturePrincipal.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zev::test {
namespace {

namespace fs = std::filesystem;

const QString kUnidadeInvalida = QStringLiteral("Unidade inválida.");

QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

void Escreve(const fs::path& p, const std::string& texto = "x") {
    EscreveArquivo(p, texto);
}

// The folder both lists show; they must agree.
QString PastaMostrada(TFrmPrincipal& j) {
    EXPECT_EQ(j.Diretorios->Diretorio(), j.Arquivos->Pasta());
    return j.Arquivos->Pasta();
}

void EsperaSoUnidadeInvalida() {
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    const CaixaMostrada& c = Caixas::Mostradas().front();
    EXPECT_EQ(c.titulo, "ZEV SISTEMAS");
    EXPECT_EQ(c.texto, kUnidadeInvalida);
    EXPECT_EQ(c.icone, IconeCaixa::Erro);
    EXPECT_EQ(c.botoes, BotoesCaixa::Ok);
}

// Puts a folder in place or moves it aside (under the name plus ".X").
void PoeOuTira(const fs::path& pasta, bool presente) {
    fs::path fora = pasta;
    fora += ".X";
    if (presente && !fs::exists(pasta))
        fs::rename(fora, pasta);
    else if (!presente && fs::exists(pasta))
        fs::rename(pasta, fora);
}

#ifdef _WIN32
// The fixture's drive root is a temporary folder, not a drive letter: as for a
// program on a drive after J:, the selector shows "C:\" while the lists show
// that folder. The staff folder is "E:\FTP". scripts/test-windows maps D: and
// E: to fresh folders and leaves F: to J: unmapped.
const QString kEntradaC = QStringLiteral("C:\\");
const fs::path kPastaEquipe = "E:\\FTP";
const QStringList kEntradasWindows{"DESKTOP", "C:\\", "D:\\", "E:\\", "F:\\",
                                   "G:\\",    "H:\\", "I:\\", "J:\\"};
bool UnidadeExiste(const QString& raiz) {
    return QFileInfo(raiz).isDir();
}
#endif

// The selector's entry for the fixture's drive root.
QString EntradaDaRaiz(const fs::path& raiz) {
#ifdef _WIN32
    (void)raiz;
    return kEntradaC;
#else
    return Q(raiz) + '/';
#endif
}

// The start folder as the window's creation sets it, for a customer and for the
// firm's staff, and the same rule run again over other folder layouts.
TEST(LocalInicio, StartFolderOfACustomer) {
    FixturePrincipal f;
    const fs::path raiz = f.RaizUnidade();
    const QString raizTexto = EntradaDaRaiz(raiz);
    // The company file's folder exists on every installation that got this far.
    EXPECT_EQ(PastaMostrada(f.Janela()), Q(raiz / "ZEVDADOS"));
    EXPECT_TRUE(f.Itens(f->Arquivos).contains("FTP.ZEV"));
    EXPECT_EQ(f->ComboLetra->currentIndex(), 1);
    EXPECT_EQ(f->ComboLetra->currentText(), raizTexto);
    EXPECT_EQ(f->ComboLetra->property("Tag").toInt(), 0); // guard lowered
    EXPECT_TRUE(Caixas::Mostradas().empty());             // the program's own change is silent

    // The rule again over other layouts: a staff folder "FTP" only counts in
    // full-rights mode, and the company file's folder only outside it. The
    // staff folder is on the program's own drive here, "E:\FTP" on Windows,
    // where the selector then shows "E:\".
#ifdef _WIN32
    const fs::path equipe = kPastaEquipe;
    const QString entradaEquipe = QStringLiteral("E:\\");
    if (!UnidadeExiste(entradaEquipe))
        GTEST_SKIP() << "no drive E: (scripts/test-windows maps it)";
#else
    const fs::path equipe = raiz / "FTP";
    const QString entradaEquipe = raizTexto;
#endif
    struct Caso {
        bool modoInterno;
        bool zevdados;
        bool ftp;
        fs::path esperada;
        QString entrada;
    };
    const Caso casos[] = {
        {false, false, false, raiz, raizTexto},
        {false, false, true, raiz, raizTexto},
        {false, true, true, raiz / "ZEVDADOS", raizTexto},
        {true, true, false, raiz, raizTexto},
        {true, true, true, equipe, entradaEquipe},
        {true, false, true, equipe, entradaEquipe},
    };
    Escreve(equipe / "EQUIPE.TXT");
    Escreve(raiz / "RAIZ.TXT");
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "interno " << c.modoInterno << " zevdados " << c.zevdados
                                        << " ftp " << c.ftp);
        PoeOuTira(raiz / "ZEVDADOS", c.zevdados);
        PoeOuTira(equipe, c.ftp);
        f->FModoInterno = c.modoInterno;
        // Start from somewhere else, and watch for boxes.
        f->Diretorios->setDiretorio(QDir::rootPath());
        Caixas::Limpa();
        f->IniciaPainelLocal();
        EXPECT_EQ(PastaMostrada(f.Janela()), Q(c.esperada));
        EXPECT_EQ(f->ComboLetra->currentText(), c.entrada);
        EXPECT_EQ(f->ComboLetra->property("Tag").toInt(), 0);
        EXPECT_TRUE(Caixas::Mostradas().empty());
    }
    f->FModoInterno = false;
    fs::remove_all(equipe);
    fs::remove_all(fs::path(equipe) += ".X");
}

TEST(LocalInicio, StartFolderInFullRightsModeIsTheDriveRoot) {
    OpcoesPrincipal o;
    o.modoInterno = true;
    FixturePrincipal f(o);
    // The company file's folder is there, but the staff start on the drive root.
    ASSERT_TRUE(fs::is_directory(f.RaizUnidade() / "ZEVDADOS"));
    EXPECT_EQ(PastaMostrada(f.Janela()), Q(f.RaizUnidade()));
    EXPECT_EQ(f->ComboLetra->currentText(), EntradaDaRaiz(f.RaizUnidade()));
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

// One window for the rest: none of it needs the server.
class Local : public ::testing::Test {
protected:
    static void SetUpTestSuite() { f_ = std::make_unique<FixturePrincipal>(); }
    static void TearDownTestSuite() { f_.reset(); }

    void SetUp() override {
        ASSERT_NE(f_, nullptr);
        ASSERT_TRUE(f_->JanelaExiste());
        J().FModoInterno = false;
        // The selector must not keep the focus from the test before: its
        // arrival is what remembers the entry to go back to.
        J().Diretorios->setFocus(Qt::OtherFocusReason);
        J().IniciaPainelLocal(); // back to the start folder and the full entry list
        ASSERT_EQ(J().ComboLetra->currentIndex(), 1);
        Caixas::Limpa();
    }

    TFrmPrincipal& J() { return f_->Janela(); }
    fs::path Raiz() { return f_->RaizUnidade(); }
    QString RaizTexto() { return EntradaDaRaiz(Raiz()); }
    // What the drive's entry opens: the drive root (on Windows "C:\").
    QString PastaDaEntrada() {
#ifdef _WIN32
        return kEntradaC;
#else
        return Q(Raiz());
#endif
    }

    // The selector gets the focus as a click gives it.
    void FocaSeletor() {
        J().ComboLetra->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(J().ComboLetra->hasFocus());
    }
    void Tecla(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(J().ComboLetra, k, m);
        QCoreApplication::processEvents();
    }
    // An entry for a volume that is gone by the time it is chosen.
    int EntradaSumida() {
        const fs::path sumida = Raiz() / "SUMIDA";
        fs::create_directories(sumida);
        J().GuardaLetra(true);
        J().ComboLetra->addItem(Q(sumida) + '/');
        J().GuardaLetra(false);
        fs::remove(sumida);
        return J().ComboLetra->count() - 1;
    }

    static inline std::unique_ptr<FixturePrincipal> f_;
};

TEST_F(Local, EntriesAreTheDesktopTheDriveRootTheSystemRootAndMountedFolders) {
    const QStringList itens = [&] {
        QStringList r;
        for (int i = 0; i < J().ComboLetra->count(); ++i)
            r << J().ComboLetra->itemText(i);
        return r;
    }();
#ifdef _WIN32
    // Always the same entries; the entry of a root is its exact text, anything
    // else (a lower-case letter, a drive after J:, a folder) gives "C:\".
    EXPECT_EQ(itens, kEntradasWindows);
    for (int i = 1; i < kEntradasWindows.size(); ++i)
        EXPECT_EQ(J().VoltaLetra(kEntradasWindows[i]), i) << kEntradasWindows[i].toStdString();
    for (const QString& outra :
         {QStringLiteral("DESKTOP"), QString(), QStringLiteral("c:\\"), QStringLiteral("D:"),
          QStringLiteral("K:\\"), QStringLiteral("Z:\\"), Q(Raiz())})
        EXPECT_EQ(J().VoltaLetra(outra), 1) << outra.toStdString();
#else
    ASSERT_GE(itens.size(), 3);
    EXPECT_EQ(itens[0], "DESKTOP");
    EXPECT_EQ(itens[1], RaizTexto());
    EXPECT_EQ(itens[2], "/");
    for (int i = 1; i < itens.size(); ++i) {
        const QString& e = itens[i];
        SCOPED_TRACE(e.toStdString());
        EXPECT_TRUE(e.endsWith('/'));
        EXPECT_EQ(itens.count(e), 1);
        // Every entry is a folder that opens: no kernel file systems, no single
        // files mounted over others.
        EXPECT_TRUE(QFileInfo(e).isDir());
        for (const char* sistema : {"/proc", "/sys", "/dev", "/run"})
            EXPECT_FALSE(e.startsWith(QLatin1String(sistema) + '/'));
    }

    // The entry index of a root: exact text only, anything else the first drive.
    EXPECT_EQ(J().VoltaLetra(RaizTexto()), 1);
    EXPECT_EQ(J().VoltaLetra(QStringLiteral("/")), 2);
    for (const QString& outra : {QStringLiteral("DESKTOP"), QString(), Q(Raiz()),
                                 RaizTexto().toUpper(), QStringLiteral("Z:\\")})
        EXPECT_EQ(J().VoltaLetra(outra), 1) << outra.toStdString();
#endif
}

TEST_F(Local, TypedCharactersAreDroppedAndEnterMovesToTheDirectoryList) {
    FocaSeletor();
    const QString antes = PastaMostrada(J());
    // Without the filter a letter would jump to the entry it starts ("D" to
    // DESKTOP, "/" to the system root) and the space would open the list.
    for (const char* texto : {"d", "D", "/", " ", "1", "desktop"}) {
        QTest::keyClicks(J().ComboLetra, QString::fromLatin1(texto));
        QCoreApplication::processEvents();
        EXPECT_EQ(J().ComboLetra->currentIndex(), 1) << texto;
    }
    EXPECT_EQ(PastaMostrada(J()), antes);
    EXPECT_TRUE(Caixas::Mostradas().empty());
    EXPECT_TRUE(J().ComboLetra->hasFocus());

    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter}) {
        FocaSeletor();
        Tecla(k);
        EXPECT_TRUE(J().Diretorios->hasFocus()) << k;
        EXPECT_EQ(J().ComboLetra->currentIndex(), 1);
    }
    EXPECT_EQ(PastaMostrada(J()), antes);
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

// Tab and Shift+Tab are focus navigation, not typed characters.
TEST_F(Local, TabAndShiftTabLeaveTheSelector) {
    for (Qt::KeyboardModifiers m :
         {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier}}) {
        FocaSeletor();
        const bool volta = m.testFlag(Qt::ShiftModifier);
        QTest::keyClick(J().ComboLetra, volta ? Qt::Key_Backtab : Qt::Key_Tab, m);
        QCoreApplication::processEvents();
        EXPECT_FALSE(J().ComboLetra->hasFocus()) << (volta ? "Shift+Tab" : "Tab");
        EXPECT_EQ(J().ComboLetra->currentIndex(), 1);
    }
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

// The wheel over the selector while another control holds the focus changes
// nothing: a refused change could not go back to the entry the user saw.
TEST_F(Local, TheWheelWithoutTheFocusLeavesTheSelector) {
    J().Diretorios->setFocus(Qt::OtherFocusReason);
    const QString antes = PastaMostrada(J());
    for (int passo : {-120, 120}) {
        const QPoint centro = J().ComboLetra->rect().center();
        QWheelEvent roda(centro, J().ComboLetra->mapToGlobal(centro), QPoint(), QPoint(0, passo),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(J().ComboLetra, &roda);
        QCoreApplication::processEvents();
        EXPECT_EQ(J().ComboLetra->currentIndex(), 1) << passo;
    }
    EXPECT_EQ(PastaMostrada(J()), antes);
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

#ifndef _WIN32
// The file list shows regular files (and links to them) only: no pipes,
// sockets or folders. A Windows folder holds none of these (and Wine makes no
// symbolic links), so this is a test of the other systems.
TEST(ListaArquivosLocal, OnlyRegularFilesAreListed) {
    const fs::path pasta = fs::temp_directory_path() / ("zev-lista-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta / "PASTA");
    std::ofstream(pasta / "A.TXT") << "a";
    fs::create_symlink(pasta / "A.TXT", pasta / "LIGA.TXT");
    ASSERT_EQ(::mkfifo((pasta / "FILA").c_str(), 0600), 0);
    const int soquete = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    const std::string caminho = (pasta / "SOQUETE").string();
    ASSERT_LT(caminho.size(), sizeof endereco.sun_path);
    std::copy(caminho.begin(), caminho.end(), endereco.sun_path);
    ASSERT_EQ(::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);

    ListaArquivos lista;
    lista.setPasta(Q(pasta));
    QStringList nomes;
    for (int i = 0; i < lista.count(); ++i)
        nomes << lista.item(i)->text();
    EXPECT_EQ(nomes, (QStringList{"A.TXT", "LIGA.TXT"}));
    ::close(soquete);
    fs::remove_all(pasta);
}
#endif

TEST_F(Local, AChosenEntryOpensAndOneThatCannotBeOpenedGoesBack) {
#ifdef _WIN32
    // D: opens; J: is a drive letter without a medium.
    if (!UnidadeExiste(QStringLiteral("D:\\")) || UnidadeExiste(QStringLiteral("J:\\")))
        GTEST_SKIP() << "needs a drive D: and no drive J: (as scripts/test-windows maps them)";
    const QString pastaBoa = QStringLiteral("D:\\");
    const int sumida = 8;
#else
    const QString pastaBoa = QStringLiteral("/");
    const int sumida = EntradaSumida();
#endif
    FocaSeletor(); // remembers entry 1

    // The arrow keys choose entries: the next drive (the system root here, D:
    // on Windows) opens in both lists.
    Tecla(Qt::Key_Down);
    ASSERT_EQ(J().ComboLetra->currentIndex(), 2);
    EXPECT_EQ(PastaMostrada(J()), pastaBoa);
    EXPECT_TRUE(Caixas::Mostradas().empty());

    // A second change, still in the selector, to an entry that cannot be
    // opened: the error, and back to the entry in use, the one the lists
    // show. Going back is silent.
    Tecla(Qt::Key_End);
    ASSERT_EQ(sumida, J().ComboLetra->count() - 1);
    EsperaSoUnidadeInvalida();
    EXPECT_EQ(J().ComboLetra->currentIndex(), 2);
    EXPECT_EQ(PastaMostrada(J()), pastaBoa);
    EXPECT_EQ(J().ComboLetra->property("Tag").toInt(), 0);

    // Leaving and coming back remembers the new entry: a failure now returns to it.
    J().Diretorios->setFocus(Qt::MouseFocusReason);
    Caixas::Limpa();
    J().ComboLetra->setCurrentIndex(2);
    FocaSeletor();
    J().ComboLetra->setCurrentIndex(sumida);
    EsperaSoUnidadeInvalida();
    EXPECT_EQ(J().ComboLetra->currentIndex(), 2);

    // No entry at all counts as a drive that cannot be opened.
    Caixas::Limpa();
    J().ComboLetra->setCurrentIndex(-1);
    EsperaSoUnidadeInvalida();
    EXPECT_EQ(J().ComboLetra->currentIndex(), 2);
    EXPECT_EQ(PastaMostrada(J()), pastaBoa);

    // The drive entry opens the drive root, not the start folder below it.
    Caixas::Limpa();
    Tecla(Qt::Key_Up);
    EXPECT_EQ(J().ComboLetra->currentIndex(), 1);
    EXPECT_EQ(PastaMostrada(J()), PastaDaEntrada());
    EXPECT_TRUE(Caixas::Mostradas().empty());
}

TEST_F(Local, TheDesktopEntryOpensTheUsersDesktop) {
    const QString desktop = QString::fromStdString(f_->Plataforma().CriaDesktop());
    Escreve(fs::path(desktop.toStdString()) / "ATALHO.LNK");
    FocaSeletor();
    Tecla(Qt::Key_Home);
    ASSERT_EQ(J().ComboLetra->currentIndex(), 0);
    EXPECT_EQ(PastaMostrada(J()), desktop);
    EXPECT_EQ(f_->Itens(J().Arquivos), QStringList{"ATALHO.LNK"});
    EXPECT_TRUE(Caixas::Mostradas().empty());

    // The drive entry afterwards shows its drive's root.
    Tecla(Qt::Key_Down);
    EXPECT_EQ(PastaMostrada(J()), PastaDaEntrada());

    // A user without a desktop folder: the desktop entry is a drive that
    // cannot be opened.
    f_->Plataforma().DefinePastaDesktop({});
    FocaSeletor();
    Tecla(Qt::Key_Home);
    EsperaSoUnidadeInvalida();
    EXPECT_EQ(J().ComboLetra->currentIndex(), 1);
    EXPECT_EQ(PastaMostrada(J()), PastaDaEntrada());

    // The next entry first, then the desktop, without leaving the selector:
    // the selector goes back to the entry whose folder the lists show.
    Caixas::Limpa();
    Tecla(Qt::Key_Down);
    ASSERT_EQ(J().ComboLetra->currentIndex(), 2);
    const QString pasta = PastaMostrada(J());
    Tecla(Qt::Key_Home);
    EsperaSoUnidadeInvalida();
    EXPECT_EQ(J().ComboLetra->currentIndex(), 2);
    EXPECT_EQ(PastaMostrada(J()), pasta);
}

TEST_F(Local, TheFileListFollowsTheDirectoryList) {
    Escreve(Raiz() / "PASTA" / "B.TXT");
    Escreve(Raiz() / "PASTA" / "a.txt");
    Escreve(Raiz() / "PASTA" / "SUB" / "DENTRO.TXT");
    Escreve(Raiz() / "NA RAIZ.TXT");
    J().Diretorios->setDiretorio(Q(Raiz()));
    EXPECT_EQ(J().Arquivos->Pasta(), Q(Raiz()));

    // A double-click on a subfolder opens it; the files follow, folders not listed.
    const auto achados = J().Diretorios->findItems("PASTA", Qt::MatchEndsWith);
    ASSERT_EQ(achados.size(), 1);
    const QRect r = J().Diretorios->visualItemRect(achados.front());
    // As the system sends a double-click: a click, then the second press.
    QTest::mouseClick(J().Diretorios->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(J().Diretorios->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(PastaMostrada(J()), Q(Raiz() / "PASTA"));
    EXPECT_EQ(f_->Itens(J().Arquivos), (QStringList{"a.txt", "B.TXT"}));

    // Enter on an entry of the path above goes back up.
    J().Diretorios->setFocus(Qt::MouseFocusReason);
    const auto acima =
        J().Diretorios->findItems(QFileInfo(Q(Raiz())).fileName(), Qt::MatchEndsWith);
    ASSERT_EQ(acima.size(), 1);
    J().Diretorios->setCurrentItem(acima.front());
    QTest::keyClick(J().Diretorios, Qt::Key_Return);
    EXPECT_EQ(PastaMostrada(J()), Q(Raiz()));
    EXPECT_TRUE(f_->Itens(J().Arquivos).contains("NA RAIZ.TXT"));
    EXPECT_TRUE(Caixas::Mostradas().empty());
    fs::remove_all(Raiz() / "PASTA");
    fs::remove(Raiz() / "NA RAIZ.TXT");
}

TEST_F(Local, SeveralFilesCanBeSelected) {
    for (const char* n : {"UM.TXT", "DOIS.TXT", "TRES.TXT", "QUATRO.TXT"})
        Escreve(Raiz() / "VARIOS" / n);
    J().Diretorios->setDiretorio(Q(Raiz() / "VARIOS"));
    ListaArquivos* a = J().Arquivos;
    ASSERT_EQ(a->count(), 4);
    auto clica = [a](int linha, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(a->viewport(), Qt::LeftButton, m,
                          a->visualItemRect(a->item(linha)).center());
    };
    clica(0);
    clica(2, Qt::ControlModifier);
    EXPECT_EQ(a->selectedItems().size(), 2);
    EXPECT_EQ(a->CaminhoSelecionado(), Q(Raiz() / "VARIOS" / a->item(2)->text().toStdString()));
    clica(3, Qt::ShiftModifier);
    EXPECT_EQ(a->selectedItems().size(), 3);
    // The current entry taken out of the selection gives no path.
    clica(3, Qt::ControlModifier);
    EXPECT_EQ(a->currentRow(), 3);
    EXPECT_TRUE(a->CaminhoSelecionado().isEmpty());
    fs::remove_all(Raiz() / "VARIOS");
}

} // namespace
} // namespace zev::test
