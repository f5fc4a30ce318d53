/*
 * Presents one calendar day as a button with a tag label and a day number. The constructor creates
 * both labels and hands over to setStyle(), which sets their centres and colours, the background
 * image and whether the button takes touches. setDateComponents() changes only the number, so
 * style and day can be set in either order.
 */
#include "shell/MyDayButton.h"

#include "ui/Image.h"

#include <string>

namespace lirvo {

namespace {

constexpr double kTagFontSize = 15;       // points
constexpr double kButtonDayFontSize = 18; // points
// The tag and the day number sit this far above and below the middle.
constexpr double kTaggedOffset = 10; // points

ui::Color todayOrange() {
    return ui::Color::colorWithRGB255(255, 133, 17);
}

} // namespace

MyDayButton::MyDayButton(const ui::Rect& frame, std::int32_t style)
    : ui::Button(frame) {
    const double width = frame.size.width;
    const double height = frame.size.height;
    // The labels start as the upper and lower halves of the button. setStyle() later moves their
    // centres but keeps these sizes. In a 60-point button a tagged day has centres at 20 and 40
    // with labels 30 high, so they overlap by 10 points and need clear backgrounds.
    m_tagLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, width, height / 2});
    m_tagLabel->setFont(ui::Font::systemFontOfSize(kTagFontSize));
    m_tagLabel->setTextAlignment(ui::TextAlignment::Center);
    m_tagLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_tagLabel);
    m_dayLabel = std::make_shared<ui::Label>(ui::Rect{0, height / 2, width, height / 2});
    m_dayLabel->setFont(ui::Font::systemFontOfSize(kButtonDayFontSize));
    m_dayLabel->setTextAlignment(ui::TextAlignment::Center);
    m_dayLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_dayLabel);
    // Has to come after both labels exist, since it uses them without a null check.
    setStyle(style);
}

void MyDayButton::setStyle(std::int32_t style) {
    m_style = style;
    const ui::Rect frame = this->frame();
    const ui::Point middle{frame.size.width / 2, frame.size.height / 2};
    const ui::Point dayBelowTag{middle.x, middle.y + kTaggedOffset};
    const ui::Point tagAboveDay{middle.x, middle.y - kTaggedOffset};
    // The tag shows, in the day number's colour, over a day that carries one.
    auto tagged = [&](const char* tag, ui::Color color) {
        m_dayLabel->setCenter(dayBelowTag);
        m_dayLabel->setTextColor(color);
        m_tagLabel->setText(tag);
        m_tagLabel->setTextColor(color);
        m_tagLabel->setAlpha(1);
        m_tagLabel->setCenter(tagAboveDay);
    };
    auto plain = [&](ui::Color color) {
        m_dayLabel->setCenter(middle);
        m_dayLabel->setTextColor(color);
        // Only the alpha hides the tag: its text, colour and centre remain until the next tagged
        // style replaces them.
        m_tagLabel->setAlpha(0);
    };
    std::string background = "calendar_normal_btn";
    switch (style) {
    case kOrdinary:
        plain(ui::Color::blackColor());
        setUserInteractionEnabled(true);
        break;
    case kUnavailable:
        plain(ui::Color::grayColor());
        background = "calendar_disabled_btn";
        setUserInteractionEnabled(false);
        break;
    // Today differs from an ordinary day by its tag and colour only; it keeps the normal
    // background.
    case kToday:
        tagged("今天", todayOrange());
        setUserInteractionEnabled(true);
        break;
    case kCheckIn:
        tagged("入住", ui::Color::whiteColor());
        background = "calendar_checkin_btn";
        // The chosen check-in day takes no touches, while the check-out day below still does.
        setUserInteractionEnabled(false);
        break;
    case kCheckOut:
        tagged("离店", ui::Color::whiteColor());
        background = "calendar_checkout_btn";
        setUserInteractionEnabled(true);
        break;
    // Label positions, colours and touch handling carry over from the style before, though m_style
    // already holds the new number.
    default:
        break;
    }
    setBackgroundImage(ui::Image::imageNamed(background), ui::controlState::kNormal);
}

void MyDayButton::setDateComponents(std::shared_ptr<MyDateComponents> components) {
    // Compares the pointer, not the date: a cell whose day was changed in place is not read again
    // when the same cell is passed.
    if (components == m_dateComponents)
        return;
    m_dateComponents = std::move(components);
    // No cell, no day to show.
    m_dayLabel->setText(m_dateComponents ? std::to_string(m_dateComponents->day()) : std::string());
}

} // namespace lirvo
