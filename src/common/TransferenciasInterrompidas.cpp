/*
 * Keeps a list of transfers that stopped part-way, reads and writes it as tab-separated text, and
 * decides which entries have lapsed. Le sends every line it accepts through Anota, so text and
 * memory follow one rule for duplicates. Direction, server, folder, remote name and local path
 * together are the key that Anota, Esquece and Acha compare. Vencidas changes nothing itself: it
 * hands back what to forget and which files to delete, and the caller carries that out.
 */
#include "TransferenciasInterrompidas.h"

#include "FragmentosEnvio.h"
#include "Funcoes.h"

#include <algorithm>
#include <charconv>

namespace zev {
namespace {

// Must match the fields Texto writes and the indices Le reads: a line with any other count is
// skipped, so a changed format drops old lines.
constexpr std::size_t kCampos = 10;

// True when the whole text is one number that fits: "12x", " 12", "+12" and an overflowing value
// are refused, "-1" is accepted. `valor` may already hold 12 when "12x" fails, so don't use it
// after false.
bool Numero(std::string_view t, std::int64_t& valor) {
    const auto lido = std::from_chars(t.data(), t.data() + t.size(), valor);
    return !t.empty() && lido.ec == std::errc() && lido.ptr == t.data() + t.size();
}

// Temporary name, sizes and times are left out of the key, so a new attempt at the same transfer
// replaces the old entry.
bool MesmaTransferencia(const TransferenciaInterrompida& t, SentidoTransferencia sentido,
                        std::string_view servidor, std::string_view pasta,
                        std::string_view nomeRemoto, std::string_view local) {
    return t.sentido == sentido && t.servidor == servidor && t.pasta == pasta &&
           t.nomeRemoto == nomeRemoto && t.local == local;
}

} // namespace

RegistroInterrompidas RegistroInterrompidas::Le(std::string_view texto) {
    RegistroInterrompidas r;
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        // A last line without LF gives npos: substr then takes all that is left and this empties
        // the text, which ends the loop.
        texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);
        if (!linha.empty() && linha.back() == '\r')
            linha.remove_suffix(1);
        std::string_view campos[kCampos];
        std::size_t n = 0;
        for (;;) {
            const auto tab = linha.find('\t');
            // Tested before storing, so an eleventh field is not written past the array. With nine
            // tabs the loop ends at n = 10; with ten tabs it comes back here and n becomes 11,
            // which the check below refuses.
            if (n == kCampos) {
                n = kCampos + 1; // a field too many
                break;
            }
            campos[n++] = linha.substr(0, tab);
            if (tab == std::string_view::npos)
                break;
            linha.remove_prefix(tab + 1);
        }
        if (n != kCampos)
            continue;
        TransferenciaInterrompida t;
        if (campos[0] == "D")
            t.sentido = SentidoTransferencia::Download;
        else if (campos[0] == "E")
            t.sentido = SentidoTransferencia::Envio;
        else
            continue;
        std::int64_t hora = 0;
        // An empty time stays nullopt, so "unknown" is not confused with a time of 0.
        if (!campos[7].empty()) {
            if (!Numero(campos[7], hora))
                continue;
            t.hora = hora;
        }
        // The size may be -1 for unknown, but a negative partial count is refused, and so is an
        // entry without a temporary name or local path.
        if (!DecodificaCampo(campos[1], t.servidor) || !DecodificaCampo(campos[2], t.pasta) ||
            !DecodificaCampo(campos[3], t.nomeRemoto) ||
            !DecodificaCampo(campos[4], t.temporario) || !DecodificaCampo(campos[5], t.local) ||
            !Numero(campos[6], t.tamanho) || !Numero(campos[8], t.parcial) ||
            !Numero(campos[9], t.anotadoEm) || t.temporario.empty() || t.local.empty() ||
            t.parcial < 0)
            continue;
        // Two lines with the same key leave one entry: the later line's data in the earlier one's
        // place.
        r.Anota(t);
    }
    return r;
}

std::string RegistroInterrompidas::Texto() const {
    std::string s;
    for (const TransferenciaInterrompida& t : lista_) {
        s += t.sentido == SentidoTransferencia::Download ? 'D' : 'E';
        for (const std::string* campo :
             {&t.servidor, &t.pasta, &t.nomeRemoto, &t.temporario, &t.local})
            s += '\t' + CodificaCampo(*campo);
        s += '\t' + std::to_string(t.tamanho) + '\t' + (t.hora ? std::to_string(*t.hora) : "") +
             '\t' + std::to_string(t.parcial) + '\t' + std::to_string(t.anotadoEm) + '\n';
    }
    return s;
}

