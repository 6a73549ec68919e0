// The main window navigating into a big folder, against the engine's List of the
// same folder, on pyftpdlib (MLSD) and on vsftpd (LIST), for folders of 10,000
// and 100,000 entries. Rounds alternate which of the two goes first.
//
// What is timed: for the window, from the double-click handler of the remote
// directory list until it returns (CWD, PWD, LIST, the filter and the filling of
// both lists) and a repaint of the whole window; for the engine, its List alone
// on a connection of its own already in the folder.
//
// Also printed: the program's resident memory growth over the navigation, per
// 100,000 entries, the CPU the program used (all its threads), and the longest the UI thread went
// without serving a 5 ms timer during the navigation (how long the window stopped painting).
//
//   QT_QPA_PLATFORM=offscreen window-listing [--runs N] [--sizes 10000,100000]
//                                            [--servers pyftpdlib,vsftpd]
//
// vsftpd needs root and the account of scripts/setup-test-accounts; without
// them only pyftpdlib is measured.

#include "FixturePrincipal.h"
#include "FtpClient.h"
#include "SessaoFtp.h"
#include "TempDir.h"
#include "Vsftpd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zev::test::FixturePrincipal;
using zev::test::OpcoesPrincipal;

namespace {

constexpr const char* kEmpresa = "ACME";

std::string NomePasta(int entradas) {
    return "G" + std::to_string(entradas);
}

// Empty files named like a company's fiscal notes.
void CriaPasta(const fs::path& pasta, int entradas) {
    fs::create_directories(pasta);
    char nome[64];
    for (int i = 1; i <= entradas; ++i) {
        std::snprintf(nome, sizeof nome, "NFE-35%08d-%06d.XML", i * 7, i);
        const int fd = ::open((pasta / nome).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + (pasta / nome).string());
        ::close(fd);
    }
}

double ResidenteMb() {
    long paginas = 0;
    long residentes = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &paginas, &residentes) != 2)
            residentes = 0;
        std::fclose(f);
    }
    return static_cast<double>(residentes) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Servidor {
    std::string nome;
    std::string host;
    std::uint16_t porta = 0;
    std::string usuario;
    std::string senha;
};

double CpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Navegacao {
    double segundos = 0;
    double cpuMs = 0;
    double crescimentoMb = 0;
    double maiorPausaMs = 0;
    int itens = 0;
};

// Double-clicks the folder in the remote directory list and waits for the
// handler; then repaints the window.
Navegacao Navega(FixturePrincipal& f, const std::string& pasta) {
    QListWidget* diretorios = f->FtpDiretorio;
    const auto achados = diretorios->findItems(QString::fromStdString(pasta), Qt::MatchExactly);
    if (achados.isEmpty())
        throw std::runtime_error("no folder " + pasta + " in the remote list");
    diretorios->setCurrentItem(achados.front());
    achados.front()->setSelected(true);

    ::malloc_trim(0);
    const double antes = ResidenteMb();
    QElapsedTimer pausa;
    double maiorPausa = 0;
    QTimer relogio;
    relogio.setInterval(5);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        maiorPausa = std::max(maiorPausa, pausa.nsecsElapsed() / 1e6);
        pausa.restart();
    });
    const double cpu0 = CpuMs();
    QElapsedTimer t;
    t.start();
    pausa.start();
    relogio.start();
    f->FtpDiretorioDblClick();
    f->repaint();
    Navegacao n;
    n.segundos = t.nsecsElapsed() / 1e9;
    n.cpuMs = CpuMs() - cpu0;
    maiorPausa = std::max(maiorPausa, pausa.nsecsElapsed() / 1e6);
    relogio.stop();
    n.maiorPausaMs = maiorPausa;
    n.crescimentoMb = ResidenteMb() - antes;
    n.itens = f->FtpArquivos->count() + f->FtpDiretorio->count();
    return n;
}

// Back to the company folder, untimed.
void Volta(FixturePrincipal& f) {
    f->Ftp([](zev::ftp::FtpClient& c) { c.ChangeDir(std::string("/") + kEmpresa); });
    f->PegaArquivos();
}

struct Motor {
    double segundos = 0;
    double cpuMs = 0;
};

Motor SoMotor(const Servidor& s, const std::string& pasta) {
    zev::ftp::FtpClient c;
    auto& a = c.Settings();
    a.host = s.host;
    a.port = s.porta;
    a.user = s.usuario;
    a.password = s.senha;
    c.Connect();
    c.ChangeDir(std::string("/") + kEmpresa + "/" + pasta);
    const double cpu0 = CpuMs();
    QElapsedTimer t;
    t.start();
    c.List();
    Motor m{t.nsecsElapsed() / 1e9, CpuMs() - cpu0};
    if (c.DirectoryListing().empty())
        throw std::runtime_error("the engine listed nothing");
    c.Disconnect();
    return m;
}

