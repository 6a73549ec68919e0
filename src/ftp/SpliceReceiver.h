#pragma once
// Linux: a plain download moved from the socket to the file inside the kernel
// (splice through a pipe), without copying every byte through our memory.

#include "Channel.h"
#include "LocalFile.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace zev::ftp {

class SpliceReceiver {
public:
    // False when splicing cannot be used here (another system, TLS, a file that is
    // not a regular file, no pipe); nothing has been read then.
    static bool Usable(Channel& data, const LocalFile& file);

    // Moves the whole stream into the file; `spare` is used only when the file
    // system refuses splice writes. `onPiece` hears of each piece before it is
    // written, and may throw to keep it out of the file. Throws like Channel::ReadSome and
    // LocalFile::Write, and Kind::Cancelled after any piece once a cancel is requested.
    static void Receive(Channel& data, LocalFile& file, std::vector<char>& spare,
                        const std::function<void(std::size_t)>& onPiece);
};

} // namespace zev::ftp
