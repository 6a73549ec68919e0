#pragma once
// TLS on one of our sockets, driven through OpenSSL directly: records come off
// the socket into OpenSSL's own buffer and are decrypted from there into the
// caller's memory, and the records of one write leave in one send. Waiting for
// the socket is left to the caller, so cancel and time limits still apply.

#include <asio/ip/tcp.hpp>

#include <openssl/ssl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zev::ftp {

class TlsLink {
public:
    enum class Need { Readable, Writable };
    // Blocks until the socket is ready as asked; may throw (cancel, time limit).
    using Wait = std::function<void(Need)>;

    // The socket must stay open and in non-blocking mode while the link lives.
    TlsLink(SSL_CTX* context, asio::ip::tcp::socket& socket, Wait wait);
    ~TlsLink();
    TlsLink(const TlsLink&) = delete;
    TlsLink& operator=(const TlsLink&) = delete;

    // Client handshake with the peer checks of TlsSupport; `reuse` (may be null)
    // is offered for session resumption. Throws Kind::Tls.
    void Handshake(const std::string& host, SSL_SESSION* reuse);
    // At least one byte, and as many as arrived up to `size`; 0 once the peer has
    // closed TLS with close_notify. A stream that ends without it throws
    // Kind::Connection, as any broken connection does.
    std::size_t ReadSome(char* data, std::size_t size);
    // Encrypts and sends all of it. Throws Kind::Connection.
    void Write(const char* data, std::size_t size);
    // Sends our close_notify; a peer that is already gone is no failure here.
    void Shutdown();
    SSL* Handle() const { return ssl_; }

private:
    static int ReceiveFromSocket(BIO* bio, char* data, int size);
    static int QueueForSocket(BIO* bio, const char* data, int size);
    void SendQueued();
    [[noreturn]] void Broken(int sslError);

    asio::ip::tcp::socket& socket_;
    Wait wait_;
    SSL* ssl_ = nullptr;
    // Records written by OpenSSL and not yet handed to the socket.
    std::vector<char> queued_;
    asio::error_code socketError_;
};

} // namespace zev::ftp
