#pragma once
// The hash of the bytes a transfer moves, computed on a thread of its own while
// the transfer goes on: the network and the disk do not wait for it, and a
// large file is never read a second time.

#include "FtpTypes.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace zev::ftp {

class Digest {
public:
    explicit Digest(HashAlgorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    HashAlgorithm Algorithm() const { return algorithm_; }

    // Hands on the next piece once the one before is hashed. The piece's bytes
    // must stay as they are until the next Add or Finish returns, so a caller
    // fills another buffer meanwhile.
    void Add(const char* data, std::size_t size);
    // Waits until the piece handed on last is hashed, so its bytes may change.
    void Settle();
    // Waits for the last piece: the hash in lower-case hexadecimal, or empty
    // when the library failed (never taken for a match).
    std::string Finish();

private:
    void Work();
    // Waits, with the lock held, until no piece is pending.
    void WaitIdle(std::unique_lock<std::mutex>& lock);

    HashAlgorithm algorithm_;
    void* context_; // EVP_MD_CTX, kept out of the header
    bool failed_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    const char* piece_ = nullptr;
    std::size_t pieceSize_ = 0;
    bool pending_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace zev::ftp
