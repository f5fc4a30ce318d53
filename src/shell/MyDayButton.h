#pragma once

#include "shell/MyDateComponents.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <cstdint>
#include <memory>

namespace lirvo {

// One day cell of the booking calendar and the date picker: the day number,
// and over it a tag ("今天", "入住", "离店") for the days that carry one. The
// style says which kind of day it is; the calendar views choose it.
class MyDayButton final : public ui::Button {
public:
    enum Style : std::int32_t {
        kOrdinary = 0,
        kUnavailable = 1,
        kToday = 2,
        kCheckIn = 3,
        kCheckOut = 4,
    };

    explicit MyDayButton(const ui::Rect& frame, std::int32_t style = kOrdinary);

    std::int32_t style() const { return m_style; }
    // Lays the labels out for the style from the button's frame at the time of
    // the call; a style outside 0...4 only puts the ordinary background back.
    void setStyle(std::int32_t style);
    const std::shared_ptr<MyDateComponents>& dateComponents() const { return m_dateComponents; }
    // Shows the cell's day number; the style stays.
    void setDateComponents(std::shared_ptr<MyDateComponents> components);

    ui::Label& dayLabel() { return *m_dayLabel; }
    ui::Label& tagLabel() { return *m_tagLabel; }

private:
    std::shared_ptr<ui::Label> m_dayLabel;
    std::shared_ptr<ui::Label> m_tagLabel;
    std::int32_t m_style{kOrdinary};
    std::shared_ptr<MyDateComponents> m_dateComponents;
};

} // namespace lirvo
