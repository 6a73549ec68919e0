#include "Digest.h"

#include <openssl/evp.h>

namespace zev::ftp {

namespace {

const EVP_MD* Method(HashAlgorithm algorithm) {
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return EVP_sha256();
    case HashAlgorithm::Sha1:
        return EVP_sha1();
    case HashAlgorithm::Md5:
        return EVP_md5();
    }
    return nullptr;
}

EVP_MD_CTX* Context(void* context) {
    return static_cast<EVP_MD_CTX*>(context);
}

} // namespace

Digest::Digest(HashAlgorithm algorithm) : algorithm_(algorithm), context_(EVP_MD_CTX_new()) {
    const EVP_MD* method = Method(algorithm);
    failed_ = context_ == nullptr || method == nullptr ||
              EVP_DigestInit_ex(Context(context_), method, nullptr) != 1;
    worker_ = std::thread([this] { Work(); });
}

Digest::~Digest() {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    EVP_MD_CTX_free(Context(context_));
}

void Digest::WaitIdle(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return !pending_; });
}

void Digest::Settle() {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
}

void Digest::Add(const char* data, std::size_t size) {
    if (size == 0)
        return;
    {
        std::unique_lock lock(mutex_);
        WaitIdle(lock);
        piece_ = data;
        pieceSize_ = size;
        pending_ = true;
    }
    changed_.notify_all();
}

void Digest::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_)
            return;
        const char* data = piece_;
        const std::size_t size = pieceSize_;
        lock.unlock();
        const bool ok = failed_ || EVP_DigestUpdate(Context(context_), data, size) == 1;
        lock.lock();
        failed_ = failed_ || !ok;
        pending_ = false;
        changed_.notify_all();
    }
}

std::string Digest::Finish() {
    {
        std::unique_lock lock(mutex_);
        WaitIdle(lock);
    }
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (failed_ || EVP_DigestFinal_ex(Context(context_), value, &length) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[value[i] >> 4]);
        hex.push_back(kHex[value[i] & 0xf]);
    }
    failed_ = true; // a context is finished once
    return hex;
}

} // namespace zev::ftp
