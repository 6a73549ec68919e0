// The TAMANHO panel of the main window: name, date, time and size of the remote
// or local file selected in the list that holds the focus, against a real
// pyftpdlib server that lists "." and ".." as many servers do.

#include "BotaoComando.h"
#include "Caixas.h"
#include "FixturePrincipal.h"
#include "ListaArquivos.h"
#include "ListaDiretorios.h"
#include "SessaoFtp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <utility>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace zev::test {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

void Escreve(const fs::path& p, std::size_t bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'z');
}

struct Momento {
    int ano, mes, dia, hora, minuto, segundo;
};

std::tm Campos(const Momento& m) {
    std::tm t{};
    t.tm_year = m.ano - 1900;
    t.tm_mon = m.mes - 1;
    t.tm_mday = m.dia;
    t.tm_hour = m.hora;
    t.tm_min = m.minuto;
    t.tm_sec = m.segundo;
    t.tm_isdst = -1;
    return t;
}

void DefineHora(const fs::path& p, std::time_t t) {
#ifdef _WIN32
    // The C library of Windows cannot set a folder's time: files and folders
    // alike are opened with backup semantics and their write time set directly.
    const HANDLE h = CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << p;
    // 100-nanosecond ticks since 1601-01-01 UTC.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(t) + 11644473600ULL) * 10000000ULL;
    const FILETIME quando{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const BOOL feito = SetFileTime(h, nullptr, nullptr, &quando);
    CloseHandle(h);
    ASSERT_TRUE(feito) << p;
#else
    std::error_code erro;
    fs::last_write_time(
        p, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)), erro);
    ASSERT_FALSE(erro) << p << ": " << erro.message();
#endif
}
// The server's listing gives times in UTC; the local disk is read in local time.
void HoraUtc(const fs::path& p, const Momento& m) {
    using namespace std::chrono;
    const sys_seconds utc = sys_days{year{m.ano} / m.mes / m.dia} + hours{m.hora} +
                            minutes{m.minuto} + seconds{m.segundo};
    DefineHora(p, system_clock::to_time_t(utc));
}
void HoraLocal(const fs::path& p, const Momento& m) {
    std::tm t = Campos(m);
    DefineHora(p, std::mktime(&t));
}

// The date and time of a file's stamp as the server's listing gives them (UTC),
// read from the disk and not from the window.
std::pair<QString, QString> DataHoraDaListagem(const fs::path& p) {
    const auto instante = std::chrono::file_clock::to_sys(fs::last_write_time(p));
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(instante));
    const std::tm utc = *std::gmtime(&t);
    char data[16];
    char hora[16];
    std::strftime(data, sizeof data, "%d/%m/%Y", &utc);
    std::strftime(hora, sizeof hora, "%H:%M:%S", &utc);
    return {QString::fromLatin1(data), QString::fromLatin1(hora)};
}

struct Painel {
    QString dir, nome, data, hora, tamanho;
};

