// The hash of a transfer computed beside it: pieces of any size, through more
// pieces than the digest has buffers, must give the hash of the bytes in order.

#include "Digest.h"
#include "FtpChecks.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace zev::ftp;
using namespace zev::test;

namespace {

std::string Hex(const std::string& data, const EVP_MD* method) {
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), value, &length, method, nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back("0123456789abcdef"[value[i] >> 4]);
        hex.push_back("0123456789abcdef"[value[i] & 0xf]);
    }
    return hex;
}

} // namespace

// Buffers are handed out again once hashed: a buffer filled before its piece
// was hashed, or pieces hashed out of order, give another hash.
TEST(Digest, PiecesOfEverySizeGiveTheHashOfTheWhole) {
    const std::size_t full = Digest::kPieceSize;
    const std::vector<std::size_t> sizes = {1,    full, 0,        full - 1, 17,   full,
                                            full, full, full / 2, full,     full, 3};
    std::size_t total = 0;
    for (std::size_t size : sizes)
        total += size;
    const std::string data = Pattern(total, 7);
    Digest digest(HashAlgorithm::Sha256);
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        char* buffer = digest.Buffer();
        EXPECT_EQ(digest.Buffer(), buffer) << "the same buffer until it is handed on";
        std::memcpy(buffer, data.data() + at, size);
        digest.Add(size);
        at += size;
    }
    EXPECT_EQ(digest.Finish(), Hex(data, EVP_sha256()));
}

TEST(Digest, NothingAddedIsTheHashOfNoBytes) {
    for (auto [algorithm, method] :
         {std::pair{HashAlgorithm::Sha1, EVP_sha1()}, std::pair{HashAlgorithm::Md5, EVP_md5()}}) {
        Digest digest(algorithm);
        EXPECT_EQ(digest.Finish(), Hex("", method));
    }
}

// A transfer that fails leaves pieces queued and a buffer given out: the digest
// is dropped without Finish, and must neither hang nor touch freed memory.
TEST(Digest, DroppedWithPiecesQueued) {
    Digest digest(HashAlgorithm::Sha256);
    for (int i = 0; i < 6; ++i) {
        std::memset(digest.Buffer(), i, Digest::kPieceSize);
        digest.Add(Digest::kPieceSize);
    }
    digest.Buffer();
}
