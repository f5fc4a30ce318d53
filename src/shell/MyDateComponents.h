#pragma once

#include "core/DateComponents.h"
#include "ui/Geometry.h"

#include <cstdint>

namespace lirvo {

// One day cell of a month grid: the inherited year, month and day hold the
// date; the rest says how the calendar views show it. Made with
// std::make_shared; the views keep and mark the very cells the grid built.
class MyDateComponents final : public core::DateComponents {
public:
    // What `status` says about the day.
    static constexpr std::int32_t kStatusBeforeToday = 0; // earlier in the present month
    static constexpr std::int32_t kStatusToday = 1;
    static constexpr std::int32_t kStatusOther = 2; // later this month, or another month
    // What `check` says (set by the calendar views only).
    static constexpr std::int32_t kCheckNone = 0;
    static constexpr std::int32_t kCheckIn = 1;
    static constexpr std::int32_t kCheckOut = 2;

    MyDateComponents() = default;

    // Inside the bookable window.
    bool available() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    // 1 = Monday ... 7 = Sunday.
    std::int32_t week() const { return m_week; }
    void setWeek(std::int32_t week) { m_week = week; }
    std::int32_t status() const { return m_status; }
    void setStatus(std::int32_t status) { m_status = status; }
    std::int32_t check() const { return m_check; }
    void setCheck(std::int32_t check) { m_check = check; }
    // A free slot for the views.
    const ui::Rect& rect() const { return m_rect; }
    void setRect(const ui::Rect& rect) { m_rect = rect; }

private:
    bool m_available{false};
    std::int32_t m_week{0};
    std::int32_t m_status{0};
    std::int32_t m_check{0};
    ui::Rect m_rect;
};

} // namespace lirvo
