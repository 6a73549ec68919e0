#pragma once
// A local file read or written in large unbuffered blocks: each Write is one
// system call for the whole block, which keeps downloads at disk speed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zev::ftp {

class LocalFile {
public:
    static LocalFile OpenForReading(const std::string& utf8Path);
    // Made anew: an existing file of that name is emptied.
    static LocalFile Create(const std::string& utf8Path);
    // An existing file, cut to its first `offset` bytes, written on from there:
    // a download continued where it stopped.
    static LocalFile OpenForContinuing(const std::string& utf8Path, std::int64_t offset);
    // The size of a regular file (links followed); -1 for anything else or
    // nothing at all.
    static std::int64_t RegularFileSize(const std::string& utf8Path);

    LocalFile(LocalFile&& other) noexcept;
    LocalFile& operator=(LocalFile&&) = delete;
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;
    ~LocalFile();

    // Fewer bytes than asked only at the end of the file. Throws Kind::LocalFile.
    std::size_t Read(char* data, std::size_t size);
    // The next Read starts at byte `offset`.
    void Seek(std::int64_t offset);
    void Write(const char* data, std::size_t size);
    // For writers that bypass stdio (the file is unbuffered, nothing is pending).
    int Descriptor() const;
    const std::string& Path() const { return path_; }
    // Throws Kind::LocalFile when the data could not be stored.
    void Close();

private:
    LocalFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

    std::FILE* file_;
    std::string path_;
};

} // namespace zev::ftp
