#pragma once

#include "DateTime.h"
#include "TlsMode.h"

#include <cstdint>
#include <string>

namespace zev::ftp {

enum class ItemType { File, Directory, Other };

enum class WorkMode { Read, Write };

// The rules and the settings share these two; they live in the base library.
using zev::DateTime;
using zev::TlsMode;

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
