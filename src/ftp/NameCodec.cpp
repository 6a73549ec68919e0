/*
 * Converts names in both directions, unchanged in UTF-8 mode and through code page 1252 otherwise;
 * outgoing names are checked first in either mode.
 */
#include "NameCodec.h"

#include "Cp1252.h"
#include "FtpError.h"

namespace zev::ftp {

std::string NameCodec::ToWire(std::string_view name) const {
    // The length 3 is given because the NUL would otherwise end the search set early.
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw FtpError(FtpError::Kind::InvalidName,
                       "a name with a line break or NUL cannot be sent");
    if (utf8_)
        return std::string(name);
    auto converted = Utf8ParaCp1252(name);
    if (!converted)
        throw FtpError(FtpError::Kind::InvalidName,
                       "the name has characters the server cannot receive: " + std::string(name));
    return *converted;
}

std::string NameCodec::FromWire(std::string_view wire) const {
    if (utf8_)
        return std::string(wire);
    return Cp1252ParaUtf8(wire);
}

} // namespace zev::ftp
