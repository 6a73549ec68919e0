#include "SpliceReceiver.h"

#include "FtpError.h"

#ifdef __linux__
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zev::ftp {

#ifdef __linux__
namespace {

constexpr std::size_t kPipeSize = 1 << 20;

class Pipe {
public:
    Pipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0)
            ends_[0] = ends_[1] = -1;
        else
            ::fcntl(ends_[1], F_SETPIPE_SZ, static_cast<int>(kPipeSize));
    }
    ~Pipe() {
        for (int fd : ends_)
            if (fd >= 0)
                ::close(fd);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Open() const { return ends_[0] >= 0; }
    int In() const { return ends_[1]; }
    int Out() const { return ends_[0]; }

private:
    int ends_[2];
};

[[noreturn]] void FileFailure(const LocalFile& file) {
    const int error = errno;
    throw FtpError(FtpError::Kind::LocalFile,
                   "cannot write " + file.Path() + ": " + std::strerror(error), error);
}

// Empties `count` bytes of the pipe into the file; falls back to read and write
// for good when the file system takes no splice.
void Drain(const Pipe& pipe, LocalFile& file, std::size_t count, bool& spliceFile,
           std::vector<char>& spare) {
    while (count > 0 && spliceFile) {
        const ssize_t n =
            ::splice(pipe.Out(), nullptr, file.Descriptor(), nullptr, count, SPLICE_F_MOVE);
        if (n > 0) {
            count -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
            spliceFile = false;
        } else {
            FileFailure(file);
        }
    }
    while (count > 0) {
        const ssize_t n = ::read(pipe.Out(), spare.data(), std::min(count, spare.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            FileFailure(file);
        file.Write(spare.data(), static_cast<std::size_t>(n));
        count -= static_cast<std::size_t>(n);
    }
}

} // namespace

bool SpliceReceiver::Usable(Channel& data, const LocalFile& file) {
    struct stat info {};
    return !data.Secure() && ::fstat(file.Descriptor(), &info) == 0 && S_ISREG(info.st_mode);
}

void SpliceReceiver::Receive(Channel& data, LocalFile& file, std::vector<char>& spare,
                             const std::function<void(std::size_t)>& onPiece) {
    Pipe pipe;
    if (!pipe.Open())
        throw FtpError(FtpError::Kind::LocalFile, "no pipe: " + std::string(std::strerror(errno)));
    const int socket = data.NativeHandle();
    bool spliceFile = true;
    for (;;) {
        const ssize_t n = ::splice(socket, nullptr, pipe.In(), nullptr, kPipeSize,
                                   SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        if (n == 0)
            return; // the server closed the stream: a clean end
        if (n < 0) {
            if (errno == EAGAIN) {
                data.WaitReadable();
                continue;
            }
            if (errno == EINTR)
                continue;
            throw FtpError(FtpError::Kind::Connection,
                           std::string("connection broken: ") + std::strerror(errno));
        }
        // Told before the piece reaches the file, so the caller may refuse it.
        if (onPiece)
            onPiece(static_cast<std::size_t>(n));
        Drain(pipe, file, static_cast<std::size_t>(n), spliceFile, spare);
        // A disk slower than the network never lets the socket run dry, so the
        // wait above may never come: a cancel is looked at after every piece.
        data.NoteMoved(static_cast<std::size_t>(n));
    }
}

#else

bool SpliceReceiver::Usable(Channel&, const LocalFile&) {
    return false;
}

void SpliceReceiver::Receive(Channel&, LocalFile&, std::vector<char>&,
                             const std::function<void(std::size_t)>&) {}

#endif

} // namespace zev::ftp
