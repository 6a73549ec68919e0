#include "ProbeUrl.h"

#include <cctype>

namespace {

std::optional<std::string> PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Checking both digits first keeps std::stoi from throwing; a trailing "%4" fails because
        // i + 2 equals the size.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return std::nullopt;
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

} // namespace

std::optional<ProbeUrl> ParseProbeUrl(const std::string& text) {
    const std::string scheme = "ftp://";
    if (text.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    std::string rest = text.substr(scheme.size());
    ProbeUrl url;
    const auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        auto dir = PercentDecode(rest.substr(slash + 1));
        if (!dir)
            return std::nullopt;
        url.dir = *dir;
    }
    // The user goes before the port is sought, or the colon in "a:b@host" would start the port.
    const auto at = authority.rfind('@');
    if (at != std::string::npos) {
        auto user = PercentDecode(authority.substr(0, at));
        if (!user)
            return std::nullopt;
        url.user = *user;
        authority.erase(0, at + 1);
    }
    const auto colon = authority.rfind(':');
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // At most five digits, checked before std::stoi, cannot overflow it; "99999" then fails
        // the range test.
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
            return std::nullopt;
        url.port = static_cast<std::uint16_t>(std::stoi(port));
        authority.erase(colon);
    }
    if (authority.empty())
        return std::nullopt;
    url.host = authority;
    return url;
}
