#pragma once
// Runs the client's asynchronous socket operations on the calling thread in short
// slices, so that a cancel request, the idle limit or a deadline can end any wait.

#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <functional>

namespace zev::ftp {

class Reactor {
public:
    using Clock = std::chrono::steady_clock;

    asio::io_context& Context() { return context_; }

    // Zero or less: no limit.
    void SetIdleLimit(std::chrono::seconds limit) { idleLimit_ = limit; }
    std::chrono::seconds IdleLimit() const { return idleLimit_; }
    void NoteProgress() { lastProgress_ = Clock::now(); }

    // Thread-safe. Every wait ends with Kind::Cancelled until ClearCancel().
    void Cancel();
    void ClearCancel() { cancel_ = false; }
    bool CancelRequested() const { return cancel_; }
    // Throws FtpError(Kind::Cancelled) once a cancel is requested.
    void ThrowIfCancelled() const;
    // The extra time limit of a DeadlineScope has passed.
    bool PastDeadline() const { return Clock::now() > deadline_; }

    // Runs handlers until `done` is set. On cancel, on the idle limit or past the
    // deadline it calls `abort` (which must close the sockets of the pending
    // operation), lets the aborted handler run, then throws FtpError.
    void Await(const bool& done, const std::function<void()>& abort);

    // An extra time limit for the waits made while it lives (connect, QUIT); zero
    // or less adds none.
    class DeadlineScope {
    public:
        DeadlineScope(Reactor& reactor, Clock::duration within);
        ~DeadlineScope();
        DeadlineScope(const DeadlineScope&) = delete;
        DeadlineScope& operator=(const DeadlineScope&) = delete;

    private:
        Reactor& reactor_;
        Clock::time_point previous_;
    };

private:
    void Drain(const bool& done);

    asio::io_context context_;
    std::atomic<bool> cancel_{false};
    std::chrono::seconds idleLimit_{60};
    Clock::time_point lastProgress_ = Clock::now();
    Clock::time_point deadline_ = Clock::time_point::max();
};

} // namespace zev::ftp
