#pragma once

#include "ui/Button.h"
#include "ui/Label.h"

#include <memory>

namespace lirvo {

// One tab of the stay calendar: a title ("入住时间") over the chosen date,
// white on the selected background, black otherwise. Its own two labels
// stand in place of the button's title.
class MyCalendarTitleView final : public ui::Button {
public:
    static constexpr double kFontSize = 14; // points

    explicit MyCalendarTitleView(const ui::Rect& frame);

    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Label& dateLabel() { return *m_dateLabel; }
    bool titleSelected() const { return m_titleSelected; }
    void setTitleSelected(bool selected);

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_dateLabel;
    bool m_titleSelected{false};
};

} // namespace lirvo
