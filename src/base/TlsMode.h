#pragma once

namespace zev {

enum class TlsMode {
    Off,         // plain FTP (the default)
    WhenOffered, // AUTH TLS when FEAT lists it, else plain
    Required     // AUTH TLS or fail
};

} // namespace zev
