// Compares a 1 GiB loopback download through the FTP engine alone with the same
// download through the download window, whose progress figures are refreshed
// by every work event, and the same for an upload of that file through the
// upload window. Runs alternate between the two so that noise hits both.
//
// What is timed: for the engine, the RETR into the local file on a worker
// thread; for the window, from the click on DOWNLOAD until the click handler
// returns (the same RETR through the executor, every refresh, the rename of the
// temporary file and the completion box, which answers itself). The window's
// activation (listing and SIZE) comes before the click and is not timed. The
// upload is timed the same way: the engine's STOR of the file under the
// temporary name, against the click on UPLOAD (STOR, rename, completion box).
//
// Besides the rates, each run shows the CPU the program used over the timed
// span (all its threads) and, for the window, what the UI thread used and how
// often it woke: on a loaded machine these say more than the rates.
//
//   QT_QPA_PLATFORM=offscreen window-transfer [--mib N] [--runs N]

#include "Caixas.h"
#include "FtpClient.h"
#include "Plataforma.h"
#include "SessaoFtp.h"
#include "UntAtualiza.h"
#include "UntBaixar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsuario = "zev";
constexpr const char* kSenha = "zev";
constexpr const char* kNome = "BIG.BIN";
constexpr const char* kEnviado = "UP.BIN";

std::uint16_t PortaLivre() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

