#pragma once
// The hash of the bytes a transfer moves, computed on a thread of its own while
// the transfer goes on: the network and the disk do not wait for it, and a
// large file is never read a second time.
//
// The bytes pass in buffers the digest owns and hands out again once hashed: the
// transfer fills one (and writes it to the file or the network) while the thread
// hashes the ones filled before, and only waits when every buffer is queued.

#include "FtpTypes.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zev::ftp {

class Digest {
public:
    // A piece handed on at once: large, so that the two threads meet rarely (each
    // meeting may wake the other, which costs most on a virtual machine). Measured
    // on a 1 GiB download: 256 KiB pieces took about a tenth longer than 1 MiB,
    // 2 and 4 MiB no shorter.
    static constexpr std::size_t kPieceSize = 1 << 20;

    explicit Digest(HashAlgorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    HashAlgorithm Algorithm() const { return algorithm_; }

    // The buffer of kPieceSize bytes to fill with the next piece; waits while
    // every buffer is still queued for hashing. Until Add, the same buffer.
    char* Buffer();
    // Hands on the first `size` bytes of the buffer Buffer() gave: they are
    // hashed after the pieces handed on before, and the buffer must not be
    // touched again. Size 0 only gives the buffer back.
    void Add(std::size_t size);
    // Waits for the last piece: the hash in lower-case hexadecimal, or empty
    // when the library failed (never taken for a match).
    std::string Finish();

private:
    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

    void Work();

    HashAlgorithm algorithm_;
    void* context_; // EVP_MD_CTX, kept out of the header
    bool failed_ = false;

    std::vector<Piece> pieces_;
    Piece* held_ = nullptr; // given out by Buffer, not handed on yet

    std::mutex mutex_;
    // Each side is woken only when it waits: the worker for a queued piece, the
    // transfer for a free buffer or for the queue to run empty.
    std::condition_variable queued_;
    std::condition_variable freed_;
    bool workerWaiting_ = false;
    bool transferWaiting_ = false;
    std::vector<Piece*> free_;
    std::deque<Piece*> queue_;
    std::size_t unfinished_ = 0; // queued or being hashed
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace zev::ftp
