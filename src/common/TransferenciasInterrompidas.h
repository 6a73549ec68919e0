#pragma once
// The transfers that stopped part-way and may go on in a later run of the
// program: a download whose partial copy stays on the local disk under its
// temporary name, and an upload whose fragment stays on the server under its
// temporary name (the fragments' record says whether that fragment is still
// ours). Qt-free, UTF-8; where the record is kept is the windows' choice.
//
// Text form, as the fragments' record: one transfer a line, fields separated
// by tabs, ending in LF: direction ("D" download, "E" upload), server, folder,
// remote name, temporary name, local path, size, time (a number, or empty),
// bytes already there, when it was recorded (seconds since 1970, UTC). A tab,
// CR, LF or "%" inside a field is written as "%09", "%0D", "%0A" or "%25".
// Lines that do not read as a transfer are skipped.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

enum class SentidoTransferencia { Download, Envio };

struct TransferenciaInterrompida {
    SentidoTransferencia sentido = SentidoTransferencia::Download;
    std::string servidor; // the server as the windows name it (host, port, user)
    std::string pasta;    // the remote folder, as PWD gives it
    // Download: the file's name as the server spells it. Upload: its final name.
    std::string nomeRemoto;
    // Download: the local partial copy. Upload: the fragment's name on the server.
    std::string temporario;
    // Download: the local file it was going to become. Upload: the local file sent.
    std::string local;
    // The stamp of the file being copied when the copy began: the remote
    // file's (download) or the local file's (upload). Size -1 when unknown; the
    // time is only ever compared.
    std::int64_t tamanho = -1;
    std::optional<std::int64_t> hora;
    std::int64_t parcial = 0;   // the bytes the copy held when it stopped
    std::int64_t anotadoEm = 0; // seconds since 1970, UTC
    friend bool operator==(const TransferenciaInterrompida&,
                           const TransferenciaInterrompida&) = default;
};

// How long an interrupted transfer is remembered: an older one is forgotten,
// and its partial copy removed.
inline constexpr std::int64_t kValidadeInterrompidaSegundos = 30LL * 24 * 60 * 60;

class RegistroInterrompidas {
public:
    static RegistroInterrompidas Le(std::string_view texto);
    std::string Texto() const;

    // Records a transfer, replacing the one of the same direction, server,
    // folder, remote name and local path.
    void Anota(const TransferenciaInterrompida& t);
    void Esquece(const TransferenciaInterrompida& t);

    // The transfer of this file between this folder and this local path; nullptr when none.
    const TransferenciaInterrompida* Acha(SentidoTransferencia sentido, std::string_view servidor,
                                          std::string_view pasta, std::string_view nomeRemoto,
                                          std::string_view local) const;

    const std::vector<TransferenciaInterrompida>& Transferencias() const { return lista_; }

private:
    std::vector<TransferenciaInterrompida> lista_;
};

// What the record lets go of, and the local partial copies that go with it.
struct ArrumacaoInterrompidas {
    std::vector<TransferenciaInterrompida> esquecer;
    std::vector<std::string> apagar; // local partial copies, still as the program left them
};

// The size of a local file, nullopt when there is none.
using TamanhoLocal = std::function<std::optional<std::int64_t>(const std::string& caminho)>;

// A transfer recorded more than kValidadeInterrompidaSegundos before `agora`
// is forgotten, and so is one whose local file is gone (a download's partial
// copy, an upload's file to send). A download's partial copy is removed with
// it only while it is still the program's own: its size is the one recorded.
// A partial copy whose size is no longer the recorded one is forgotten and
// left where it is, as someone else's file.
ArrumacaoInterrompidas Vencidas(const RegistroInterrompidas& registro, std::int64_t agora,
                                const TamanhoLocal& tamanhoLocal);

// The question before a transfer goes on from where an earlier run left it:
// `feito` bytes of `total` are already there.
std::string TextoPerguntaRetomada(std::int64_t feito, std::int64_t total);

// Why a transfer that was to go on came again from its first byte.
enum class MotivoRecomeco {
    Nenhum,          // it went on
    SemRetomada,     // the server offers no REST, or refused it
    ArquivoMudou,    // the file being copied is no longer the one the copy began from
    DadosNaoConferem // the bytes already there are not the file's
};

// The sentence a transfer window adds to its closing box when a transfer that
// was to go on came again from its first byte; empty for Nenhum. `aposQueda`:
// it was to go on after a connection lost in the same window, rather than
// from where an earlier run of the program left it.
std::string TextoRecomecoDoInicio(SentidoTransferencia sentido, MotivoRecomeco motivo,
                                  bool aposQueda);

} // namespace zev
