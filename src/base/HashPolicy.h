#pragma once

namespace zev {

// Whether a transfer is checked against the server's own hash of the file.
enum class HashPolicy {
    Off,         // never asked for (the default)
    WhenOffered, // compared where the server offers a hash; no check otherwise
    Required     // a server without a hash fails the transfer
};

} // namespace zev
