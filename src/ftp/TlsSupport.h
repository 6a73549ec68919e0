#pragma once
// OpenSSL settings of explicit FTPS: peer certificate checked against the system
// store (or a given CA file) and against the host name or address we dialled.

#include <asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace zev::ftp {

// Throws FtpError(Kind::Tls) when the CA file cannot be loaded.
std::unique_ptr<asio::ssl::context> MakeTlsContext(const std::string& caFile);
// SNI for names, and the name or IP address the certificate must carry.
void ExpectPeerName(SSL* ssl, const std::string& host);
// The certificate check's verdict when it failed, otherwise `otherwise`.
std::string DescribeTlsFailure(SSL* ssl, const std::string& otherwise);

} // namespace zev::ftp