void RegistroInterrompidas::Anota(const TransferenciaInterrompida& t) {
    for (TransferenciaInterrompida& existente : lista_) {
        if (MesmaTransferencia(existente, t.sentido, t.servidor, t.pasta, t.nomeRemoto, t.local)) {
            existente = t;
            return;
        }
    }
    lista_.push_back(t);
}

void RegistroInterrompidas::Esquece(const TransferenciaInterrompida& t) {
    std::erase_if(lista_, [&t](const TransferenciaInterrompida& e) {
        return MesmaTransferencia(e, t.sentido, t.servidor, t.pasta, t.nomeRemoto, t.local);
    });
}

// The pointer leads into the record's own vector: copy the entry before calling Anota or Esquece,
// which may move or overwrite it.
const TransferenciaInterrompida* RegistroInterrompidas::Acha(SentidoTransferencia sentido,
                                                             std::string_view servidor,
                                                             std::string_view pasta,
                                                             std::string_view nomeRemoto,
                                                             std::string_view local) const {
    const auto it = std::find_if(lista_.begin(), lista_.end(), [&](const auto& t) {
        return MesmaTransferencia(t, sentido, servidor, pasta, nomeRemoto, local);
    });
    return it == lista_.end() ? nullptr : &*it;
}

ArrumacaoInterrompidas Vencidas(const RegistroInterrompidas& registro, std::int64_t agora,
                                const TamanhoLocal& tamanhoLocal) {
    ArrumacaoInterrompidas a;
    for (const TransferenciaInterrompida& t : registro.Transferencias()) {
        // Exactly 30 days (2,592,000 seconds) is still kept; one second more is old.
        const bool velha = agora - t.anotadoEm > kValidadeInterrompidaSegundos;
        if (t.sentido == SentidoTransferencia::Envio) {
            // The fragment on the server is the fragments' record's business.
            if (velha || !tamanhoLocal(t.local))
                a.esquecer.push_back(t);
            continue;
        }
        const std::optional<std::int64_t> parcial = tamanhoLocal(t.temporario);
        if (!parcial) {
            a.esquecer.push_back(t);
            continue;
        }
        // With 500 bytes recorded and 500 on disk after 31 days, the entry is forgotten and the
        // copy listed for deletion. With 700 on disk the entry goes at any age and the file stays.
        const bool nossa = *parcial == t.parcial;
        if (velha || !nossa)
            a.esquecer.push_back(t);
        if (velha && nossa)
            a.apagar.push_back(t.temporario);
    }
    return a;
}

std::string TextoPerguntaRetomada(std::int64_t feito, std::int64_t total) {
    return "Existe uma transferência interrompida deste arquivo (" +
           QtdeBytes(static_cast<double>(feito)) + " de " + QtdeBytes(static_cast<double>(total)) +
           "). Deseja continuar de onde parou?";
}

// `aposQueda` changes the wording for SemRetomada and ArquivoMudou; the sentence for
// DadosNaoConferem is the same either way.
std::string TextoRecomecoDoInicio(SentidoTransferencia sentido, MotivoRecomeco motivo,
                                  bool aposQueda) {
    const bool download = sentido == SentidoTransferencia::Download;
    const std::string feito = download ? "baixado" : "enviado";
    switch (motivo) {
    case MotivoRecomeco::Nenhum:
        return {};
    case MotivoRecomeco::SemRetomada:
        return "O servidor não permite continuar uma transferência de onde parou: " +
               std::string(aposQueda ? "depois da queda da conexão " : "") + "o arquivo foi " +
               feito + " novamente desde o início.";
    case MotivoRecomeco::ArquivoMudou:
        return std::string(download ? "O arquivo mudou no servidor "
                                    : "O arquivo mudou no computador ") +
               (aposQueda ? "enquanto a conexão estava perdida"
                          : "desde a transferência interrompida") +
               ": ele foi " + feito + " novamente desde o início.";
    case MotivoRecomeco::DadosNaoConferem:
        return download ? "Os dados já recebidos não conferiam com o arquivo do servidor: ele foi "
                          "baixado novamente desde o início."
                        : "Os dados já enviados não conferiam com o arquivo do computador: ele "
                          "foi enviado novamente desde o início.";
    }
    return {};
}

} // namespace zev
