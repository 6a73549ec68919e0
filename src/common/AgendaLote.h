#pragma once
// How a batch of files is spread over several sessions at once: how many
// sessions it opens, which file each session takes next, what a server that
// refuses an extra session means, and the band that shows the batch. Qt-free,
// UTF-8. Every member of AgendaLote may be called from any session's thread.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zev {

// ConexoesSimultaneas: its range and its value when the settings give none.
inline constexpr int kConexoesMinimo = 1;
inline constexpr int kConexoesMaximo = 8;
inline constexpr int kConexoesPadrao = 3;

// The sessions a batch of `arquivos` files runs on with `configuradas` allowed:
// never more than there are files, and always the window's own.
int SessoesDoLote(int configuradas, std::size_t arquivos);

class AgendaLote {
public:
    // `arquivos` files, handed out in their order over `sessoes` sessions (the
    // window's own and the extra ones it is about to open).
    AgendaLote(std::size_t arquivos, int sessoes);

    // The next file for a session, in the batch's order; none once every file
    // was handed out or the batch was stopped.
    std::optional<std::size_t> Proximo();
    // File `i` ended, whatever came of it.
    void Termina(std::size_t i);

    // An extra session could not be opened: the server refused the login (421,
    // too many connections from this address, a limit per user) or the
    // connection failed. The batch goes on with the sessions it has; it never
    // fails for it. False when the session was not an extra one to lose.
    bool SessaoRecusada();
    // A session ended for good (its line did not come back): the files it did
    // not take go to the others. When it was the last, nothing more is handed
    // out and the files left are told as not reached.
    void SessaoEncerrada();

    // Nothing more is handed out (the user cancelled).
    void Para();
    bool Parado() const;

    std::size_t Total() const { return total_; }
    std::size_t Feitos() const;
    // The files under way, in the batch's order.
    std::vector<std::size_t> EmCurso() const;
    // Sessions at work: those opened or still opening, less those lost.
    int Sessoes() const;

private:
    mutable std::mutex m_;
    const std::size_t total_;
    std::size_t proximo_ = 0;
    std::size_t feitos_ = 0;
    std::vector<bool> emCurso_;
    int sessoes_;
    bool parado_ = false;
};

// The batch's band while several sessions send: "ARQUIVOS 4, 5 E 6 DE 12"
// (numbers counted from 1, as "ARQUIVO 3 DE 12" for one at a time), then how
// many ended: " - 3 CONCLUÍDOS" ("1 CONCLUÍDO"; nothing while none has).
std::string TextoLoteEmCurso(const std::vector<std::size_t>& numeros, std::size_t total,
                             std::size_t concluidos);

} // namespace zev
