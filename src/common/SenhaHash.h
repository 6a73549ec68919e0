#pragma once
// The firm's login password is kept only as a salted PBKDF2-HMAC-SHA256 hash:
// "pbkdf2-sha256$ITER$SALT_HEX$HASH_HEX".

#include <string>
#include <string_view>

namespace zev {

class SenhaHash {
public:
    static constexpr int kIteracoes = 200000;
    static constexpr std::size_t kTamanhoSal = 16;
    static constexpr std::size_t kTamanhoHash = 32;

    // A new line for the password, with a fresh random salt. Throws
    // std::runtime_error when the system gives no random bytes.
    static std::string Gera(std::string_view senha, int iteracoes = kIteracoes);

    // Whether the password matches the stored line, in constant time over the
    // hash. A malformed line never matches.
    static bool Verifica(std::string_view senha, std::string_view armazenada);
};

} // namespace zev
