#pragma once

namespace zev {

// A calendar date and time exactly as a listing gives it (no time-zone change).
struct DateTime {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool Valid() const { return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31; }
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

} // namespace zev
