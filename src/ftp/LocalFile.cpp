#include "LocalFile.h"

#include "FtpError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zev::ftp {
namespace {

std::FILE* OpenUtf8(const std::string& path, const char* mode) {
#ifdef _WIN32
    const std::filesystem::path p(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
    const std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(p.c_str(), wmode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw FtpError(FtpError::Kind::LocalFile, what + " " + path + ": " + std::strerror(errno));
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
    std::FILE* f = OpenUtf8(utf8Path, "wb");
    if (f == nullptr)
        Fail("cannot create", utf8Path);
    std::setvbuf(f, nullptr, _IONBF, 0);
    return LocalFile(f, utf8Path);
}

LocalFile::LocalFile(LocalFile&& other) noexcept
    : file_(other.file_), path_(std::move(other.path_)) {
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
        if (n == 0) {
            if (std::ferror(file_))
                Fail("cannot read", path_);
            break;
        }
    }
    return total;
}

void LocalFile::Write(const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file_) != size)
        Fail("cannot write", path_);
}

int LocalFile::Descriptor() const {
    return fileno(file_);
}

void LocalFile::Close() {
    std::FILE* f = file_;
    file_ = nullptr;
    if (f != nullptr && std::fclose(f) != 0)
        Fail("cannot write", path_);
}

} // namespace zev::ftp
