#pragma once

#include "core/Date.h"

namespace support {

// Switches the process to the manual clock for as long as it lives, then back
// to the real clock. Timers fire only when the test advances the clock and the
// timer's run loop runs.
class ManualClock final {
public:
    // 2024-01-15 00:00:00 in Asia/Shanghai (2024-01-14 16:00:00 UTC), a Monday.
    static constexpr double kDefaultStartSeconds = 1705248000; // seconds since 1970

    explicit ManualClock(core::Date start = core::Date(kDefaultStartSeconds));
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(double seconds);
    core::Date now() const;
};

} // namespace support
