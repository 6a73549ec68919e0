#include "Channel.h"

#include "FtpError.h"
#include "TlsSupport.h"

#include <asio/connect.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <memory>

#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace zev::ftp {
namespace {

using Clock = Reactor::Clock;

struct Outcome {
    bool done = false;
    asio::error_code error;
    std::size_t bytes = 0;
};

// The state an operation's handler writes lives on the heap, shared with the
// handler: should an aborted operation complete only after its wait has been
// given up, the handler still writes into live memory, not a stack frame (or a
// thread) that has gone.
std::shared_ptr<Outcome> NewOutcome() {
    return std::make_shared<Outcome>();
}

} // namespace

Channel::Channel(Reactor& reactor) : reactor_(reactor), socket_(reactor.Context()) {}

Channel::~Channel() {
    Close();
}

void Channel::Connect(const asio::ip::tcp::resolver::results_type& endpoints) {
    auto out = NewOutcome();
    reactor_.NoteProgress();
    asio::async_connect(socket_, endpoints,
                        [out](const asio::error_code& ec, const asio::ip::tcp::endpoint&) {
                            out->error = ec;
                            out->done = true;
                        });
    reactor_.Await(out->done, [this] { CloseSocket(); });
    if (out->error) {
        CloseSocket();
        throw FtpError(FtpError::Kind::Connection, "could not connect: " + out->error.message());
    }
}

void Channel::Connect(const asio::ip::tcp::endpoint& endpoint) {
    Connect(asio::ip::tcp::resolver::results_type::create(endpoint, "", ""));
}