bool Responde(std::uint16_t porta) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(porta);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// pyftpdlib serving `raiz` read-write, in its own process group.
class Servidor {
public:
    Servidor(const fs::path& raiz) : porta_(PortaLivre()) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            // Its log of every session would bury the figures.
            const int nulo = ::open("/dev/null", O_WRONLY);
            if (nulo >= 0) {
                ::dup2(nulo, 1);
                ::dup2(nulo, 2);
            }
            const std::string p = std::to_string(porta_);
            const std::string d = raiz.string();
            ::execl("/usr/bin/python3", "python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                    p.c_str(), "-d", d.c_str(), "-w", "-u", kUsuario, "-P", kSenha, "-r",
                    "62000-62499", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        for (int i = 0; i < 200 && !Responde(porta_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!Responde(porta_))
            throw std::runtime_error("pyftpdlib did not start");
    }
    ~Servidor() {
        ::kill(-pid_, SIGTERM);
        ::kill(pid_, SIGTERM);
        int st = 0;
        ::waitpid(pid_, &st, 0);
    }
    std::uint16_t porta() const { return porta_; }

private:
    std::uint16_t porta_;
    pid_t pid_ = -1;
};

void Configura(zev::ftp::FtpClient& c, std::uint16_t porta) {
    auto& s = c.Settings();
    s.host = "127.0.0.1";
    s.port = porta;
    s.user = kUsuario;
    s.password = kSenha;
}

// Real data, written once: a sparse file would measure nothing.
void EscreveArquivo(const fs::path& p, std::int64_t bytes) {
    std::ofstream out(p, std::ios::binary);
    std::mt19937_64 gerador(42);
    std::vector<std::uint64_t> bloco(1 << 17); // 1 MiB
    for (std::int64_t feito = 0; feito < bytes;) {
        for (auto& v : bloco)
            v = gerador();
        const std::int64_t n =
            std::min<std::int64_t>(bytes - feito, static_cast<std::int64_t>(bloco.size() * 8));
        out.write(reinterpret_cast<const char*>(bloco.data()), n);
        feito += n;
    }
    out.close();
    // On disk before the first run: left dirty, the kernel would write it back
    // some thirty seconds later, in the middle of whichever run was going on.
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

double Cpu(clockid_t relogio) {
    timespec t{};
    ::clock_gettime(relogio, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Voluntary context switches of the calling thread: how often it slept and woke.
long Despertares() {
    rusage r{};
    ::getrusage(RUSAGE_THREAD, &r);
    return r.ru_nvcsw;
}

struct Medida {
    double segundos = 0;
    double cpuMs = 0;   // the whole program over the timed span
    double uiCpuMs = 0; // the UI thread alone (window runs)
    long uiDespertares = 0;
};

Medida SoMotor(std::uint16_t porta, const fs::path& saida) {
    zev::ftp::FtpClient c;
    Configura(c, porta);
    c.Connect();
    // On a thread of its own, as the window's executor runs it, so that the
    // only difference left is the window and its refreshes.
    const double cpu0 = Cpu(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer t;
    t.start();
    std::exception_ptr erro;
    std::thread trabalhador([&] {
        try {
            c.Get(kNome, saida.string());
        } catch (...) {
            erro = std::current_exception();
        }
    });
    trabalhador.join();
    Medida m;
    m.segundos = t.nsecsElapsed() / 1e9;
    m.cpuMs = Cpu(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    if (erro)
        std::rethrow_exception(erro);
    c.Disconnect();
    fs::remove(saida);
    return m;
}

Medida PelaJanela(std::uint16_t porta, const fs::path& pasta) {
    zev::SessaoFtp sessao;
    auto& s = sessao.Ajustes();
    s.host = "127.0.0.1";
    s.port = porta;
    s.user = kUsuario;
    s.password = kSenha;
    sessao.Executa([](zev::ftp::FtpClient& cl) { cl.Connect(); });

    zev::PedidoDownload pedido;
    pedido.arquivo = {kNome, QString::fromStdString((pasta / "BIG.BIN.ZEV").string()),
                      QString::fromStdString((pasta / "BIG.BIN").string())};
    zev::TFrmBaixar janela(nullptr, {&sessao, nullptr}, pedido);
    // The main window's routing of the work events, tag 2 to this window.
    QObject::connect(
        &sessao, &zev::SessaoFtp::trabalho, &janela,
        [&](int, qint64 contagem) {
            if (sessao.Tag == 2)
                janela.RecebeTrabalho(contagem);
        },
        Qt::QueuedConnection);
    janela.show();
    QElapsedTimer espera;
    espera.start();
    while (!janela.Ativada() && espera.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!janela.Ativada() || janela.NomeReal.isEmpty())
        throw std::runtime_error("the download window did not resolve the file");

    const double cpu0 = Cpu(CLOCK_PROCESS_CPUTIME_ID);
    const double ui0 = Cpu(CLOCK_THREAD_CPUTIME_ID);
    const long despertares0 = Despertares();
    QElapsedTimer t;
    t.start();
    janela.BtnAtualizarClick();
    Medida m;
    m.segundos = t.nsecsElapsed() / 1e9;
    m.cpuMs = Cpu(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    m.uiCpuMs = Cpu(CLOCK_THREAD_CPUTIME_ID) - ui0;
    m.uiDespertares = Despertares() - despertares0;
    if (janela.Resultado().desfecho != zev::Desfecho::Concluido)
        throw std::runtime_error("the download window did not finish");
    sessao.Executa([](zev::ftp::FtpClient& cl) { cl.Disconnect(); });
    fs::remove(pasta / "BIG.BIN");
    return m;
}

Medida SoMotorEnvio(std::uint16_t porta, const fs::path& local, const fs::path& raiz) {
    zev::ftp::FtpClient c;
    Configura(c, porta);
    c.Connect();
    const double cpu0 = Cpu(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer t;
    t.start();
    std::exception_ptr erro;
    std::thread trabalhador([&] {
        try {
            c.Put(local.string(), std::string(kEnviado) + ".ZEV", false);
        } catch (...) {
            erro = std::current_exception();
        }
    });
    trabalhador.join();
    Medida m;
    m.segundos = t.nsecsElapsed() / 1e9;
    m.cpuMs = Cpu(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    if (erro)
        std::rethrow_exception(erro);
    c.Disconnect();
    fs::remove(raiz / (std::string(kEnviado) + ".ZEV"));
    return m;
}

Medida PelaJanelaEnvio(std::uint16_t porta, const fs::path& local, const fs::path& raiz,
                       const zev::Plataforma& plataforma) {
    zev::SessaoFtp sessao;
    auto& s = sessao.Ajustes();
    s.host = "127.0.0.1";
    s.port = porta;
    s.user = kUsuario;
    s.password = kSenha;
    sessao.Executa([](zev::ftp::FtpClient& cl) { cl.Connect(); });

    zev::PedidoEnvio pedido;
    pedido.arquivos.push_back({QString::fromStdString(local.string()), kEnviado});
    zev::TFrmAtualiza janela(nullptr, {&sessao, &plataforma}, pedido);
    // The main window's routing of the work events, tag 1 to this window.
    QObject::connect(
        &sessao, &zev::SessaoFtp::trabalho, &janela,
        [&](int, qint64 contagem) {
            if (sessao.Tag == 1)
                janela.RecebeTrabalho(contagem);
        },
        Qt::QueuedConnection);
    janela.show();
    QElapsedTimer espera;
    espera.start();
    while (!janela.Ativada() && espera.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!janela.Ativada() || janela.TamanhoEnvio <= 0)
        throw std::runtime_error("the upload window did not read the local file");

    const double cpu0 = Cpu(CLOCK_PROCESS_CPUTIME_ID);
    const double ui0 = Cpu(CLOCK_THREAD_CPUTIME_ID);
    const long despertares0 = Despertares();
    QElapsedTimer t;
    t.start();
    janela.BtnAtualizarClick();
    Medida m;
    m.segundos = t.nsecsElapsed() / 1e9;
    m.cpuMs = Cpu(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    m.uiCpuMs = Cpu(CLOCK_THREAD_CPUTIME_ID) - ui0;
    m.uiDespertares = Despertares() - despertares0;
    if (janela.Resultado().desfecho != zev::Desfecho::Concluido)
        throw std::runtime_error("the upload window did not finish");
    sessao.Executa([](zev::ftp::FtpClient& cl) { cl.Disconnect(); });
    fs::remove(raiz / kEnviado);
    return m;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the engine and the window `rodadas` times, alternating which goes first (so neither
// always meets a warmer or colder page cache), and prints the medians with
// `prefixo` before each name.
template <class Motor, class Janela>
void Compara(const char* sentido, const char* prefixo, int rodadas, std::int64_t bytes,
             Motor motorFaz, Janela janelaFaz) {
    std::vector<double> motor, janela, pares;
    for (int r = 0; r < rodadas; ++r) {
        Medida sm;
        Medida sj;
        if (r % 2 == 0) {
            sm = motorFaz();
            sj = janelaFaz();
        } else {
            sj = janelaFaz();
            sm = motorFaz();
        }
        motor.push_back(static_cast<double>(bytes) / sm.segundos / 1e6);
        janela.push_back(static_cast<double>(bytes) / sj.segundos / 1e6);
        pares.push_back(janela.back() / motor.back());
        std::printf("%s run %d: engine %.1f MB/s (cpu %.0f ms), window %.1f MB/s (cpu %.0f ms, "
                    "ui thread %.1f ms, %ld wake-ups)\n",
                    sentido, r + 1, motor.back(), sm.cpuMs, janela.back(), sj.cpuMs, sj.uiCpuMs,
                    sj.uiDespertares);
        std::fflush(stdout);
    }
    const double mm = Mediana(motor);
    const double mj = Mediana(janela);
    std::printf("%sengine_median_MBps: %.1f\n", prefixo, mm);
    std::printf("%swindow_median_MBps: %.1f\n", prefixo, mj);
    // The two halves of a run follow each other closely, so the median of
    // their ratios is less moved by load that comes and goes.
    std::printf("%smedian_of_run_ratios: %.3f\n", prefixo, Mediana(pares));
    std::printf("%swindow_vs_engine: %.3f\n", prefixo, mj / mm);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zev::Caixas::ModoTeste(true); // the completion box answers itself

    std::int64_t mib = 1024;
    int rodadas = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--mib")
            mib = std::atoll(argv[i + 1]);
        else if (a == "--runs")
            rodadas = std::atoi(argv[i + 1]);
    }
    const std::int64_t bytes = mib * 1024 * 1024;

    char modelo[] = "/tmp/zev-bench-window-XXXXXX";
    if (!::mkdtemp(modelo))
        return 1;
    const fs::path base(modelo);
    int rc = 0;
    try {
        fs::create_directories(base / "raiz");
        fs::create_directories(base / "saida");
        std::printf("writing %lld MiB of data...\n", static_cast<long long>(mib));
        std::fflush(stdout);
        EscreveArquivo(base / "raiz" / kNome, bytes);
        Servidor servidor(base / "raiz");

        Compara(
            "download", "", rodadas, bytes,
            [&] { return SoMotor(servidor.porta(), base / "saida" / "engine.bin"); },
            [&] { return PelaJanela(servidor.porta(), base / "saida"); });
        const auto plataforma = zev::CriaPlataformaDoSistema();
        const fs::path local = base / "raiz" / kNome;
        Compara(
            "upload", "upload_", rodadas, bytes,
            [&] { return SoMotorEnvio(servidor.porta(), local, base / "raiz"); },
            [&] { return PelaJanelaEnvio(servidor.porta(), local, base / "raiz", *plataforma); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window-transfer: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(base, ec);
    return rc;
}
