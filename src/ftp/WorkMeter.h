#pragma once
// Paces the work event: about 25 reports a second on a steady clock, plus the
// final count, so a fast transfer does not spend its time redrawing a window.

#include "FtpTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace zev::ftp {

class WorkMeter {
public:
    using Callback = std::function<void(WorkMode, std::int64_t)>;

    WorkMeter(const Callback& callback, WorkMode mode) : callback_(callback), mode_(mode) {}

    // Bytes counted that have not really gone yet (still in a send queue): each
    // report leaves them out, without going back below a figure already shown.
    void SetPending(std::function<std::uint64_t()> pending) { pending_ = std::move(pending); }
    void Add(std::uint64_t bytes);
    void Finish();
    std::int64_t Count() const { return count_; }

private:
    const Callback& callback_;
    WorkMode mode_;
    std::function<std::uint64_t()> pending_;
    std::int64_t count_ = 0;
    std::int64_t shown_ = 0;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace zev::ftp
