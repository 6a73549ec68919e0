#pragma once

#include <cstdint>
#include <string>

namespace zev::ftp {

enum class ItemType { File, Directory, Other };

enum class WorkMode { Read, Write };

enum class TlsMode {
    Off,         // plain FTP (the default)
    WhenOffered, // AUTH TLS when FEAT lists it, else plain
    Required     // AUTH TLS or fail
};

// A calendar date and time exactly as the listing gives it (no time-zone change).
struct DateTime {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool Valid() const { return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31; }
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct ListEntry {
    std::string FileName; // UTF-8, spelled as the server lists it
    ItemType Type = ItemType::Other;
    DateTime ModifiedDate;
    std::int64_t Size = -1; // -1 when the listing gives none
    friend bool operator==(const ListEntry&, const ListEntry&) = default;
};

struct ClientSettings {
    std::string host;
    std::uint16_t port = 21;
    std::string user;
    std::string password;
    TlsMode tls = TlsMode::Off;
    // PEM file of the authorities that may sign the server's certificate; empty
    // means the system store.
    std::string caFile;
    int connectTimeoutSeconds = 30;
    // No progress on the control or data connection for this long ends the call.
    int idleTimeoutSeconds = 60;
};

} // namespace zev::ftp
