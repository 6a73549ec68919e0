// The engine starts OpenSSL without its configuration file. The file planted
// under OPENSSL_CONF here would make every hash and every TLS context fail if
// it were read. Run on its own (as ctest runs each test), this is the
// process's first use of OpenSSL.

#include "Digest.h"
#include "TlsSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace zev::ftp {
namespace {

void PlantaConfiguracao() {
    const std::string arquivo = std::string(ZEV_TEST_SUPPORT_DIR) + "/openssl-plantado.cnf";
#ifdef _WIN32
    _putenv_s("OPENSSL_CONF", arquivo.c_str());
#else
    setenv("OPENSSL_CONF", arquivo.c_str(), 1);
#endif
}

TEST(OpenSslInit, AConfigurationFileUnderOpensslConfIsNeverRead) {
    PlantaConfiguracao();
    Digest digest(HashAlgorithm::Sha256);
    std::memcpy(digest.Buffer(), "abc", 3);
    digest.Add(3);
    EXPECT_EQ(digest.Finish(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_NO_THROW(MakeTlsContext(""));
}

} // namespace
} // namespace zev::ftp
