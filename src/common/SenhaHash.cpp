/*
 * Makes and checks password lines built on PBKDF2 with SHA-256. Gera draws a salt, derives the
 * hash and writes prefix, iteration count, salt and hash as one line; Verifica takes such a line
 * apart, derives again with the line's own salt, count and hash length, and compares. Because
 * these parameters travel in the line, a new default count leaves existing lines usable. Both
 * begin with IniciaOpenSsl, ahead of the other libcrypto work, and both hold the count to the same
 * bounds, so Gera writes no count that Verifica refuses.
 */
#include "SenhaHash.h"

#include "OpenSslLocal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zev {
namespace {

constexpr std::string_view kPrefixo = "pbkdf2-sha256$";
// Bounds a stored line may ask for: enough to reject a tampered line that would
// make every login spin, or one weakened to a handful of rounds.
constexpr long kMinIteracoes = 1000;
constexpr long kMaxIteracoes = 10'000'000;

std::string Hex(const std::vector<unsigned char>& bytes) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kDigitos[b >> 4];
        out += kDigitos[b & 0x0F];
    }
    return out;
}

// Reads two digits per byte, the high one first: "a7" gives 10 * 16 + 7 = 167. Empty text counts
// as malformed, so a line without salt or hash is refused.
std::optional<std::vector<unsigned char>> DeHex(std::string_view texto) {
    if (texto.empty() || texto.size() % 2 != 0) {
        return std::nullopt;
    }
    auto valor = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    std::vector<unsigned char> out;
    out.reserve(texto.size() / 2);
    for (std::size_t i = 0; i < texto.size(); i += 2) {
        const int a = valor(texto[i]);
        const int b = valor(texto[i + 1]);
        if (a < 0 || b < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<unsigned char>(a * 16 + b));
    }
    return out;
}

std::optional<std::vector<unsigned char>> Deriva(std::string_view senha,
                                                 const std::vector<unsigned char>& sal,
                                                 int iteracoes, std::size_t tamanho) {
    // OpenSSL takes the length as int, and a longer password would not survive the cast.
    if (senha.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    std::vector<unsigned char> out(tamanho);
    if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), sal.data(),
                          static_cast<int>(sal.size()), iteracoes, EVP_sha256(),
                          static_cast<int>(out.size()), out.data()) != 1) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::string SenhaHash::Gera(std::string_view senha, int iteracoes) {
    IniciaOpenSsl();
    if (iteracoes < kMinIteracoes || iteracoes > kMaxIteracoes) {
        throw std::invalid_argument("SenhaHash: iteration count out of range");
    }
    std::vector<unsigned char> sal(kTamanhoSal);
    if (RAND_bytes(sal.data(), static_cast<int>(sal.size())) != 1) {
        throw std::runtime_error("SenhaHash: no random bytes for the salt");
    }
    const auto hash = Deriva(senha, sal, iteracoes, kTamanhoHash);
    if (!hash) {
        throw std::runtime_error("SenhaHash: key derivation failed");
    }
    return std::string(kPrefixo) + std::to_string(iteracoes) + "$" + Hex(sal) + "$" + Hex(*hash);
}

bool SenhaHash::Verifica(std::string_view senha, std::string_view armazenada) {
    IniciaOpenSsl();
    if (!armazenada.starts_with(kPrefixo)) {
        return false;
    }
    armazenada.remove_prefix(kPrefixo.size());
    const auto d1 = armazenada.find('$');
    if (d1 == std::string_view::npos) {
        return false;
    }
    const auto d2 = armazenada.find('$', d1 + 1);
    // Exactly two separators may follow the prefix, whose own "$" is already removed.
    if (d2 == std::string_view::npos || armazenada.find('$', d2 + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view textoIter = armazenada.substr(0, d1);
    // Nine digits reach at most 999,999,999, which fits a 32-bit long, so the sum below cannot
    // overflow; the bounds check then keeps the later cast to int in range.
    if (textoIter.empty() || textoIter.size() > 9) {
        return false;
    }
    long iteracoes = 0;
    for (char c : textoIter) {
        if (c < '0' || c > '9') {
            return false;
        }
        iteracoes = iteracoes * 10 + (c - '0');
    }
    if (iteracoes < kMinIteracoes || iteracoes > kMaxIteracoes) {
        return false;
    }
    const auto sal = DeHex(armazenada.substr(d1 + 1, d2 - d1 - 1));
    const auto esperado = DeHex(armazenada.substr(d2 + 1));
    // The stored hash sets how many bytes are derived, so its length is bounded both ways: a very
    // short one would match many passwords, a very long one would cost extra derivation.
    if (!sal || !esperado || esperado->size() < 16 || esperado->size() > 64) {
        return false;
    }
    const auto obtido = Deriva(senha, *sal, static_cast<int>(iteracoes), esperado->size());
    // Both buffers hold esperado->size() bytes, as CRYPTO_memcmp needs; its time does not depend
    // on where they differ.
    return obtido && CRYPTO_memcmp(obtido->data(), esperado->data(), esperado->size()) == 0;
}

} // namespace zev
