#include "WindowsRootStore.h"

#ifdef _WIN32

// windows.h first: wincrypt.h builds on its types.
#include <windows.h>

#include <wincrypt.h>

#include <openssl/x509.h>

namespace zev::ftp {

bool AddWindowsRootCertificates(SSL_CTX* ctx) {
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (store == nullptr)
        return false;
    X509_STORE* trusted = SSL_CTX_get_cert_store(ctx);
    int added = 0;
    PCCERT_CONTEXT cert = nullptr;
    while ((cert = CertEnumCertificatesInStore(store, cert)) != nullptr) {
        if ((cert->dwCertEncodingType & X509_ASN_ENCODING) == 0)
            continue;
        const unsigned char* der = cert->pbCertEncoded;
        X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(cert->cbCertEncoded));
        if (x509 == nullptr)
            continue; // a certificate OpenSSL cannot read is one it cannot trust either
        // A certificate already in the store (the same CA twice) is not an error.
        if (X509_STORE_add_cert(trusted, x509) == 1)
            ++added;
        X509_free(x509);
    }
    CertCloseStore(store, 0);
    return added > 0;
}

} // namespace zev::ftp

#endif
