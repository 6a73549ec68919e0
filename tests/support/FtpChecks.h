#pragma once
// Checks the engine's tests share against every server: the FtpError a call
// must throw, and the folder of every kind of entry with what its listing must
// show. Header only: the engine's tests include it, and the support library
// itself does not need the engine.

#include "FtpError.h"
#include "FtpTypes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zev::test {

// The FtpError `fn` throws; a test failure (and a stand-in error) when it
// throws none.
template <class Fn> ftp::FtpError Failure(Fn&& fn) {
    try {
        fn();
    } catch (const ftp::FtpError& e) {
        return e;
    }
    ADD_FAILURE() << "no FtpError";
    return ftp::FtpError(ftp::FtpError::Kind::Protocol, "none");
}

inline const ftp::ListEntry* FindEntry(const std::vector<ftp::ListEntry>& entries,
                                       const std::string& name) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const ftp::ListEntry& e) { return e.FileName == name; });
    return it == entries.end() ? nullptr : &*it;
}

inline constexpr std::int64_t kFiveGiB = 5LL << 30;

// Contents of a file to send: bytes that change with their place and the seed,
// so a piece moved, doubled or left out shows.
inline std::string Pattern(std::size_t size, int seed) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7 + static_cast<std::size_t>(seed)) & 0xFF);
    return data;
}

// Names that differ only in letter case, an empty file, accents and spaces, a
// folder with a file in it, an empty folder and a 5 GiB file (sparse: nothing
// is written).
inline void WriteEveryKindOfEntry(const TempDir& root) {
    root.WriteFile("Caixa.txt", "12345");
    root.WriteFile("CAIXA.txt", "1");
    root.WriteFile("vazio.dat", "");
    root.WriteFile("relatório de ação.pdf", "xy");
    root.WriteFile("com espaço/dentro.txt", "x");
    std::filesystem::create_directory(root.path() / "Notas");
    { std::ofstream grande(root.path() / "grande.bin"); }
    std::filesystem::resize_file(root.path() / "grande.bin", kFiveGiB);
}

struct ExpectedEntry {
    std::string name;
    ftp::ItemType type;
    std::int64_t size; // -2: not checked
};

// What a listing of the folder of WriteEveryKindOfEntry shows.
inline std::vector<ExpectedEntry> EveryKindOfEntry() {
    using ftp::ItemType;
    return {
        {"Caixa.txt", ItemType::File, 5},         {"CAIXA.txt", ItemType::File, 1},
        {"vazio.dat", ItemType::File, 0},         {"relatório de ação.pdf", ItemType::File, 2},
        {"com espaço", ItemType::Directory, -2},  {"Notas", ItemType::Directory, -2},
        {"grande.bin", ItemType::File, kFiveGiB},
    };
}

// Each wanted entry is listed with its type, its size (where checked) and a date.
inline void ExpectEntries(const std::vector<ftp::ListEntry>& entries,
                          const std::vector<ExpectedEntry>& wanted) {
    for (const ExpectedEntry& want : wanted) {
        SCOPED_TRACE(want.name);
        const ftp::ListEntry* entry = FindEntry(entries, want.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Type, want.type);
        if (want.size != -2) {
            EXPECT_EQ(entry->Size, want.size);
        }
        EXPECT_TRUE(entry->ModifiedDate.Valid());
    }
}

} // namespace zev::test
