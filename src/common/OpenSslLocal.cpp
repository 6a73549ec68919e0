/*
 * Starts OpenSSL with configuration loading switched off, and throws if that start fails.
 */
#include "OpenSslLocal.h"

#include <openssl/crypto.h>

#include <stdexcept>

namespace zev {

void IniciaOpenSsl() {
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) != 1) {
        throw std::runtime_error("OpenSSL could not be started");
    }
}

} // namespace zev
