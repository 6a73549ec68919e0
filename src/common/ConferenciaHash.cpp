/*
 * Builds the Portuguese messages about comparing hashes, with CR LF line ends, from two shared
 * pieces: the block showing both hashes and the sentence for a server that offers none.
 */
#include "ConferenciaHash.h"

namespace zev {

namespace {

// Opens with a blank line because the callers append it straight to their sentence. For "SHA-256"
// and "do arquivo enviado" the lines start "SHA-256 no servidor: " and "SHA-256 do arquivo
// enviado: ".
std::string Hashes(std::string_view algoritmo, std::string_view noServidor, std::string_view local,
                   std::string_view nomeLocal) {
    const std::string nome(algoritmo);
    return "\r\n\r\n" + nome + " no servidor: " + std::string(noServidor) + "\r\n" + nome + " " +
           std::string(nomeLocal) + ": " + std::string(local);
}

// Shared by both directions; each caller adds what became of its file, not stored or not
// downloaded.
const char* const kSemConferencia =
    "O servidor não oferece a conferência do conteúdo do arquivo, exigida pela configuração.";

} // namespace

std::string TextoConferido(std::string_view algoritmo) {
    return "Arquivo conferido pelo servidor (" + std::string(algoritmo) + ").";
}

std::string TextoEnvioNaoConfere(std::string_view algoritmo, std::string_view noServidor,
                                 std::string_view local) {
    return "O conteúdo do arquivo no servidor não confere com o arquivo enviado." +
           Hashes(algoritmo, noServidor, local, "do arquivo enviado");
}

std::string TextoDownloadNaoConfere(std::string_view algoritmo, std::string_view noServidor,
                                    std::string_view local) {
    return "O conteúdo do arquivo recebido não confere com o arquivo no servidor." +
           Hashes(algoritmo, noServidor, local, "do arquivo recebido");
}

std::string TextoEnvioSemConferencia() {
    return std::string(kSemConferencia) + "\r\n\r\nO arquivo não foi gravado no servidor.";
}

std::string TextoDownloadSemConferencia() {
    return std::string(kSemConferencia) + "\r\n\r\nO arquivo não foi baixado.";
}

} // namespace zev
