#pragma once
// Host-name lookups that a cancel or a time limit can abandon. The system's
// resolver cannot be interrupted, so each lookup runs on a thread of its own:
// the caller stops waiting at once, and an answer that comes later goes nowhere.

#include "Reactor.h"

#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <string>

namespace zev::ftp {

class HostLookup {
public:
    // IPv4 addresses of `host`, waiting on the reactor (cancel, idle limit and
    // deadline apply). Throws Kind::Connection when the name is unknown.
    static asio::ip::tcp::resolver::results_type Resolve(Reactor& reactor, const std::string& host,
                                                         std::uint16_t port);
};

} // namespace zev::ftp
