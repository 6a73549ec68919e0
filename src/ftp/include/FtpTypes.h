#pragma once

#include "DateTime.h"
#include "HashPolicy.h"
#include "TlsMode.h"

#include <cstdint>
#include <string>

namespace zev::ftp {

enum class ItemType { File, Directory, Other };

enum class WorkMode { Read, Write };

// The rules and the settings share these; they live in the base library.
using zev::DateTime;
using zev::HashPolicy;
using zev::TlsMode;

// The hashes of a whole file the client compares with the server's, best first.
enum class HashAlgorithm { Sha256, Sha1, Md5 };

// "SHA-256", "SHA-1", "MD5": the name the user is shown and HASH uses.
inline const char* HashAlgorithmName(HashAlgorithm algorithm) {
    switch (algorithm) {
    case HashAlgorithm::Sha256:
        return "SHA-256";
    case HashAlgorithm::Sha1:
        return "SHA-1";
    case HashAlgorithm::Md5:
        return "MD5";
    }
    return "";
}

// The server's hash of a file beside the hash of the bytes the client moved,
// both in lower-case hexadecimal.
struct HashComparison {
    HashAlgorithm algorithm = HashAlgorithm::Sha256;
    std::string local;
    std::string remote;
    bool Matches() const { return !local.empty() && local == remote; }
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
    // Whether Put and Get hash what they move for a comparison with the
    // server's hash of the file (CompareHash).
    HashPolicy hashCheck = HashPolicy::Off;
};

} // namespace zev::ftp
