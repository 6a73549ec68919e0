/*
 * Hands out the indexes of a batch's files to several session threads and counts the sessions
 * still at work. A session takes an index from Proximo and reports it through Termina, over and
 * over, until Proximo has none left to give. One mutex guards the cursor, the flags of the files
 * under way, the counts and the stop flag. Stopping only ends the handing out: a file already
 * taken can still be reported as ended.
 */
#include "AgendaLote.h"

#include <algorithm>

namespace zev {

// The setting is clamped before it meets the file count: 20 counts as 8 and 0 as 1. With 8 allowed
// and 3 files the result is 3, and an empty batch still gives 1.
int SessoesDoLote(int configuradas, std::size_t arquivos) {
    const int permitidas = std::clamp(configuradas, kConexoesMinimo, kConexoesMaximo);
    if (arquivos <= 1)
        return 1;
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(permitidas), arquivos));
}

AgendaLote::AgendaLote(std::size_t arquivos, int sessoes)
    : total_(arquivos), emCurso_(arquivos, false), sessoes_(std::max(sessoes, 1)) {}

std::optional<std::size_t> AgendaLote::Proximo() {
    const std::lock_guard<std::mutex> l(m_);
    if (parado_ || proximo_ >= total_)
        return std::nullopt;
    // Flagging and advancing happen under one lock, so two sessions cannot get the same index.
    emCurso_[proximo_] = true;
    return proximo_++;
}

void AgendaLote::Termina(std::size_t i) {
    const std::lock_guard<std::mutex> l(m_);
    // A second call for the same file, or one for a file not handed out, changes nothing, so
    // feitos_ cannot pass total_.
    if (i >= total_ || !emCurso_[i])
        return;
    emCurso_[i] = false;
    ++feitos_;
}

bool AgendaLote::SessaoRecusada() {
    const std::lock_guard<std::mutex> l(m_);
    // The window's own session is never an extra one: it stays.
    if (sessoes_ <= 1)
        return false;
    --sessoes_;
    return true;
}

void AgendaLote::SessaoEncerrada() {
    const std::lock_guard<std::mutex> l(m_);
    if (sessoes_ > 0)
        --sessoes_;
    if (sessoes_ == 0)
        parado_ = true;
}

void AgendaLote::Para() {
    const std::lock_guard<std::mutex> l(m_);
    parado_ = true;
}

bool AgendaLote::Parado() const {
    const std::lock_guard<std::mutex> l(m_);
    return parado_;
}

std::size_t AgendaLote::Feitos() const {
    const std::lock_guard<std::mutex> l(m_);
    return feitos_;
}

std::vector<std::size_t> AgendaLote::EmCurso() const {
    const std::lock_guard<std::mutex> l(m_);
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i < total_; ++i)
        if (emCurso_[i])
            r.push_back(i);
    return r;
}

int AgendaLote::Sessoes() const {
    const std::lock_guard<std::mutex> l(m_);
    return sessoes_;
}

std::string TextoLoteEmCurso(const std::vector<std::size_t>& numeros, std::size_t total,
                             std::size_t concluidos) {
    std::string texto;
    if (numeros.empty()) {
        texto = "ARQUIVOS DE " + std::to_string(total);
    } else {
        texto = numeros.size() == 1 ? "ARQUIVO " : "ARQUIVOS ";
        // The last number is joined by " E " and those before it by a comma: 4, 5 and 6 give "4, 5
        // E 6".
        for (std::size_t k = 0; k < numeros.size(); ++k) {
            if (k > 0)
                texto += k + 1 == numeros.size() ? " E " : ", ";
            texto += std::to_string(numeros[k]);
        }
        texto += " DE " + std::to_string(total);
    }
    if (concluidos > 0)
        texto +=
            " - " + std::to_string(concluidos) + (concluidos == 1 ? " CONCLUÍDO" : " CONCLUÍDOS");
    return texto;
}

} // namespace zev
