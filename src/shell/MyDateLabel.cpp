/*
 * Shows the two dates of a stay in six small labels with a dash image between them. The
 * constructor places everything once, measured from the right edge of the frame. setDateText()
 * then checks the joined text, cuts it at fixed places and fills the labels, taking the week day
 * from MyCalendar. Text that fails the check leaves both ShownDate records empty, which clears
 * whatever dates were shown before.
 */
#include "shell/MyDateLabel.h"

#include "core/Text.h"
#include "shell/MyCalendar.h"
#include "ui/Image.h"

#include <cstddef>
#include <string_view>

namespace lirvo {

namespace {

constexpr double kDayFontSize = 24;  // points
constexpr double kSmallFontSize = 9; // points
constexpr const char* kDashImage = "hotel_detail_ dash_455x592.png";
constexpr std::size_t kDayTextLength = 10; // "yyyy-MM-dd"

// True for "yyyy-MM-dd" with digits where digits belong.
bool isDayShape(std::string_view text) {
    if (text.size() != kDayTextLength)
        return false;
    // Only the shape is checked, not the calendar: "2024-13-45" passes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9'))
            return false;
    }
    return true;
}

struct ShownDate {
    std::string day;   // two figures as written
    std::string week;  // "周一"...
    std::string month; // two figures as written and "月"
};

// Needs text that passed isDayShape(), as the fixed places assume all ten characters. Day and
// month are copied as written, so "05" keeps its zero; the numbers serve only to find the week
// day. Two digits reach 99 at most and fit the 8-bit fields.
ShownDate shownDate(std::string_view text) {
    core::GregorianDate date;
    date.year = core::text::intValue(text.substr(0, 4));
    date.month = static_cast<std::int8_t>(core::text::intValue(text.substr(5, 2)));
    date.day = static_cast<std::int8_t>(core::text::intValue(text.substr(8, 2)));
    return {std::string(text.substr(8, 2)),
            MyCalendar::getChineseWeek(MyCalendar::getWeek(date)).value_or(""),
            std::string(text.substr(5, 2)) + "月"};
}

} // namespace

MyDateLabel::MyDateLabel(const ui::Rect& frame)
    : ui::Label(frame) {
    const double w = frame.size.width;
    const double h = frame.size.height;
    // The parts take up the right 128 points: first day from w - 128, its week and month from w -
    // 95, the dash from w - 69, the second day from w - 53 and its week and month from w - 20. In
    // a narrower frame the first day would start left of the frame.
    m_dayLabel1 = addLabel({w - 128, 0, 30, h}, kDayFontSize);
    m_dayLabel1->setTextAlignment(ui::TextAlignment::Right);
    m_weekLabel1 = addLabel({w - 95, h / 2 - 9, 20, 9}, kSmallFontSize);
    m_monthLabel1 = addLabel({w - 95, h / 2 + 1, 20, 9}, kSmallFontSize);
    m_midelView = std::make_shared<ui::ImageView>(ui::Rect{w - 69, 0, 12, h});
    m_midelView->setBackgroundColor(ui::Color::clearColor());
    m_midelView->setImage(ui::Image::imageNamed(kDashImage));
    m_midelView->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(m_midelView);
    m_dayLabel2 = addLabel({w - 53, 0, 30, h}, kDayFontSize);
    m_dayLabel2->setTextAlignment(ui::TextAlignment::Right);
    m_weekLabel2 = addLabel({w - 20, h / 2 - 9, 20, 9}, kSmallFontSize);
    m_monthLabel2 = addLabel({w - 20, h / 2 + 1, 20, 9}, kSmallFontSize);
}

std::shared_ptr<ui::Label> MyDateLabel::addLabel(const ui::Rect& frame, double fontSize) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFontOfSize(fontSize));
    addSubview(label);
    return label;
}

void MyDateLabel::setDateText(const std::string& text) {
    // m_dateText starts out empty, so the flag is what lets a first call with empty text through.
    if (m_hasDateText && text == m_dateText)
        return;
    m_dateText = text;
    m_hasDateText = true;
    // The two dates are read by fixed places, so only text of exactly that
    // shape is read: anything else would put stray characters (or bytes past
    // the end) in the labels. The separator is any one character.
    const std::string_view all(m_dateText);
    // The length test comes first so that the two dates cannot overlap and the subtraction cannot
    // wrap. Sizes count bytes, and a separator may take several, so the second date is found from
    // the end; the UTF-16 length of 21 then limits the separator to one unit.
    const bool shaped = all.size() > 2 * kDayTextLength && isDayShape(all.substr(0, kDayTextLength)) &&
                        isDayShape(all.substr(all.size() - kDayTextLength)) &&
                        core::text::utf16Length(all) == 2 * kDayTextLength + 1;
    ShownDate first;
    ShownDate second;
    if (shaped) {
        // "2024-05-01 2024-05-03" gives "01", "周三", "05月" here and "03", "周五", "05月" for the
        // second date.
        first = shownDate(all.substr(0, kDayTextLength));
        second = shownDate(all.substr(all.size() - kDayTextLength));
    }
    m_dayLabel1->setText(first.day);
    m_weekLabel1->setText(first.week);
    m_monthLabel1->setText(first.month);
    m_dayLabel2->setText(second.day);
    m_weekLabel2->setText(second.week);
    m_monthLabel2->setText(second.month);
}

} // namespace lirvo
