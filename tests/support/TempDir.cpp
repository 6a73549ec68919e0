// TempDir on both builds of the tests. On Windows (under Wine)
// scripts/test-windows sets ZEV_TEST_TMP to a folder on the drive Z: (the
// Linux root), so the Linux test servers started by the process broker can
// serve the same folder.

#include "TempDir.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <cstdint>
#include <cstdlib>
#include <random>
#else
#include <cerrno>
#include <stdlib.h>
#endif

namespace zev::test {

#ifdef _WIN32

namespace {

std::filesystem::path Base() {
    const char* configured = std::getenv("ZEV_TEST_TMP");
    if (configured != nullptr && *configured != '\0') {
        return configured;
    }
    return std::filesystem::temp_directory_path();
}

} // namespace

TempDir::TempDir(std::string_view prefix) {
    const auto base = Base();
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / (std::string(prefix) + "-" + std::to_string(gen() % 100000000));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = std::move(candidate);
            return;
        }
        if (ec) {
            throw std::system_error(ec, "create_directory " + candidate.string());
        }
    }
    throw std::runtime_error("no fresh temporary folder under " + base.string());
}

#else

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = "/tmp/" + std::string(prefix) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

#endif

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::WriteFile(const std::filesystem::path& relative,
                                         std::string_view content) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + full.string());
    }
    return full;
}

} // namespace zev::test
