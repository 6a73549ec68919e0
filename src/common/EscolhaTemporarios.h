#pragma once
// Where an upload's files go before their final rename, and which leftovers of
// earlier uploads may be removed for that: the program touches only the file
// the user chose and the files it made itself. Qt-free, UTF-8; the upload
// window lists the folder, measures what is asked, and carries the result out.

#include "FragmentosEnvio.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zev {

// One entry of the folder's listing, as the server spells it. The size is the
// listing's, or SIZE's where the window measured it; the time is MDTM's digits
// where the window asked for it and the server answered, else empty.
struct RemotoListado {
    std::string nome;
    bool diretorio = false;
    std::int64_t tamanho = -1;
    std::string hora;
};

struct PedidoTemporarios {
    std::string servidor; // as the record names it
    std::string pasta;    // as PWD gives it
    std::vector<RemotoListado> listagem;
    std::vector<std::string> finais; // the files' final names, in sending order
    // Leftovers whose DELE the server refused during this choice: they stay,
    // and their names are taken.
    std::vector<std::string> recusados;
    std::int64_t agora = 0; // seconds since 1970, UTC
};

struct EscolhaTemporarios {
    // One per final name: its temporary name, or nullopt when none is free.
    std::vector<std::optional<std::string>> temporarios;
    // Leftovers of this program, as listed, under a chosen name: they go
    // first, so that the new content is not appended to them. Each is
    // forgotten by the record once deleted.
    std::vector<std::string> apagar;
    // What the record learns from the listing: fragments gone or changed are
    // forgotten; one whose size was unknown is now measured.
    MudancasRegistro registro;
};

// The listed names the window measures before choosing: those of recorded
// fragments of this folder. Their size (SIZE where the listing gives none) and
// modification time (MDTM) decide whether they are still the program's own.
std::vector<std::string> NomesAMedir(const RegistroFragmentos& registro,
                                     const std::string& servidor, const std::string& pasta,
                                     const std::vector<RemotoListado>& listagem);

// A listed file is left alone unless it is a leftover the record holds and it
// is still the same file: the recorded size and modification time (where one
// was recorded) both agree, or, for a send the server took before the session
// was lost, it holds no more than was sent. Each final name takes the first
// free name of TemporarioRemotoLivre, counting such leftovers as free and, in a
// batch, the names the other files take (their final and temporary names) as
// taken. Names compare as ChaveNoServidor makes them; a record entry means the
// listed file of exactly its spelling where there is one.
EscolhaTemporarios EscolheTemporarios(const PedidoTemporarios& pedido,
                                      const RegistroFragmentos& registro);

// The record before the files go: each temporary name is recorded as intended,
// so that the record is never behind what the server may hold.
MudancasRegistro IntencoesDeEnvio(const std::string& servidor, const std::string& pasta,
                                  const std::vector<std::string>& temporarios,
                                  const std::vector<std::int64_t>& tamanhosLocais,
                                  std::int64_t agora);

// How one file's send ended, for the record.
struct FimDeEnvio {
    std::string temporario;
    bool enviado = false; // under its final name now
    bool aceito = false;  // the server took the APPE (its 1xx reply)
    // Measured after the failure while the session stood: the size, and the
    // time where MDTM answered.
    bool medido = false;
    std::int64_t tamanho = -1;
    std::string hora;
    std::int64_t tamanhoLocal = 0; // the most the send could have left
};

// The record after the files went: a name the server never took (or that the
// new file left by its rename) is forgotten; what a send the server took left
// is recorded as measured or, when the session was lost, as taken with its
// size unknown.
MudancasRegistro RegistroAposEnvio(const std::string& servidor, const std::string& pasta,
                                   const std::vector<FimDeEnvio>& fins, std::int64_t agora);

} // namespace zev