class Tamanho : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        OpcoesPrincipal o;
        o.servidor.listDots = true;
        o.servidor.logEveryCommand = true;
        f_ = std::make_unique<FixturePrincipal>(o);
    }
    static void TearDownTestSuite() { f_.reset(); }

    void SetUp() override {
        ASSERT_NE(f_, nullptr);
        ASSERT_TRUE(f_->JanelaExiste());
        ASSERT_TRUE(f_->GaranteConectado());
        ASSERT_EQ(f_->Rotulo(), "FTP:\\\\ACME");
        J().PnlArquivo->hide();
        Caixas::Limpa();
    }

    FixturePrincipal& F() { return *f_; }
    TFrmPrincipal& J() { return f_->Janela(); }

    void Atualiza() {
        J().PegaArquivos();
        ASSERT_TRUE(F().EsperaOcioso());
    }

    // A click on an entry, as the user selects it (the click also gives the focus).
    static void ClicaItem(QListWidget* lista, int linha, Qt::KeyboardModifiers m = {}) {
        QListWidgetItem* item = lista->item(linha);
        ASSERT_NE(item, nullptr);
        lista->scrollToItem(item);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, m,
                          lista->visualItemRect(item).center());
    }
    static void ClicaItem(QListWidget* lista, const QString& texto, Qt::KeyboardModifiers m = {}) {
        const auto achados = lista->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << texto.toStdString();
        ClicaItem(lista, lista->row(achados.front()), m);
    }

    void ClicaTamanho() {
        F().Clica("BtnTamanho");
        ASSERT_TRUE(F().EsperaOcioso());
    }

    // Opens a local folder in the pane as the program sets it.
    void AbreLocal(const fs::path& pasta) {
        J().Diretorios->setDiretorio(Q(pasta));
        ASSERT_EQ(J().Arquivos->Pasta(), Q(pasta));
    }

    // SIZE commands the server received so far.
    int Sizes() {
        const std::string log = F().Servidor().Log();
        int n = 0;
        for (auto i = log.find("SIZE "); i != std::string::npos; i = log.find("SIZE ", i + 1))
            ++n;
        return n;
    }

    void EsperaPainel(const Painel& p, int origem) {
        EXPECT_TRUE(J().PnlArquivo->isVisible());
        EXPECT_EQ(J().DirArquivo->text(), p.dir);
        EXPECT_EQ(J().EdtNome->text(), p.nome);
        EXPECT_EQ(J().EdtData->text(), p.data);
        EXPECT_EQ(J().EdtHora->text(), p.hora);
        EXPECT_EQ(J().EdtTamanho->text(), p.tamanho);
        EXPECT_EQ(J().BtnOkTamanho->property("Tag").toInt(), origem);
        EXPECT_TRUE(J().BtnOkTamanho->hasFocus());
        EXPECT_FALSE(J().Esc->isEnabled());
        EXPECT_FALSE(J().PnlAguarde->isVisible());
        EXPECT_TRUE(Caixas::Mostradas().empty());
    }

    // OK by the mouse: the panel goes and the focus is back in `lista`.
    void Ok(QListWidget* lista) {
        QTest::mouseClick(J().BtnOkTamanho, Qt::LeftButton);
        EXPECT_FALSE(J().PnlArquivo->isVisible());
        EXPECT_TRUE(lista->hasFocus());
        EXPECT_TRUE(J().Esc->isEnabled());
    }

    static inline std::unique_ptr<FixturePrincipal> f_;
};

TEST_F(Tamanho, ARemoteFileShowsItsOwnEntryBesideDirectoriesAndDots) {
    const fs::path pasta = F().PastaEmpresa();
    struct Caso {
        const char* arquivo; // as stored on the server
        std::size_t bytes;
        Momento hora; // UTC, as the listing gives it
        Painel painel;
    };
    const Caso casos[] = {
        {"DATADO.BIN",
         12345,
         {2024, 3, 5, 9, 7, 45},
         {"", "DATADO.BIN", "05/03/2024", "09:07:45", "12 KBytes"}},
        {"VAZIO.DAT",
         0,
         {1999, 12, 31, 23, 59, 59},
         {"", "VAZIO.DAT", "31/12/1999", "23:59:59", "0 Bytes"}},
        {"QUASE MEGA.BIN",
         1048571,
         {2024, 2, 29, 0, 0, 0},
         {"", "QUASE MEGA.BIN", "29/02/2024", "00:00:00", "1.00 MBytes"}},
        // This server matches names by case: SIZE asks for the server's own
        // spelling, not the name the list shows.
        {"minusculo.txt",
         1023,
         {2010, 10, 10, 10, 10, 10},
         {"", "MINUSCULO.TXT", "10/10/2010", "10:10:10", "1023 Bytes"}},
    };
    for (const Caso& c : casos) {
        Escreve(pasta / c.arquivo, c.bytes);
        HoraUtc(pasta / c.arquivo, c.hora);
    }
    // Directories and the dot entries carry other dates, and sort around the files.
    fs::create_directories(pasta / "ANTES");
    fs::create_directories(pasta / "ZULU");
    HoraUtc(pasta / "ANTES", {2001, 1, 1, 1, 1, 1});
    HoraUtc(pasta / "ZULU", {2002, 2, 2, 2, 2, 2});
    HoraUtc(pasta, {2003, 3, 3, 3, 3, 3});
    HoraUtc(F().RaizFtp(), {2004, 4, 4, 4, 4, 4});
    Atualiza();

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Caixas::Limpa();
        const int antes = Sizes();
        ClicaItem(J().FtpArquivos, c.painel.nome);
        ClicaTamanho();
        Painel p = c.painel;
        p.dir = QStringLiteral("FTP:\\\\ACME");
        EsperaPainel(p, 0);
        EXPECT_EQ(Sizes(), antes + 1);
        EXPECT_NE(F().Servidor().Log().find(std::string("SIZE ") + c.arquivo), std::string::npos);
        Ok(J().FtpArquivos);
    }

    // Back in the list after OK, a second TAMANHO repeats the query without a click.
    ClicaItem(J().FtpArquivos, "DATADO.BIN");
    ClicaTamanho();
    Ok(J().FtpArquivos);
    const int antes = Sizes();
    ClicaTamanho();
    EsperaPainel({"FTP:\\\\ACME", "DATADO.BIN", "05/03/2024", "09:07:45", "12 KBytes"}, 0);
    EXPECT_EQ(Sizes(), antes + 1);
    Ok(J().FtpArquivos);

    for (const Caso& c : casos)
        fs::remove(pasta / c.arquivo);
    fs::remove(pasta / "ANTES");
    fs::remove(pasta / "ZULU");
    Atualiza();
}

