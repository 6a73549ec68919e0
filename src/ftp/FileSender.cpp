/*
 * Uploads a file by repeated sendfile calls until one reports the end of the file. Usable has to
 * be asked first, because Send does not check the conditions again.
 */
#include "FileSender.h"

#include "FtpError.h"

#ifdef __linux__
#include <cerrno>
#include <cstring>
#include <sys/sendfile.h>
#include <sys/stat.h>
#endif

namespace zev::ftp {

#ifdef __linux__

bool FileSender::Usable(Channel& data, const LocalFile& file) {
    struct stat info {};
    return !data.Secure() && ::fstat(file.Descriptor(), &info) == 0 && S_ISREG(info.st_mode);
}

void FileSender::Send(Channel& data, LocalFile& file,
                      const std::function<void(std::size_t)>& onPiece) {
    // One call moves at most this much, so the work event keeps its pace.
    constexpr std::size_t kPiece = 4 << 20;
    const int socket = data.NativeHandle();
    const int source = file.Descriptor();
    // sendfile advances this offset and leaves the descriptor's own position alone, so sending
    // starts at byte 0 whatever was read before, and a retry goes on after the last byte taken.
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::sendfile(socket, source, &offset, kPiece);
        if (n > 0) {
            if (onPiece)
                onPiece(static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0)
            return; // the end of the file
        // The socket takes no more for now; waiting here avoids a busy loop.
        if (errno == EAGAIN) {
            data.WaitWritable();
            continue;
        }
        if (errno == EINTR)
            continue;
        // These errors concern the socket; the remaining ones are reported against the local file.
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN)
            throw FtpError(FtpError::Kind::Connection,
                           std::string("connection broken: ") + std::strerror(errno));
        throw FtpError(FtpError::Kind::LocalFile,
                       "cannot read " + file.Path() + ": " + std::strerror(errno));
    }
}

#else

bool FileSender::Usable(Channel&, const LocalFile&) {
    return false;
}

void FileSender::Send(Channel&, LocalFile&, const std::function<void(std::size_t)>&) {}

#endif

} // namespace zev::ftp
