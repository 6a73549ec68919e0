#include "TlsSupport.h"

#include "FtpError.h"
#include "OpenSslInit.h"
#include "WindowsRootStore.h"

#include <asio/ip/address.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace zev::ftp {

namespace {

// A Windows program trusts what Windows trusts; OpenSSL's compiled-in folder
// does not exist on a customer's machine.
int LoadSystemStore(SSL_CTX* ctx) {
#ifdef _WIN32
    return AddWindowsRootCertificates(ctx) ? 1 : 0;
#else
    return SSL_CTX_set_default_verify_paths(ctx);
#endif
}

} // namespace

std::unique_ptr<asio::ssl::context> MakeTlsContext(const std::string& caFile) {
    if (!InitOpenSsl())
        throw FtpError(FtpError::Kind::Tls, "OpenSSL could not be started");
    auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    SSL_CTX* ctx = context->native_handle();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // AES-128-GCM first: as safe as the others, and the cheapest for both ends on
    // processors with AES instructions, where a server that follows the client's
    // order would otherwise pick AES-256-GCM.
    SSL_CTX_set_ciphersuites(ctx, "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:"
                                  "TLS_CHACHA20_POLY1305_SHA256");
    // Data connections resume the control connection's session.
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT);
    const int loaded = caFile.empty() ? LoadSystemStore(ctx)
                                      : SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr);
    if (loaded != 1)
        throw FtpError(FtpError::Kind::Tls, caFile.empty()
                                                ? "cannot load the system certificate store"
                                                : "cannot load CA file " + caFile);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    return context;
}

void ExpectPeerName(SSL* ssl, const std::string& host) {
    asio::error_code notAddress;
    asio::ip::make_address(host, notAddress);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (!notAddress) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(ssl, host.c_str());
    }
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
}

std::string DescribeTlsFailure(SSL* ssl, const std::string& otherwise) {
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK)
        return std::string("certificate rejected: ") + X509_verify_cert_error_string(verify);
    return otherwise;
}

} // namespace zev::ftp