// A server that refuses SIZE: the size is the listing's, as the download takes
// it; when the listing gives none either, no size rather than "-1 Bytes".
TEST_F(Tamanho, ASizeRefusedByTheServerComesFromTheListing) {
    Escreve(F().PastaEmpresa() / "RECUSA.TXT", 500);
    HoraUtc(F().PastaEmpresa() / "RECUSA.TXT", {2023, 7, 8, 16, 5, 9});
    for (const auto& [tamanhoNaListagem, mostrado] :
         {std::pair{true, "500 Bytes"}, std::pair{false, ""}}) {
        SCOPED_TRACE(mostrado);
        F().Servidor().SizeFact(tamanhoNaListagem);
        Atualiza();
        F().Servidor().Deny("SIZE");
        ClicaItem(J().FtpArquivos, "RECUSA.TXT");
        ClicaTamanho();
        F().Servidor().Allow("SIZE");
        EsperaPainel({"FTP:\\\\ACME", "RECUSA.TXT", "08/07/2023", "16:05:09", mostrado}, 0);
        EXPECT_TRUE(F().Conectado());
        Ok(J().FtpArquivos);
    }
    F().Servidor().SizeFact(true);
    fs::remove(F().PastaEmpresa() / "RECUSA.TXT");
    Atualiza();
}

#ifdef _WIN32
constexpr const char* kComEspacos = "  com espacos.csv";
#else
constexpr const char* kComEspacos = "  com espacos.csv ";
#endif

TEST_F(Tamanho, ALocalFileShowsLocalTimeWithoutSeconds) {
    const fs::path pasta = F().RaizUnidade() / "Local";
    struct Caso {
        const char* arquivo;
        std::size_t bytes;
        Momento hora; // local time
        Painel painel;
    };
    const Caso casos[] = {
        {"relatorio.txt",
         1536,
         {2024, 3, 5, 9, 7, 45},
         {"", "RELATORIO.TXT", "05/03/2024", "09:07", "2 KBytes"}},
        // Windows drops a file name's trailing spaces when the file is made;
        // the leading ones stay.
        {kComEspacos,
         1023,
         {1999, 12, 31, 23, 59, 59},
         {"", "COM ESPACOS.CSV", "31/12/1999", "23:59", "1023 Bytes"}},
        {"MEGA.BIN",
         1048576,
         {2024, 2, 29, 0, 0, 30},
         {"", "MEGA.BIN", "29/02/2024", "00:00", "1.00 MBytes"}},
        {"vazio", 0, {2030, 1, 2, 3, 4, 5}, {"", "VAZIO", "02/01/2030", "03:04", "0 Bytes"}},
    };
    for (const Caso& c : casos) {
        Escreve(pasta / c.arquivo, c.bytes);
        HoraLocal(pasta / c.arquivo, c.hora);
    }
    AbreLocal(pasta);
    const int antes = Sizes();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        ClicaItem(J().Arquivos, QString::fromStdString(c.arquivo));
        ClicaTamanho();
        Painel p = c.painel;
        p.dir = Q(pasta).toUpper();
        EsperaPainel(p, 1);
        Ok(J().Arquivos);
    }
    EXPECT_EQ(Sizes(), antes); // nothing asked of the server

    // Enter and the space bar press the focused OK button too; the focus goes
    // back to the local list, where TAMANHO works again without a click.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        ClicaTamanho();
        ASSERT_TRUE(J().PnlArquivo->isVisible()) << k;
        QTest::keyClick(J().BtnOkTamanho, k);
        EXPECT_FALSE(J().PnlArquivo->isVisible()) << k;
        EXPECT_TRUE(J().Arquivos->hasFocus()) << k;
    }
    fs::remove_all(pasta);
    J().IniciaPainelLocal();
}

