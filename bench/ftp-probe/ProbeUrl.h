#pragma once
// ftp://USER@HOST:PORT/DIR as ftp-probe takes it.

#include <cstdint>
#include <optional>
#include <string>

struct ProbeUrl {
    std::string user = "anonymous";
    std::string host;
    std::uint16_t port = 21;
    std::string dir; // percent-decoded, without the leading "/"; empty: the login folder
};

std::optional<ProbeUrl> ParseProbeUrl(const std::string& text);
