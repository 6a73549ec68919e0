#pragma once
// The certificates a Windows program trusts: the ROOT system store, read
// through CryptoAPI into OpenSSL's store (OpenSSL does not read it itself).

#include <openssl/ssl.h>

namespace zev::ftp {

// Adds every certificate of the ROOT system store to the context's store.
// False when the store cannot be opened or holds no usable certificate.
bool AddWindowsRootCertificates(SSL_CTX* ctx);

} // namespace zev::ftp