TEST_F(Tamanho, OnlyTheSelectedCurrentLocalEntryCounts) {
    const fs::path pasta = F().RaizUnidade() / "Varios";
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT"})
        Escreve(pasta / n, 10);
    AbreLocal(pasta);
    // A selected, then C added: C is the current entry.
    ClicaItem(J().Arquivos, "A.TXT");
    ClicaItem(J().Arquivos, "C.TXT", Qt::ControlModifier);
    ASSERT_EQ(J().Arquivos->selectedItems().size(), 2);
    ClicaTamanho();
    ASSERT_TRUE(J().PnlArquivo->isVisible());
    EXPECT_EQ(J().EdtNome->text(), "C.TXT");
    Ok(J().Arquivos);

    // C taken out of the selection stays the current entry: no panel, though A
    // is still selected.
    ClicaItem(J().Arquivos, "C.TXT", Qt::ControlModifier);
    ASSERT_EQ(J().Arquivos->currentItem()->text(), "C.TXT");
    ASSERT_EQ(J().Arquivos->selectedItems().size(), 1);
    ClicaTamanho();
    EXPECT_FALSE(J().PnlArquivo->isVisible());
    EXPECT_TRUE(Caixas::Mostradas().empty());
    fs::remove_all(pasta);
    J().IniciaPainelLocal();
}

TEST_F(Tamanho, ALocalFileOfTwoGibibytesOrMoreShowsItsTrueSize) {
    const fs::path pasta = F().RaizUnidade() / "Grandes";
    fs::create_directories(pasta);
    // Sparse files: the size without the disk space.
    struct Caso {
        const char* arquivo;
        std::uintmax_t bytes;
        const char* tamanho;
    };
    const Caso casos[] = {
        {"LIMITE.BIN", 2147483647ULL, "2048.00 MBytes"},
        {"DOIS.BIN", 2147483648ULL, "2048.00 MBytes"},
        {"QUATRO.BIN", 4294968832ULL, "4096.00 MBytes"}, // 1536 in 32 bits
    };
    for (const Caso& c : casos) {
        std::ofstream(pasta / c.arquivo).close();
        fs::resize_file(pasta / c.arquivo, c.bytes);
    }
    AbreLocal(pasta);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        ClicaItem(J().Arquivos, c.arquivo);
        ClicaTamanho();
        ASSERT_TRUE(J().PnlArquivo->isVisible());
        EXPECT_EQ(J().EdtTamanho->text(), c.tamanho);
        Ok(J().Arquivos);
    }
    fs::remove_all(pasta);
    J().IniciaPainelLocal();
}

TEST_F(Tamanho, NothingHappensWithoutAFileListHoldingTheFocus) {
    ClicaItem(J().FtpArquivos, "LEIAME.TXT"); // a remote file is selected meanwhile
    const int antes = Sizes();
    auto semPainel = [&](const char* onde) {
        ClicaTamanho();
        EXPECT_FALSE(J().PnlArquivo->isVisible()) << onde;
        EXPECT_TRUE(Caixas::Mostradas().empty()) << onde;
        EXPECT_EQ(Sizes(), antes) << onde;
    };

    ClicaItem(J().FtpDiretorio, "DOCS");
    semPainel("remote directory list");
    ClicaItem(J().Diretorios, 0);
    semPainel("local directory list");
    J().ComboLetra->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(J().ComboLetra->hasFocus());
    semPainel("drive selector");
    QApplication::focusWidget()->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    semPainel("nowhere");

    // The remote file list with the focus but nothing selected.
    J().FtpArquivos->setFocus(Qt::MouseFocusReason);
    J().FtpArquivos->clearSelection();
    semPainel("remote file list without a selection");
}

