/*
 * Opens, reads, writes and closes local files through unbuffered stdio streams. The static
 * functions open a stream and hand it to a LocalFile, which owns it until Close or the destructor.
 * Errors pass through errno to Fail, which throws an FtpError naming the path. Whoever writes
 * should end with Close, since the destructor drops the result of fclose.
 */
#include "LocalFile.h"

#include "FtpError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zev::ftp {
namespace {

std::filesystem::path Utf8Path(const std::string& path) {
    // A char8_t source makes the path constructor read UTF-8 on every platform; plain char would
    // be read in the native narrow encoding, which on Windows is a code page.
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

std::FILE* OpenUtf8(const std::string& path, const char* mode) {
#ifdef _WIN32
    const std::filesystem::path p = Utf8Path(path);
    const std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(p.c_str(), wmode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    // Saved first, because building the message may change errno.
    const int error = errno;
    throw FtpError(FtpError::Kind::LocalFile, what + " " + path + ": " + std::strerror(error),
                   error);
}

} // namespace

LocalFile LocalFile::OpenForReading(const std::string& utf8Path) {
    std::FILE* f = OpenUtf8(utf8Path, "rb");
    if (f == nullptr)
        Fail("cannot open", utf8Path);
    std::setvbuf(f, nullptr, _IONBF, 0);
    return LocalFile(f, utf8Path);
}

LocalFile LocalFile::Create(const std::string& utf8Path) {
#ifdef _WIN32
    std::FILE* f = OpenUtf8(utf8Path, "wb");
#else
    // An existing file is emptied only when it holds something. Linux's ext4
    // writes a whole file out while closing it once it was emptied on opening,
    // even when it was empty already: a download into the empty file the window
    // made to reserve its name would wait for the disk at its end.
    std::FILE* f = nullptr;
    const int fd = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct stat info {};
        // Mode "wb" empties nothing here: fdopen never truncates, so ftruncate has to do it.
        if (::fstat(fd, &info) != 0 || (info.st_size != 0 && ::ftruncate(fd, 0) != 0) ||
            (f = ::fdopen(fd, "wb")) == nullptr) {
            const int error = errno;
            ::close(fd);
            // close may have changed errno, and Fail below reports it.
            errno = error;
        }
    }
#endif
    if (f == nullptr)
        Fail("cannot create", utf8Path);
    std::setvbuf(f, nullptr, _IONBF, 0);
    return LocalFile(f, utf8Path);
}

LocalFile LocalFile::OpenForContinuing(const std::string& utf8Path, std::int64_t offset) {
    // Not opened for appending: a splice into a file in append mode is refused.
    std::FILE* f = OpenUtf8(utf8Path, "r+b");
    if (f == nullptr)
        Fail("cannot open", utf8Path);
    // Owns the stream from here on, so a throw below still closes it.
    LocalFile file(f, utf8Path);
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::error_code error;
    // An offset past the end lengthens the file with zero bytes rather than cutting it.
    std::filesystem::resize_file(Utf8Path(utf8Path), static_cast<std::uintmax_t>(offset), error);
    if (error) {
        errno = error.value();
        Fail("cannot cut", utf8Path);
    }
    file.Seek(offset);
    return file;
}

std::int64_t LocalFile::RegularFileSize(const std::string& utf8Path) {
    std::error_code error;
    const std::filesystem::path p = Utf8Path(utf8Path);
    if (!std::filesystem::is_regular_file(p, error))
        return -1;
    const std::uintmax_t size = std::filesystem::file_size(p, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

LocalFile::LocalFile(LocalFile&& other) noexcept
    : file_(other.file_), path_(std::move(other.path_)) {
    // Otherwise both destructors would close the same stream.
    other.file_ = nullptr;
}

LocalFile::~LocalFile() {
    if (file_ != nullptr)
        std::fclose(file_);
}

std::size_t LocalFile::Read(char* data, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const std::size_t n = std::fread(data + total, 1, size - total, file_);
        total += n;
        // fread gives 0 both at the end and on an error; only ferror tells them apart.
        if (n == 0) {
            if (std::ferror(file_))
                Fail("cannot read", path_);
            break;
        }
    }
    return total;
}

void LocalFile::Seek(std::int64_t offset) {
#ifdef _WIN32
    const int failed = _fseeki64(file_, offset, SEEK_SET);
#else
    const int failed = fseeko(file_, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (failed != 0)
        Fail("cannot seek in", path_);
}

void LocalFile::Write(const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file_) != size)
        Fail("cannot write", path_);
}

int LocalFile::Descriptor() const {
    return fileno(file_);
}

void LocalFile::Close() {
    // Cleared before fclose, which ends the stream even when it fails: the destructor must not
    // close it again. A second Close does nothing.
    std::FILE* f = file_;
    file_ = nullptr;
    if (f != nullptr && std::fclose(f) != 0)
        Fail("cannot write", path_);
}

} // namespace zev::ftp
