#include "WorkMeter.h"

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
    callback_(mode_, count_);
}

void WorkMeter::Finish() {
    if (callback_)
        callback_(mode_, count_);
}

} // namespace zev::ftp
