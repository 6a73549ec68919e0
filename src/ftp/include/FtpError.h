#pragma once

#include <stdexcept>
#include <string>

namespace zev::ftp {

// Every failure of the client. A refused command carries the server's reply code
// and text; the message (what()) always holds the reply text when there is one.
class FtpError : public std::runtime_error {
public:
    enum class Kind {
        Reply,        // the server answered with a code the operation does not accept
        Connection,   // could not connect, or the connection broke
        Timeout,      // connect or idle time limit
        Cancelled,    // Cancel() from another thread
        Protocol,     // a reply that cannot be parsed
        InvalidName,  // a name with CR, LF or NUL: nothing was sent
        LocalFile,    // the local file could not be read or written
        NotConnected, // no connection
        Tls,          // handshake or certificate failure
        Oversized,    // a download went on past the size it was given
        HashMismatch, // the server's hash of a file differs from the hash of the bytes moved
        NoHash        // the settings require the server's hash of a file, and it gives none
    };

    FtpError(Kind kind, std::string message, int code = 0)
        : std::runtime_error(std::move(message)), kind_(kind), code_(code) {}

    Kind kind() const noexcept { return kind_; }
    // The server's reply code when the server answered: Kind::Reply, and
    // Kind::Tls when AUTH TLS was refused; the C library's error number (errno)
    // for Kind::LocalFile, which tells a full disk or a name too long from other
    // failures; 0 otherwise.
    int code() const noexcept { return code_; }
    bool permanent() const noexcept {
        return (kind_ == Kind::Reply || kind_ == Kind::Tls) && code_ >= 500 && code_ <= 599;
    }

private:
    Kind kind_;
    int code_;
};

} // namespace zev::ftp
