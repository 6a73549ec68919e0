/*
 * Hashes a stream of pieces on a worker thread, with a fixed set of buffers going round between
 * the two sides. Buffer takes one from the free list, Add queues it, and Work hashes it and puts
 * it back. The mutex guards both lists and the count of unfinished pieces, while hashing itself
 * runs unlocked. Finish belongs after the last Add, from the thread that fills the buffers.
 */
#include "Digest.h"

#include "OpenSslInit.h"

#include <openssl/evp.h>

namespace zev::ftp {

namespace {

// Enough for the transfer to fill one buffer and write it while the worker
// hashes another, with one more in each direction to even out the two paces.
constexpr std::size_t kPieces = 4;

const EVP_MD* Method(HashAlgorithm algorithm) {
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return EVP_sha256();
    case HashAlgorithm::Sha1:
        return EVP_sha1();
    case HashAlgorithm::Md5:
        return EVP_md5();
    }
    // Reached only by a value outside the enumerators; the constructor then starts out failed.
    return nullptr;
}

EVP_MD_CTX* Context(void* context) {
    return static_cast<EVP_MD_CTX*>(context);
}

} // namespace

Digest::Digest(HashAlgorithm algorithm)
    : algorithm_(algorithm), context_(EVP_MD_CTX_new()), pieces_(kPieces) {
    const EVP_MD* method = Method(algorithm);
    failed_ = !InitOpenSsl() || context_ == nullptr || method == nullptr ||
              EVP_DigestInit_ex(Context(context_), method, nullptr) != 1;
    // Not cleared: a small file touches only the first pages of one buffer.
    for (Piece& piece : pieces_) {
        piece.bytes = std::make_unique_for_overwrite<char[]>(kPieceSize);
        free_.push_back(&piece);
    }
    // Started last, since Work uses the lists and failed_ at once.
    worker_ = std::thread([this] { Work(); });
}

Digest::~Digest() {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        // Pieces not begun are dropped, so the join waits for at most the one being hashed; only
        // then may the context be freed.
        queue_.clear();
    }
    queued_.notify_all();
    worker_.join();
    EVP_MD_CTX_free(Context(context_));
}

char* Digest::Buffer() {
    if (!held_) {
        std::unique_lock lock(mutex_);
        while (free_.empty()) {
            transferWaiting_ = true;
            freed_.wait(lock);
            transferWaiting_ = false;
        }
        held_ = free_.back();
        free_.pop_back();
    }
    return held_->bytes.get();
}

void Digest::Add(std::size_t size) {
    Piece* piece = held_;
    if (!piece)
        return;
    held_ = nullptr;
    piece->size = size;
    std::unique_lock lock(mutex_);
    // No wake-up is needed: the only thread that waits for a free buffer is the one calling here.
    if (size == 0) {
        free_.push_back(piece);
        return;
    }
    queue_.push_back(piece);
    ++unfinished_;
    if (workerWaiting_)
        queued_.notify_one();
}

void Digest::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        while (queue_.empty() && !stopping_) {
            workerWaiting_ = true;
            queued_.wait(lock);
            workerWaiting_ = false;
        }
        if (queue_.empty())
            return;
        Piece* piece = queue_.front();
        queue_.pop_front();
        // After a failure pieces still go round unhashed, otherwise Buffer or Finish would wait
        // forever.
        const bool failed = failed_;
        lock.unlock();
        const bool ok =
            failed || EVP_DigestUpdate(Context(context_), piece->bytes.get(), piece->size) == 1;
        lock.lock();
        failed_ = failed_ || !ok;
        free_.push_back(piece);
        --unfinished_;
        if (transferWaiting_)
            freed_.notify_one();
    }
}

std::string Digest::Finish() {
    {
        std::unique_lock lock(mutex_);
        while (unfinished_ > 0) {
            transferWaiting_ = true;
            freed_.wait(lock);
            transferWaiting_ = false;
        }
    }
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Read without the lock: with nothing unfinished, the worker no longer writes failed_ or
    // touches the context.
    if (failed_ || EVP_DigestFinal_ex(Context(context_), value, &length) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xa7 gives "a", then "7".
        hex.push_back(kHex[value[i] >> 4]);
        hex.push_back(kHex[value[i] & 0xf]);
    }
    failed_ = true; // a context is finished once
    return hex;
}

} // namespace zev::ftp
