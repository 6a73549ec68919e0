#pragma once
// The attempts a transfer window makes to connect again after the connection
// was lost in the middle of a transfer: how many in a row, how long to wait
// before each, and the status line shown meanwhile. Qt-free, UTF-8.

#include <optional>
#include <string>

namespace zev {

class TentativasReconexao {
public:
    // Attempts in a row before the transfer is given up.
    static constexpr int kMaximo = 5;

    // `porcentoEspera` scales the waits (100: 2, 4, 8, 15 and 30 seconds); the
    // tests shorten them this way.
    explicit TentativasReconexao(int porcentoEspera = 100);

    // The connection was lost: the wait before the next attempt, in
    // milliseconds, or none once the attempts in a row are spent.
    std::optional<int> ProximaEspera();
    // The attempt the latest wait led to: 1 to kMaximo (0 before any).
    int Tentativa() const { return tentativa_; }
    // A resumed transfer moved data again: a line that drops now and then
    // never runs out of attempts.
    void MoveuDados() { tentativa_ = 0; }

private:
    int porcento_;
    int tentativa_ = 0;
};

// "CONEXÃO PERDIDA - RECONECTANDO (TENTATIVA 2 DE 5)"
std::string TextoReconectando(int tentativa, int total);

} // namespace zev