TEST_F(Tamanho, NothingHappensInTheDisconnectedLook) {
    Escreve(F().RaizUnidade() / "Desligado" / "LOCAL.TXT", 10);
    AbreLocal(F().RaizUnidade() / "Desligado");
    F().Clica("BtnDesconectar");
    ASSERT_TRUE(F().EsperaOcioso());
    ASSERT_FALSE(F().Conectado());
    ClicaItem(J().Arquivos, "LOCAL.TXT");
    ASSERT_TRUE(J().Arquivos->hasFocus());
    ClicaTamanho();
    EXPECT_FALSE(J().PnlArquivo->isVisible());
    EXPECT_TRUE(Caixas::Mostradas().empty());
    fs::remove_all(F().RaizUnidade() / "Desligado");
    J().IniciaPainelLocal();
}

TEST_F(Tamanho, TheFocusLeavingThePanelHidesIt) {
    Escreve(F().RaizUnidade() / "Saida" / "LOCAL.TXT", 10);
    AbreLocal(F().RaizUnidade() / "Saida");
    struct Caso {
        const char* onde;
        std::function<void()> sai;
        QWidget* foco;
    };
    const Caso casos[] = {
        {"remote directory list", [&] { ClicaItem(J().FtpDiretorio, "DOCS"); }, J().FtpDiretorio},
        {"local directory list", [&] { ClicaItem(J().Diretorios, 0); }, J().Diretorios},
        {"drive selector", [&] { J().ComboLetra->setFocus(Qt::MouseFocusReason); }, J().ComboLetra},
    };
    for (const Caso& c : casos) {
        for (QListWidget* origem : {static_cast<QListWidget*>(J().FtpArquivos),
                                    static_cast<QListWidget*>(J().Arquivos)}) {
            SCOPED_TRACE(c.onde);
            ClicaItem(origem, origem == J().FtpArquivos ? "LEIAME.TXT" : "LOCAL.TXT");
            ClicaTamanho();
            ASSERT_TRUE(J().PnlArquivo->isVisible());

            // While the panel holds the focus a second TAMANHO does nothing.
            const int antes = Sizes();
            ClicaTamanho();
            EXPECT_TRUE(J().BtnOkTamanho->hasFocus());
            EXPECT_EQ(Sizes(), antes);

            c.sai();
            EXPECT_FALSE(J().PnlArquivo->isVisible());
            EXPECT_TRUE(c.foco->hasFocus()); // the focus stays where the user put it
            EXPECT_TRUE(J().Esc->isEnabled());
        }
    }
    // The focus leaving the application is no move out of the panel.
    ClicaItem(J().FtpArquivos, "LEIAME.TXT");
    ClicaTamanho();
    ASSERT_TRUE(J().PnlArquivo->isVisible());
    QApplication::setActiveWindow(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(J().PnlArquivo->isVisible());
    QApplication::setActiveWindow(&J());
    J().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&J()));
    EXPECT_TRUE(Caixas::Mostradas().empty());
    fs::remove_all(F().RaizUnidade() / "Saida");
    J().IniciaPainelLocal();
}

