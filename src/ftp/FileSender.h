#pragma once
// Linux: a plain upload handed from the file to the socket inside the kernel
// (sendfile), without copying every byte through our memory.

#include "Channel.h"
#include "LocalFile.h"

#include <cstddef>
#include <functional>

namespace zev::ftp {

class FileSender {
public:
    // False when sendfile cannot be used here (another system, TLS, not a
    // regular file); nothing has been sent then.
    static bool Usable(Channel& data, const LocalFile& file);

    // Sends the file from its start to its end. Throws Kind::Connection when the
    // stream breaks and Kind::LocalFile when the file cannot be read.
    static void Send(Channel& data, LocalFile& file,
                     const std::function<void(std::size_t)>& onPiece);
};

} // namespace zev::ftp
