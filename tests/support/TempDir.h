#pragma once

#include <filesystem>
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

} // namespace zev::test
