/*
 * Turns byte counts and local clock readings into the texts and bar values of a transfer window.
 * AtualizaProcesso stores the sample instant, derives the rate, and from the rate the remaining
 * time; the rate stays in EstadoProgresso, so a refresh that cannot recompute it reuses the last
 * one. The bar functions must be given the same total, because the total alone picks their scale.
 * The installed clock is shared state, held in an atomic pointer.
 */
#include "Progresso.h"

#include "Funcoes.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace zev {
namespace {

class RelogioSistema : public RelogioLocal {
public:
    HoraDoDia Agora() const override {
        const auto agora = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(agora);
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &t);
#else
        localtime_r(&t, &local);
#endif
        const auto desdeEpoca =
            std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch());
        // The remainder is negative for instants before 1970, hence the clamp to 0 in the result.
        const int milis = static_cast<int>(desdeEpoca.count() % 1000);
        return HoraDoDia::De(local.tm_hour, local.tm_min, local.tm_sec, milis < 0 ? 0 : milis);
    }
};

const RelogioSistema relogioSistema;
std::atomic<const RelogioLocal*> relogioAtual{nullptr};

std::string DoisDigitos(int n) {
    return Zeros(std::to_string(n), 2);
}

// The elapsed time written as a time of day. A negative difference (past
// midnight) shows its magnitude, the way a date-less clock value prints.
std::string TextoDiferenca(HoraDoDia inicio, HoraDoDia agora) {
    // From 23:59:50 to 00:00:10 the difference is -86,380,000 ms, shown as 23:59:40.
    std::int32_t ms = std::abs(agora.ms - inicio.ms) % 86'400'000;
    return TextoHora(HoraDoDia{ms}).substr(0, 8);
}

std::string TrocaSeparadores(const std::string& texto) {
    std::string out;
    for (char c : texto) {
        if (c == '.') {
            continue;
        }
        out += c == ',' ? '.' : c;
    }
    return out;
}

} // namespace

std::string TextoHora(HoraDoDia h) {
    const int s = h.ms / 1000;
    return DoisDigitos(s / 3600) + ":" + DoisDigitos(s / 60 % 60) + ":" + DoisDigitos(s % 60);
}

const RelogioLocal& Relogio() {
    const RelogioLocal* r = relogioAtual.load();
    return r ? *r : relogioSistema;
}

void DefineRelogio(const RelogioLocal* relogio) {
    relogioAtual.store(relogio);
}

FigurasProgresso AtualizaProcesso(EstadoProgresso& estado, HoraDoDia agora) {
    FigurasProgresso f;
    estado.agora = agora;
    if (estado.transferido <= 0) {
        return f;
    }
    f.textos = true;
    f.tempo = TextoDiferenca(estado.inicio, estado.agora);

    // Whole seconds of each clock reading, as the clock texts give them.
    const std::int32_t decorridos =
        Hora_Seg(TextoHora(estado.agora)) - Hora_Seg(TextoHora(estado.inicio));
    // Zero within the first clock second and negative past midnight: both keep the earlier rate,
    // and zero would divide by zero. 1,536,000 bytes moved in 10 s give 1500 / 10 = 150 KB/s.
    if (decorridos > 0) {
        const std::int64_t movido = estado.movido.value_or(estado.transferido);
        estado.taxa = Arredonda2(static_cast<double>(movido) / 1024.0 / decorridos);
    }

    const double kbRestantes = static_cast<double>(estado.total - estado.transferido) / 1024.0;
    double segRestantes = 0;
    // Without a positive rate there is no estimate, and legenda stays empty so the window keeps
    // its caption. 3072 KB left at 150 KB/s give 20.48 s.
    if (kbRestantes > 0 && estado.taxa > 0) {
        segRestantes = kbRestantes / estado.taxa;
    }
    if (segRestantes > 0) {
        // Beyond the 32-bit range the clock text is meaningless anyway.
        if (segRestantes > INT32_MAX) {
            segRestantes = INT32_MAX;
        }
        f.legenda = "TEMPO RESTANTE: " + Seg_Hora(ArredondaInteiro(segRestantes));
    }

    // Written with a comma, since TrocaSeparadores turns it into 0.00 just as it does the
    // formatted value.
    std::string porcento = "0,00";
    if (estado.total >= 1) {
        porcento = Apara(FormataNumero(2, static_cast<double>(estado.transferido) /
                                              static_cast<double>(estado.total) * 100.0));
    }
    f.porcento = Apara(TrocaSeparadores(porcento)) + " %";
    f.transferido = QtdeBytes(static_cast<double>(estado.transferido));
    f.taxa = Apara(FormataNumero(1, estado.taxa)) + " Kb/Seg.";
    return f;
}

int DeslocamentoBarra(std::int64_t total) {
    int deslocamento = 0;
    // 5 GiB is 5,368,709,120: one shift leaves 2,684,354,560, still above INT_MAX, and two leave
    // 1,342,177,280, so the result is 2.
    while ((total >> deslocamento) > INT_MAX) {
        ++deslocamento;
    }
    return deslocamento;
}

int MaximoBarra(std::int64_t total) {
    if (total <= 0) {
        return 0;
    }
    return static_cast<int>(total >> DeslocamentoBarra(total));
}

int PosicaoBarra(std::int64_t total, std::int64_t transferido) {
    if (total <= 0 || transferido <= 0) {
        return 0;
    }
    if (transferido > total) {
        transferido = total;
    }
    // Shifted by the total's amount, not by one of its own, so position and maximum share one
    // scale and a finished transfer lands exactly on the maximum.
    return static_cast<int>(transferido >> DeslocamentoBarra(total));
}

} // namespace zev
