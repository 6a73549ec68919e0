#pragma once
// One TCP connection of the client (control or data), optionally inside TLS.
// Every call blocks on the client's Reactor, so it obeys cancel and time limits.

#include "Reactor.h"
#include "TlsLink.h"

#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace zev::ftp {

class Channel {
public:
    explicit Channel(Reactor& reactor);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Tries each endpoint in turn; throws Kind::Connection or Kind::Timeout.
    void Connect(const asio::ip::tcp::resolver::results_type& endpoints);
    void Connect(const asio::ip::tcp::endpoint& endpoint);
    void TuneForControl();
    // Also makes the idle limit count bytes: from now on only each kProgressFloor
    // bytes moved count as progress, so a peer that trickles a byte now and then
    // cannot hold a transfer open for ever.
    void TuneForData();
    // For a connection we send a file on: bounds what the kernel may hold of our
    // data, sent or not, so that bytes written are close to bytes on their way.
    void TuneForSending();
    // Bytes written that the peer has not acknowledged yet, where the system
    // tells (Linux); 0 elsewhere.
    std::size_t Unacknowledged();

    // Client side handshake with certificate and host checks; `reuse` (may be
    // null) is offered for session resumption. Throws Kind::Tls.
    void StartTls(asio::ssl::context& context, const std::string& host, SSL_SESSION* reuse);
    bool Secure() const { return tls_ != nullptr; }
    SSL* TlsHandle() const;

    // At least one byte, or 0 at a clean end of the stream. Throws Kind::Connection
    // when the stream breaks (reset, TLS stream truncated).
    std::size_t ReadSome(char* data, std::size_t size);
    // Fills the buffer and stops short only at a clean end of the stream; reports
    // every piece as it arrives.
    std::size_t ReadFull(char* data, std::size_t size,
                         const std::function<void(std::size_t)>& onPiece);
    void WriteAll(const char* data, std::size_t size,
                  const std::function<void(std::size_t)>& onPiece = {});
    // Ends our direction of the stream (TLS close_notify, then TCP FIN).
    void FinishSending();
    // Waits until the stream has data or has ended (for callers that read the
    // socket themselves).
    void WaitReadable();
    // The socket itself, in non-blocking mode; only without TLS.
    int NativeHandle();
    // For moves of data made outside the channel (splice): counts `bytes` as
    // progress for the idle limit and throws Kind::Cancelled once a cancel is
    // requested, as every wait of the channel does.
    void NoteMoved(std::size_t bytes);
    void Close() noexcept;
    bool IsOpen() const { return socket_.is_open(); }

    // While one lives, a cancel ends a wait for incoming data without closing
    // the connection: the read is given up and the stream stays where it was,
    // to be read on later. Any other end of a wait (a time limit, a wait to
    // send) still closes it.
    class KeepOpenOnCancel {
    public:
        explicit KeepOpenOnCancel(Channel& channel) : channel_(channel), previous_(channel.keep_) {
            channel_.keep_ = true;
        }
        ~KeepOpenOnCancel() { channel_.keep_ = previous_; }
        KeepOpenOnCancel(const KeepOpenOnCancel&) = delete;
        KeepOpenOnCancel& operator=(const KeepOpenOnCancel&) = delete;

    private:
        Channel& channel_;
        bool previous_;
    };
    // The same for a wait that ends at the time limit of a DeadlineScope: for a
    // reply that may never come, looked for only a short while.
    class KeepOpenPastDeadline {
    public:
        explicit KeepOpenPastDeadline(Channel& channel)
            : channel_(channel), previous_(channel.keepPastDeadline_) {
            channel_.keepPastDeadline_ = true;
        }
        ~KeepOpenPastDeadline() { channel_.keepPastDeadline_ = previous_; }
        KeepOpenPastDeadline(const KeepOpenPastDeadline&) = delete;
        KeepOpenPastDeadline& operator=(const KeepOpenPastDeadline&) = delete;

    private:
        Channel& channel_;
        bool previous_;
    };
    asio::ip::address PeerAddress() const;

    // Below this many bytes in an idle period a data connection counts as stalled.
    static constexpr std::size_t kProgressFloor = 1024;

private:
    void CloseSocket() noexcept;
    // Ends the operation a wait is stuck on: see KeepOpenOnCancel.
    void AbortWait(bool reading) noexcept;
    void Wait(TlsLink::Need need);
    // Called as a wait or a TLS call begins: without a floor, the start of every
    // wait restarts the idle period; with one, only bytes moved do.
    void BeginWait();
    void Moved(std::size_t bytes);

    Reactor& reactor_;
    asio::ip::tcp::socket socket_;
    std::unique_ptr<TlsLink> tls_;
    std::size_t floor_ = 0;
    std::size_t sinceProgress_ = 0;
    bool keep_ = false;
    bool keepPastDeadline_ = false;
};

} // namespace zev::ftp