void Mede(FixturePrincipal& f, const Servidor& s, const std::vector<int>& tamanhos, int rodadas) {
    for (int entradas : tamanhos) {
        const std::string pasta = NomePasta(entradas);
        std::vector<double> janela, motor, razoes, memoria, pausas;
        for (int r = 0; r < rodadas; ++r) {
            Motor sm;
            Navegacao nj;
            if (r % 2 == 0) {
                sm = SoMotor(s, pasta);
                nj = Navega(f, pasta);
            } else {
                nj = Navega(f, pasta);
                sm = SoMotor(s, pasta);
            }
            if (nj.itens < entradas)
                throw std::runtime_error("the window shows " + std::to_string(nj.itens) +
                                         " entries of " + std::to_string(entradas));
            Volta(f);
            janela.push_back(nj.segundos);
            motor.push_back(sm.segundos);
            razoes.push_back(sm.segundos / nj.segundos);
            memoria.push_back(nj.crescimentoMb * 100000.0 / entradas);
            pausas.push_back(nj.maiorPausaMs);
            std::printf("  %s %d run %d: window %.3f s (cpu %.0f ms), engine %.3f s (cpu %.0f ms), "
                        "memory +%.1f MB, longest UI pause %.0f ms\n",
                        s.nome.c_str(), entradas, r + 1, nj.segundos, nj.cpuMs, sm.segundos,
                        sm.cpuMs, nj.crescimentoMb, nj.maiorPausaMs);
            std::fflush(stdout);
        }
        const std::string chave = s.nome + "_" + std::to_string(entradas);
        std::printf("%s window_s: %.3f\n", chave.c_str(), Mediana(janela));
        std::printf("%s engine_s: %.3f\n", chave.c_str(), Mediana(motor));
        std::printf("%s window_list_vs_engine: %.2f\n", chave.c_str(),
                    Mediana(motor) / Mediana(janela));
        std::printf("%s median_of_run_ratios: %.2f\n", chave.c_str(), Mediana(razoes));
        std::printf("%s memory_mb_per_100k: %.1f\n", chave.c_str(), Mediana(memoria));
        std::printf("%s longest_ui_pause_ms: %.0f\n", chave.c_str(), Mediana(pausas));
        std::fflush(stdout);
    }
}

std::vector<int> LeTamanhos(const std::string& texto) {
    std::vector<int> r;
    std::stringstream in(texto);
    for (std::string parte; std::getline(in, parte, ',');)
        r.push_back(std::atoi(parte.c_str()));
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int rodadas = 5;
    std::vector<int> tamanhos = {10000, 100000};
    std::string servidores = "pyftpdlib,vsftpd";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--runs")
            rodadas = std::atoi(argv[i + 1]);
        else if (a == "--sizes")
            tamanhos = LeTamanhos(argv[i + 1]);
        else if (a == "--servers")
            servidores = argv[i + 1];
    }
    const bool comPyftpdlib = servidores.find("pyftpdlib") != std::string::npos;
    const bool comVsftpd = servidores.find("vsftpd") != std::string::npos;

    try {
        if (comPyftpdlib) {
            std::printf("== pyftpdlib (MLSD)\n");
            FixturePrincipal f;
            for (int n : tamanhos)
                CriaPasta(f.PastaEmpresa() / NomePasta(n), n);
            Volta(f);
            const Servidor s{"pyftpdlib", zev::test::PyFtpServer::host(), f.Servidor().port(),
                             FixturePrincipal::kUsuarioFtp, FixturePrincipal::kSenhaFtp};
            Mede(f, s, tamanhos, rodadas);
        }
        if (!comVsftpd)
            return 0;
        if (!zev::test::Vsftpd::Available()) {
            std::printf("== vsftpd skipped: %s\n", zev::test::Vsftpd::Unavailable().c_str());
            return 0;
        }
        std::printf("== vsftpd (LIST)\n");
        auto raiz = zev::test::Vsftpd::MakeRoot();
        for (int n : tamanhos)
            CriaPasta(raiz->path() / kEmpresa / NomePasta(n), n);
        zev::test::Vsftpd::GiveToAccount(raiz->path() / kEmpresa);
        zev::test::Vsftpd vsftpd(raiz->path());
        const Servidor s{"vsftpd", zev::test::Vsftpd::host(), vsftpd.port(),
                         zev::test::Vsftpd::User(), zev::test::Vsftpd::Password()};
        OpcoesPrincipal semAtivar;
        semAtivar.ativar = false;
        FixturePrincipal f(semAtivar);
        auto& ajustes = f->sessao->Ajustes();
        ajustes.host = s.host;
        ajustes.port = s.porta;
        ajustes.user = s.usuario;
        ajustes.password = s.senha;
        f.Ativa();
        Mede(f, s, tamanhos, rodadas);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window-listing: %s\n", e.what());
        return 1;
    }
    return 0;
}
