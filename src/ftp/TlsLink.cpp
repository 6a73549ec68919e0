#include "TlsLink.h"

#include "FtpError.h"
#include "TlsSupport.h"

#include <openssl/err.h>

#include <utility>

namespace zev::ftp {
namespace {

using Kind = FtpError::Kind;

bool WouldBlock(const asio::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

long ControlBio(BIO*, int command, long, void*) {
    // Everything is handed to the socket by SendQueued; a flush has nothing to do.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

std::string OpenSslReason() {
    const unsigned long code = ERR_peek_last_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return reason != nullptr ? reason : "";
}

} // namespace

TlsLink::TlsLink(SSL_CTX* context, asio::ip::tcp::socket& socket, Wait wait)
    : socket_(socket), wait_(std::move(wait)), ssl_(SSL_new(context)) {
    if (ssl_ == nullptr)
        throw FtpError(Kind::Tls, "cannot start TLS: " + OpenSslReason());
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zev socket");
        BIO_meth_set_read(m, &TlsLink::ReceiveFromSocket);
        BIO_meth_set_write(m, &TlsLink::QueueForSocket);
        BIO_meth_set_ctrl(m, &ControlBio);
        return m;
    }();
    BIO* bio = BIO_new(method);
    if (bio == nullptr) {
        SSL_free(ssl_);
        throw FtpError(Kind::Tls, "cannot start TLS: " + OpenSslReason());
    }
    BIO_set_data(bio, this);
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl_, bio, bio);
    // A receive takes whatever has arrived, up to a record and a bit, instead of
    // one call for each record's header and another for its body. A larger
    // buffer costs more than it saves: OpenSSL moves what is left of it to the
    // front before every record.
    SSL_set_read_ahead(ssl_, 1);
}

TlsLink::~TlsLink() {
    SSL_free(ssl_);
}

int TlsLink::ReceiveFromSocket(BIO* bio, char* data, int size) {
    auto* link = static_cast<TlsLink*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    asio::error_code error;
    const std::size_t n =
        link->socket_.read_some(asio::buffer(data, static_cast<std::size_t>(size)), error);
    if (!error)
        return static_cast<int>(n);
    if (WouldBlock(error)) {
        BIO_set_retry_read(bio);
        return -1;
    }
    if (error == asio::error::eof)
        return 0;
    link->socketError_ = error;
    return -1;
}

int TlsLink::QueueForSocket(BIO* bio, const char* data, int size) {
    auto* link = static_cast<TlsLink*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    link->queued_.insert(link->queued_.end(), data, data + size);
    return size;
}

void TlsLink::SendQueued() {
    std::size_t sent = 0;
    while (sent < queued_.size()) {
        asio::error_code error;
        sent +=
            socket_.write_some(asio::buffer(queued_.data() + sent, queued_.size() - sent), error);
        if (WouldBlock(error)) {
            wait_(Need::Writable);
        } else if (error) {
            queued_.clear();
            throw FtpError(Kind::Connection, "connection broken: " + error.message());
        }
    }
    queued_.clear();
}

void TlsLink::Handshake(const std::string& host, SSL_SESSION* reuse) {
    ExpectPeerName(ssl_, host);
    if (reuse != nullptr)
        SSL_set_session(ssl_, reuse);
    SSL_set_connect_state(ssl_);
    for (;;) {
        ERR_clear_error();
        const int result = SSL_connect(ssl_);
        const int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, result);
        try {
            SendQueued(); // our part of the exchange (or an alert) goes out first
        } catch (const FtpError& e) {
            if (e.kind() != Kind::Connection)
                throw;
            throw FtpError(Kind::Tls, std::string("TLS handshake failed: ") + e.what());
        }
        if (result == 1)
            return;
        if (error == SSL_ERROR_WANT_READ) {
            wait_(Need::Readable);
            continue;
        }
        std::string why = socketError_ ? socketError_.message() : OpenSslReason();
        if (why.empty())
            why = "the server closed the connection";
        throw FtpError(Kind::Tls, "TLS handshake failed: " + DescribeTlsFailure(ssl_, why));
    }
}

std::size_t TlsLink::ReadSome(char* data, std::size_t size) {
    ERR_clear_error();
    std::size_t got = 0;
    while (got < size) {
        std::size_t n = 0;
        const int ok = SSL_read_ex(ssl_, data + got, size - got, &n);
        const int error = ok == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, ok);
        if (!queued_.empty())
            SendQueued(); // a reply of the protocol's own, such as a key update
        if (ok == 1) {
            got += n;
            continue;
        }
        if (error == SSL_ERROR_WANT_READ) {
            if (got > 0)
                break;
            wait_(Need::Readable);
        } else if (error == SSL_ERROR_ZERO_RETURN) {
            // close_notify: what came before it is complete. TLS has each side
            // close its own direction: the server may wait for our close_notify
            // before its final reply, and counts a connection closed without it
            // as cut off.
            if ((SSL_get_shutdown(ssl_) & SSL_SENT_SHUTDOWN) == 0)
                Shutdown();
            break;
        } else if (error != SSL_ERROR_WANT_WRITE) {
            Broken(error);
        }
    }
    return got;
}

void TlsLink::Write(const char* data, std::size_t size) {
    ERR_clear_error();
    std::size_t done = 0;
    while (done < size) {
        std::size_t n = 0;
        const int ok = SSL_write_ex(ssl_, data + done, size - done, &n);
        const int error = ok == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, ok);
        SendQueued();
        if (ok == 1)
            done += n;
        else if (error == SSL_ERROR_WANT_READ)
            wait_(Need::Readable);
        else if (error != SSL_ERROR_WANT_WRITE)
            Broken(error);
    }
}

void TlsLink::Shutdown() {
    ERR_clear_error();
    SSL_shutdown(ssl_);
    try {
        SendQueued();
    } catch (const FtpError& e) {
        if (e.kind() != Kind::Connection)
            throw;
    }
    ERR_clear_error();
}

void TlsLink::Broken(int sslError) {
    std::string why;
    if (socketError_)
        why = socketError_.message();
    else if (sslError == SSL_ERROR_SYSCALL ||
             ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
        // Anyone on the path may have cut a stream that ends without close_notify:
        // it is never taken as a clean end.
        why = "TLS stream truncated (no close_notify)";
    else
        why = OpenSslReason();
    ERR_clear_error();
    throw FtpError(Kind::Connection, "connection broken: " + why);
}

} // namespace zev::ftp