void Channel::TuneForControl() {
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void Channel::TuneForData() {
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    floor_ = kProgressFloor;
    sinceProgress_ = 0;
    reactor_.NoteProgress();
#ifdef TCP_NOTSENT_LOWAT
    // Uploads: the kernel holds at most this much written but not yet sent. Each
    // write then goes out at once on our own time, instead of megabytes waiting
    // in the queue and being pushed out on the receiver's time as its window
    // opens. The data in flight is not limited by it.
    constexpr int kUnsentLimit = 64 << 10;
    using UnsentLimit = asio::detail::socket_option::integer<IPPROTO_TCP, TCP_NOTSENT_LOWAT>;
    socket_.set_option(UnsentLimit(kUnsentLimit), ignored);
#endif
}

void Channel::TuneForSending() {
    // Left alone, the send buffer grows to megabytes (Windows sizes it to the
    // path it measures, Linux to the congestion window), and a slow line takes
    // seconds to carry what an upload's figures already counted. This much
    // still keeps about 40 Mbit/s going over 50 ms.
    constexpr int kSendBuffer = 256 << 10;
    asio::error_code ignored;
    socket_.set_option(asio::socket_base::send_buffer_size(kSendBuffer), ignored);
}

std::size_t Channel::Unacknowledged() {
#ifdef __linux__
    int queued = 0;
    if (socket_.is_open() && ::ioctl(socket_.native_handle(), SIOCOUTQ, &queued) == 0 && queued > 0)
        return static_cast<std::size_t>(queued);
#endif
    return 0;
}

void Channel::StartTls(asio::ssl::context& context, const std::string& host, SSL_SESSION* reuse) {
    asio::error_code ignored;
    socket_.non_blocking(true, ignored);
    tls_ = std::make_unique<TlsLink>(context.native_handle(), socket_,
                                     [this](TlsLink::Need need) { Wait(need); });
    reactor_.NoteProgress();
    try {
        tls_->Handshake(host, reuse);
    } catch (const FtpError&) {
        CloseSocket();
        throw;
    }
}

SSL* Channel::TlsHandle() const {
    return tls_ ? tls_->Handle() : nullptr;
}

std::size_t Channel::ReadSome(char* data, std::size_t size) {
    if (tls_) {
        // TLS waits only when the socket runs dry, which a disk slower than the
        // network never lets happen: a cancel is looked at on every call.
        BeginWait();
        reactor_.ThrowIfCancelled();
        const std::size_t n = tls_->ReadSome(data, size);
        Moved(n);
        return n;
    }
    BeginWait();
    auto out = NewOutcome();
    auto handler = [out](const asio::error_code& ec, std::size_t n) {
        out->error = ec;
        out->bytes = n;
        out->done = true;
    };
    socket_.async_read_some(asio::buffer(data, size), handler);
    try {
        reactor_.Await(out->done, [this] { AbortWait(true); });
    } catch (const FtpError&) {
        // Bytes that arrived as the wait was given up are part of the stream a
        // kept connection is read on from later: they are handed on, and the
        // next wait sees the cancel again.
        if (!(keep_ || keepPastDeadline_) || out->bytes == 0 || !socket_.is_open())
            throw;
    }
    if (out->bytes > 0) {
        Moved(out->bytes);
        return out->bytes;
    }
    if (out->error == asio::error::eof)
        return 0;
    if (!out->error)
        return 0;
    throw FtpError(FtpError::Kind::Connection, "connection broken: " + out->error.message());
}

std::size_t Channel::ReadFull(char* data, std::size_t size,
                              const std::function<void(std::size_t)>& onPiece) {
    std::size_t filled = 0;
    while (filled < size) {
        const std::size_t n = ReadSome(data + filled, size - filled);
        if (n == 0)
            break;
        filled += n;
        if (onPiece)
            onPiece(n);
    }
    return filled;
}

void Channel::WriteAll(const char* data, std::size_t size,
                       const std::function<void(std::size_t)>& onPiece) {
    if (tls_) {
        BeginWait();
        reactor_.ThrowIfCancelled();
        tls_->Write(data, size);
        Moved(size);
        if (onPiece && size > 0)
            onPiece(size);
        return;
    }
    std::size_t sent = 0;
    while (sent < size) {
        auto out = NewOutcome();
        auto handler = [out](const asio::error_code& ec, std::size_t n) {
            out->error = ec;
            out->bytes = n;
            out->done = true;
        };
        BeginWait();
        socket_.async_write_some(asio::buffer(data + sent, size - sent), handler);
        reactor_.Await(out->done, [this] { CloseSocket(); });
        if (out->error)
            throw FtpError(FtpError::Kind::Connection,
                           "connection broken: " + out->error.message());
        sent += out->bytes;
        Moved(out->bytes);
        if (onPiece && out->bytes > 0)
            onPiece(out->bytes);
    }
}

void Channel::FinishSending() {
    if (tls_) {
        // The peer may answer our close_notify by simply closing: our side is
        // finished either way, and the server's final reply decides the outcome.
        BeginWait();
        reactor_.ThrowIfCancelled();
        tls_->Shutdown();
    }
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

void Channel::WaitReadable() {
    Wait(TlsLink::Need::Readable);
}

void Channel::Wait(TlsLink::Need need) {
    auto out = NewOutcome();
    BeginWait();
    const auto kind = need == TlsLink::Need::Readable ? asio::ip::tcp::socket::wait_read
                                                      : asio::ip::tcp::socket::wait_write;
    socket_.async_wait(kind, [out](const asio::error_code& ec) {
        out->error = ec;
        out->done = true;
    });
    const bool reading = need == TlsLink::Need::Readable;
    reactor_.Await(out->done, [this, reading] { AbortWait(reading); });
    if (out->error)
        throw FtpError(FtpError::Kind::Connection, "connection broken: " + out->error.message());
}

int Channel::NativeHandle() {
    asio::error_code ignored;
    socket_.native_non_blocking(true, ignored);
    return static_cast<int>(socket_.native_handle());
}

void Channel::NoteMoved(std::size_t bytes) {
    Moved(bytes);
    reactor_.ThrowIfCancelled();
}

void Channel::BeginWait() {
    if (floor_ == 0)
        reactor_.NoteProgress();
}

void Channel::Moved(std::size_t bytes) {
    if (floor_ == 0) {
        if (bytes > 0)
            reactor_.NoteProgress();
        return;
    }
    sinceProgress_ += bytes;
    if (sinceProgress_ >= floor_) {
        sinceProgress_ = 0;
        reactor_.NoteProgress();
    }
}

void Channel::Close() noexcept {
    CloseSocket();
    tls_.reset();
}

void Channel::AbortWait(bool reading) noexcept {
    const bool kept = (keep_ && reactor_.CancelRequested()) ||
                      (keepPastDeadline_ && !reactor_.CancelRequested() && reactor_.PastDeadline());
    if (reading && kept) {
        asio::error_code ignored;
        socket_.cancel(ignored);
        return;
    }
    CloseSocket();
}

void Channel::CloseSocket() noexcept {
    asio::error_code ignored;
    if (socket_.is_open()) {
        // Cancelled first: a send still pending when its socket closes may never
        // complete on Wine's sockets, and its wait would run to its limit.
        socket_.cancel(ignored);
        socket_.close(ignored);
    }
}

asio::ip::address Channel::PeerAddress() const {
    asio::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    if (ec)
        throw FtpError(FtpError::Kind::Connection, "connection lost: " + ec.message());
    return ep.address();
}

} // namespace zev::ftp
