#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace zev::test {

// A fresh folder under /tmp, removed with everything inside when it goes away.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "zev-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder (parents created) and returns its path.
    std::filesystem::path WriteFile(const std::filesystem::path& relative,
                                    std::string_view content) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file, byte for byte (empty when it cannot be read).
inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The engine takes and gives local paths as UTF-8; a narrow std::string turned
// into a path is read in the Windows ANSI code page there, so names with accents
// cross between the two only through these.
inline std::filesystem::path Utf8ToPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace zev::test
