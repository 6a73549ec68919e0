#pragma once
// The progress figures of a transfer window, computed without any widget: the
// window feeds the state, takes back the texts and only puts them on screen.
// Instants are local times of day without a date, so a transfer that runs past
// midnight sees a negative difference (the figures then behave as the windows
// always did: the elapsed text wraps and the rate stops being recomputed).

#include <cstdint>
#include <optional>
#include <string>

namespace zev {

// A local time of day, in milliseconds since midnight (0 .. 86'399'999).
struct HoraDoDia {
    std::int32_t ms = 0;
    static HoraDoDia De(int hora, int minuto, int segundo, int milis = 0) {
        return HoraDoDia{((hora * 60 + minuto) * 60 + segundo) * 1000 + milis};
    }
    friend bool operator==(const HoraDoDia&, const HoraDoDia&) = default;
};

// "HH:MM:SS" of a time of day (fractions of a second dropped).
std::string TextoHora(HoraDoDia h);

// Where the windows read the current local time of day; tests install their own.
class RelogioLocal {
public:
    virtual ~RelogioLocal() = default;
    virtual HoraDoDia Agora() const = 0;
};

// The clock in use: the system's unless a test installed another.
const RelogioLocal& Relogio();
// Installs `relogio` (not owned; it must outlive its use); nullptr restores the
// system's clock.
void DefineRelogio(const RelogioLocal* relogio);

// The state one refresh reads and updates. Counts are 64-bit so that files of
// 2 GiB and more show their true figures.
struct EstadoProgresso {
    std::int64_t total = 0;       // bytes to transfer
    std::int64_t transferido = 0; // bytes transferred so far
    HoraDoDia inicio;             // when the transfer started
    HoraDoDia agora;              // sample instant of the latest refresh
    double taxa = 0;              // average rate, KB/s (1 KB = 1024 bytes), two decimals
    // Bytes that actually moved, where they are not the bytes transferred (a
    // transfer that went on after a lost connection read some again, and had
    // some already): the rate counts only these.
    std::optional<std::int64_t> movido;
};

// What a refresh shows. With nothing transferred yet only the bar moves, and
// every text keeps what it held (`textos` is false).
struct FigurasProgresso {
    bool textos = false;
    std::string tempo;                  // elapsed time, "HH:MM:SS"
    std::optional<std::string> legenda; // new window caption, or none to keep it
    std::string porcento;               // "12.34 %"
    std::string transferido;            // size text of the bytes transferred
    std::string taxa;                   // "1.500,0 Kb/Seg."
};

// One refresh at the instant `agora`: stores it as the sample instant,
// recomputes the rate when a whole second has gone by since the start, and
// returns every text.
FigurasProgresso AtualizaProcesso(EstadoProgresso& estado, HoraDoDia agora);

// The progress bar counts in int: totals beyond its range are shifted right by
// this many bits for the bar only.
int DeslocamentoBarra(std::int64_t total);
// Bar maximum and position for a total and a count, within 0 .. maximum.
int MaximoBarra(std::int64_t total);
int PosicaoBarra(std::int64_t total, std::int64_t transferido);

} // namespace zev
