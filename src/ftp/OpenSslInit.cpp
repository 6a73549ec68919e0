/*
 * Starts OpenSSL without its configuration file and reports success.
 */
#include "OpenSslInit.h"

#include <openssl/ssl.h>

namespace zev::ftp {

bool InitOpenSsl() {
    return OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
}

} // namespace zev::ftp
