#pragma once
// Names and paths between the API (UTF-8) and the wire: UTF-8 when the server
// announced UTF8, otherwise the Windows code page 1252.

#include <string>
#include <string_view>

namespace zev::ftp {

class NameCodec {
public:
    void SetUtf8(bool utf8) { utf8_ = utf8; }
    bool Utf8() const { return utf8_; }

    // Throws FtpError(Kind::InvalidName) for CR, LF or NUL (they would end or
    // split the command line) and for a character the code page lacks.
    std::string ToWire(std::string_view name) const;
    std::string FromWire(std::string_view wire) const;

private:
    bool utf8_ = false;
};

} // namespace zev::ftp
