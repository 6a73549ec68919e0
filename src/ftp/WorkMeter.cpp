/*
 * Totals the bytes moved and passes the total on at most once per interval, then unpaced at the
 * finish.
 */
#include "WorkMeter.h"

#include <algorithm>

namespace zev::ftp {
namespace {
constexpr auto kInterval = std::chrono::milliseconds(40);
}

void WorkMeter::Add(std::uint64_t bytes) {
    count_ += static_cast<std::int64_t>(bytes);
    if (!callback_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kInterval)
        return;
    last_ = now;
    std::int64_t done = count_;
    // Capped at the count, so a larger queue gives 0, not a negative figure.
    if (pending_)
        done -= static_cast<std::int64_t>(std::min<std::uint64_t>(pending_(), count_));
    // With 70 shown, 120 counted and 60 pending still reports 70.
    shown_ = std::max(shown_, done);
    callback_(mode_, shown_);
}

void WorkMeter::Finish() {
    if (callback_)
        callback_(mode_, count_);
}

} // namespace zev::ftp
