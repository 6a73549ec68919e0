#pragma once
// What the transfer windows tell of the comparison of a file with the server's
// own hash of it. Qt-free, UTF-8; the algorithm as the engine names it
// ("SHA-256").

#include <string>
#include <string_view>

namespace zev {

// The line under a transfer's success text once the hashes agreed.
std::string TextoConferido(std::string_view algoritmo);

// A failed transfer whose hash on the server differs from the hash of the
// bytes moved: the sentence, then both hashes.
std::string TextoEnvioNaoConfere(std::string_view algoritmo, std::string_view noServidor,
                                 std::string_view local);
std::string TextoDownloadNaoConfere(std::string_view algoritmo, std::string_view noServidor,
                                    std::string_view local);

// A transfer the settings refused because the server offers no hash.
std::string TextoEnvioSemConferencia();
std::string TextoDownloadSemConferencia();

} // namespace zev
