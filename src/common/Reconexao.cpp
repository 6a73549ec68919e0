/*
 * Hands out growing waits from a fixed table, one per lost connection in a row, until the table is
 * used up; MoveuDados starts it over.
 */
#include "Reconexao.h"

#include <array>

namespace zev {

namespace {
constexpr std::array<int, TentativasReconexao::kMaximo> kEsperasMs = {2000, 4000, 8000, 15000,
                                                                      30000};
} // namespace

TentativasReconexao::TentativasReconexao(int porcentoEspera)
    : porcento_(porcentoEspera < 0 ? 0 : porcentoEspera) {}

std::optional<int> TentativasReconexao::ProximaEspera() {
    if (tentativa_ >= kMaximo)
        return std::nullopt;
    const int espera = kEsperasMs[static_cast<std::size_t>(tentativa_)];
    ++tentativa_;
    // Widened before multiplying, as 30000 times a large percentage overflows int; at 10 percent,
    // 2000 ms becomes 200.
    return static_cast<int>(static_cast<long long>(espera) * porcento_ / 100);
}

std::string TextoReconectando(int tentativa, int total) {
    return "CONEXÃO PERDIDA - RECONECTANDO (TENTATIVA " + std::to_string(tentativa) + " DE " +
           std::to_string(total) + ")";
}

} // namespace zev
