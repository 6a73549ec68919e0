#include "Reactor.h"

#include "FtpError.h"

#include <asio/post.hpp>

#include <string>

namespace zev::ftp {
namespace {

// Short enough for a cancel to take effect at once to the user's eye, long enough
// to cost nothing while data flows (the slice ends early on every completion).
constexpr auto kSlice = std::chrono::milliseconds(50);

} // namespace

void Reactor::Cancel() {
    cancel_ = true;
    // Wakes a thread sleeping in run_one_for so the flag is seen at once.
    asio::post(context_, [] {});
}

void Reactor::ThrowIfCancelled() const {
    if (cancel_)
        throw FtpError(FtpError::Kind::Cancelled, "operation cancelled");
}

void Reactor::Await(const bool& done, const std::function<void()>& abort) {
    while (!done) {
        const auto now = Clock::now();
        FtpError::Kind kind{};
        std::string why;
        if (cancel_) {
            kind = FtpError::Kind::Cancelled;
            why = "operation cancelled";
        } else if (idleLimit_.count() > 0 && now - lastProgress_ > idleLimit_) {
            kind = FtpError::Kind::Timeout;
            why = "no progress for " + std::to_string(idleLimit_.count()) + " s";
        } else if (now > deadline_) {
            kind = FtpError::Kind::Timeout;
            why = "time limit reached";
        } else {
            if (context_.stopped())
                context_.restart();
            context_.run_one_for(kSlice);
            continue;
        }
        abort();
        Drain(done);
        throw FtpError(kind, why);
    }
}

void Reactor::Drain(const bool& done) {
    // The aborted operation still holds the caller's buffer: it is let complete
    // before the caller unwinds. Cancelling or closing the socket makes it
    // complete at once.
    for (int i = 0; i < 200 && !done; ++i) {
        if (context_.stopped())
            context_.restart();
        context_.run_one_for(kSlice);
    }
}

Reactor::DeadlineScope::DeadlineScope(Reactor& reactor, Clock::duration within)
    : reactor_(reactor), previous_(reactor.deadline_) {
    if (within <= Clock::duration::zero())
        return; // no limit asked for
    const auto limit = Clock::now() + within;
    if (limit < reactor_.deadline_)
        reactor_.deadline_ = limit;
}

Reactor::DeadlineScope::~DeadlineScope() {
    reactor_.deadline_ = previous_;
}

} // namespace zev::ftp