TEST_F(Tamanho, TamanhoWhileAnotherQueryRunsIsLeftAlone) {
    // A query held open on a slow server (as SIZE or a change of directory runs
    // without the overlay, TAMANHO stays clickable meanwhile).
    ClicaItem(J().FtpArquivos, "LEIAME.TXT");
    const int antes = Sizes();
    std::promise<void> solta;
    std::shared_future<void> soltou = solta.get_future().share();
    bool clicou = false;
    QTimer::singleShot(0, &J(), [&] {
        QTimer::singleShot(0, &J(), [&] {
            EXPECT_TRUE(J().sessao->Ocupada());
            F().Clica("BtnTamanho");
            clicou = true;
            solta.set_value();
        });
        J().Ftp([soltou](ftp::FtpClient&) { soltou.wait_for(std::chrono::seconds(10)); });
    });
    ASSERT_TRUE(F().EsperaAte([&] { return clicou && !J().sessao->Ocupada(); }));
    EXPECT_TRUE(Caixas::Mostradas().empty());
    EXPECT_FALSE(J().PnlArquivo->isVisible());
    EXPECT_EQ(Sizes(), antes);

    // Once the query is over TAMANHO works as before.
    ASSERT_TRUE(J().FtpArquivos->hasFocus());
    ClicaTamanho();
    const auto [data, hora] = DataHoraDaListagem(F().PastaEmpresa() / "LEIAME.TXT");
    EsperaPainel({"FTP:\\\\ACME", "LEIAME.TXT", data, hora, "8 Bytes"}, 0);
    Ok(J().FtpArquivos);
}

// Own windows: these end with the window closed or the connection gone.

TEST(TamanhoJanela, EscOnTheOkButtonLeavesTheWindowAndThePanelOpen) {
    FixturePrincipal f;
    auto achados = f->FtpArquivos->findItems("LEIAME.TXT", Qt::MatchExactly);
    ASSERT_EQ(achados.size(), 1);
    QTest::mouseClick(f->FtpArquivos->viewport(), Qt::LeftButton, {},
                      f->FtpArquivos->visualItemRect(achados.front()).center());
    f.Clica("BtnTamanho");
    ASSERT_TRUE(f.EsperaOcioso());
    ASSERT_TRUE(f->PnlArquivo->isVisible());
    EXPECT_EQ(f->EdtTamanho->text(), "8 Bytes");
    ASSERT_TRUE(f->BtnOkTamanho->hasFocus());

    QTest::keyClick(f->BtnOkTamanho, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->PnlArquivo->isVisible());
    EXPECT_TRUE(f->BtnOkTamanho->hasFocus());
    EXPECT_TRUE(f.Conectado());

    // Back in the list, Esc closes the window again (and disconnects).
    QTest::mouseClick(f->FtpArquivos->viewport(), Qt::LeftButton, {},
                      f->FtpArquivos->visualItemRect(achados.front()).center());
    EXPECT_FALSE(f->PnlArquivo->isVisible());
    EXPECT_TRUE(f->Esc->isEnabled());
    QTest::keyClick(f->FtpArquivos, Qt::Key_Escape);
    EXPECT_TRUE(f.EsperaOcioso());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f.Rotulo(), "DESCONECTADO");
}

TEST(TamanhoJanela, AConnectionLostDuringSizeIsReportedAndThePanelStaysHidden) {
    FixturePrincipal f;
    auto achados = f->FtpArquivos->findItems("NOTAS.CSV", Qt::MatchExactly);
    ASSERT_EQ(achados.size(), 1);
    QTest::mouseClick(f->FtpArquivos->viewport(), Qt::LeftButton, {},
                      f->FtpArquivos->visualItemRect(achados.front()).center());
    f.Servidor().DieOn("SIZE");
    f.Clica("BtnTamanho");
    ASSERT_TRUE(f.EsperaOcioso());
    ASSERT_EQ(Caixas::Mostradas().size(), 1u);
    EXPECT_EQ(Caixas::Mostradas()[0].titulo, "ZEV SISTEMAS - FTP");
    EXPECT_EQ(Caixas::Mostradas()[0].icone, IconeCaixa::Erro);
    EXPECT_EQ(Caixas::Mostradas()[0].texto, "O servidor encerrou a conexão.");
    EXPECT_FALSE(f->PnlArquivo->isVisible());
    // The fields already hold the new name, date and time, hidden.
    EXPECT_EQ(f->EdtNome->text(), "NOTAS.CSV");
    const auto [data, hora] = DataHoraDaListagem(f.PastaEmpresa() / "NOTAS.CSV");
    EXPECT_EQ(f->EdtData->text(), data);
    EXPECT_EQ(f->EdtHora->text(), hora);
}

} // namespace
} // namespace zev::test
