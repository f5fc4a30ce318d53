/*
 * Builds a scrollable calendar of month blocks with one button per day, and lets the user mark a
 * check-in and a check-out day. All day buttons go into one flat array in the order they are
 * built, and later steps compare days by their position in it, so months and days must be given in
 * date order. After the build, setting the two dates finds their buttons and setCalendarStyle
 * paints the grid for choosing one or the other. A tap then moves the marks according to that mode
 * and the rules, and reports the result through the didPick and didRefuse calls.
 */
#include "hotel/MonthGridView.h"

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ViewAnimation.h"

#include <algorithm>
#include <string>

namespace lirvo {

namespace {

constexpr double kTitleFontSize = 18;  // points
constexpr double kHeaderFontSize = 12; // points
constexpr const char* kCheckinPressed = "calendar_checkin_btn";
constexpr const char* kCheckoutPressed = "calendar_checkout_btn";
// This picture and the next are swapped on today's button alone; other days change their look
// through setStyle.
constexpr const char* kNormalBackground = "calendar_normal_btn";
constexpr const char* kDisabledBackground = "calendar_disabled_btn";

bool sameDay(const core::DateComponents& a, const core::DateComponents& b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// Styles that bulk repainting must not overwrite. Today is among them because its style is how
// later passes recognise that day.
bool isMarkStyle(std::int32_t style) {
    return style == MyDayButton::kToday || style == MyDayButton::kCheckIn || style == MyDayButton::kCheckOut;
}

} // namespace

// Creates no subviews. Call build once a shared_ptr owns the grid: the day buttons reach it
// through weak_from_this, which is empty before that, and their taps would do nothing.
MonthGridView::MonthGridView(const ui::Rect& frame, std::int32_t style, Rules rules)
    : ui::View(frame)
    , m_rules(rules)
    , m_style(style) {}

MonthGridView::~MonthGridView() = default;

void MonthGridView::build(const std::vector<MyCalendar::Month>& months) {
    setBackgroundColor(ui::Color::whiteColor());
    const ui::Rect frame = this->frame();
    m_scrollView = std::make_shared<ui::ScrollView>(
        ui::Rect{kScrollInset, kScrollInset, frame.size.width, frame.size.height - kScrollInset});
    addSubview(m_scrollView);
    double blockTop = 0;
    for (const MyCalendar::Month& month : months)
        addMonth(month, blockTop);
    // blockTop ran on past the last block by one gap.
    m_scrollView->setContentSize({frame.size.width, blockTop + kContentBottom - kBlockGap});
}

// Lays out one month at blockTop and moves blockTop past it by the block's height plus one gap. An
// empty month adds nothing and leaves blockTop alone.
void MonthGridView::addMonth(const MyCalendar::Month& month, double& blockTop) {
    if (month.empty())
        return;
    const MyDateComponents& first = *month.front();
    auto block = std::make_shared<ui::View>(ui::Rect{0, blockTop, kBlockWidth, 0});
    // The tag is the month number without the year; scrollToCheckinMonth finds the block by it, so
    // the shown months need distinct numbers.
    block->setTag(static_cast<int>(first.month()));

    auto title = std::make_shared<ui::Label>(ui::Rect{0, 0, kBlockWidth, kTitleHeight});
    title->setText(std::to_string(first.year()) + "年" + std::to_string(first.month()) + "月");
    title->setFont(ui::Font::systemFontOfSize(kTitleFontSize));
    title->setTextColor(ui::Color::whiteColor());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setBackgroundColor(ui::Color::colorWithRGB255(164, 164, 164));
    block->addSubview(title);

    for (std::int32_t week = 1; week <= 7; ++week) {
        auto header = std::make_shared<ui::Button>(
            ui::Rect{(week - 1) * kCellStep, kHeaderTop, kCellSide, kHeaderHeight});
        header->setTitle(MyCalendar::getChineseWeek(week), ui::controlState::kNormal);
        header->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
        header->titleLabel().setFont(ui::Font::systemFontOfSize(kHeaderFontSize));
        header->setBackgroundImage(ui::Image::imageNamed("calendar_week_bg"), ui::controlState::kNormal);
        // The week headers are buttons for their looks only and must not take taps.
        header->setUserInteractionEnabled(false);
        block->addSubview(header);
    }

    // Held weakly because the grid owns the buttons; a strong pointer in their handlers would form
    // a cycle and keep the grid alive.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    const std::string pressed = m_style == 0 ? kCheckinPressed : kCheckoutPressed;
    double rowTop = kFirstRowTop;
    for (std::size_t i = 0; i < month.size(); ++i) {
        const std::shared_ptr<MyDateComponents>& day = month[i];
        // An unavailable day stays unavailable even when it is today.
        std::int32_t style = MyDayButton::kUnavailable;
        if (day->available())
            style = day->status() == MyDateComponents::kStatusToday ? MyDayButton::kToday
                                                                    : MyDayButton::kOrdinary;
        auto button = std::make_shared<MyDayButton>(
            ui::Rect{(day->week() - 1) * kCellStep, rowTop, kCellSide, kCellSide}, style);
        button->setBackgroundImage(ui::Image::imageNamed(pressed), ui::controlState::kHighlighted);
        button->setDateComponents(day);
        button->addTarget(
            weak, "dayButtonClicked:",
            [weak](ui::Control& control, const ui::Event*) {
                if (auto self = weak.lock())
                    static_cast<MonthGridView&>(*self).dayButtonClicked(static_cast<MyDayButton&>(control));
            },
            ui::controlEvent::kTouchUpInside);
        block->addSubview(button);
        m_dayButtonArray.push_back(std::move(button));
        // A row ends after week 7 or after the month's last day. A month that starts on week 7
        // puts that day alone in the last column and the next day a row lower. When the last day
        // is also week 7 the row advances just once, so no empty row follows.
        if (day->week() == 7 || i + 1 == month.size())
            rowTop += kCellStep;
    }
    // The height is known only now that the rows are placed; rowTop is the bottom of the last one.
    block->setFrame({0, blockTop, kBlockWidth, rowTop});
    m_scrollView->addSubview(block);
    m_monthButtonArray.push_back(block);
    blockTop += rowTop + kBlockGap;
}

// Position of the button in date order, or -1 for null or a button that is not in the grid. With
// consecutive days, the difference of two positions is the number of nights between them.
std::ptrdiff_t MonthGridView::indexOf(const MyDayButton* button) const {
    if (button == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_dayButtonArray.size(); ++i)
        if (m_dayButtonArray[i].get() == button)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Matches by year, month and day, not by object, so a caller may pass its own components for a
// date. Returns null when the grid does not show that day.
std::shared_ptr<MyDayButton> MonthGridView::findDay(const MyDateComponents& components) const {
    for (const auto& button : m_dayButtonArray)
        if (button->dateComponents() && sameDay(*button->dateComponents(), components))
            return button;
    return nullptr;
}

// Style for a day that loses its mark while the user is picking; unlike unmarkedStyle it does not
// look at availability.
std::int32_t MonthGridView::restingStyle(const MyDayButton& button) {
    const auto& day = button.dateComponents();
    return day && day->status() == MyDateComponents::kStatusToday ? MyDayButton::kToday
                                                                  : MyDayButton::kOrdinary;
}

std::int32_t MonthGridView::unmarkedStyle(const MyDayButton& button) {
    // The day after the window's last one can be a check-out, never a check-in.
    const auto& day = button.dateComponents();
    return day && day->available() ? MyDayButton::kOrdinary : MyDayButton::kUnavailable;
}

// Needs the day buttons, so build comes first. The check flag goes on the button's own components,
// which may be another object than the one passed in. Null clears the stored date only.
void MonthGridView::setCheckinDateComponents(std::shared_ptr<MyDateComponents> components) {
    if (components == m_checkinDateComponents)
        return;
    m_checkinDateComponents = std::move(components);
    if (!m_checkinDateComponents)
        return;
    if (std::shared_ptr<MyDayButton> button = findDay(*m_checkinDateComponents)) {
        button->dateComponents()->setCheck(MyDateComponents::kCheckIn);
        button->setStyle(MyDayButton::kCheckIn);
        m_checkinDayButton = std::move(button);
    }
}

void MonthGridView::setCheckoutDateComponents(std::shared_ptr<MyDateComponents> components) {
    if (components == m_checkoutDateComponents)
        return;
    m_checkoutDateComponents = std::move(components);
    if (!m_checkoutDateComponents)
        return;
    // The check-out mode paints it.
    if (std::shared_ptr<MyDayButton> button = findDay(*m_checkoutDateComponents)) {
        button->dateComponents()->setCheck(MyDateComponents::kCheckOut);
        m_checkoutDayButton = std::move(button);
    }
}

// A check-out at the same position as the check-in is dropped too: 4 > 4 is false.
void MonthGridView::dropCheckoutNotAfterCheckin() {
    if (!m_checkoutDayButton || !m_checkinDayButton)
        return;
    if (indexOf(m_checkoutDayButton.get()) > indexOf(m_checkinDayButton.get()))
        return;
    // When both marks share a day, its flag may already say check-in, and that must survive.
    if (m_checkoutDayButton->dateComponents()->check() == MyDateComponents::kCheckOut)
        m_checkoutDayButton->dateComponents()->setCheck(MyDateComponents::kCheckNone);
    m_checkoutDayButton = nullptr;
}

// Blocks positions 0 to end - 1, so passing the check-in's position leaves the check-in itself
// untouched.
void MonthGridView::blockBeforeCheckin(std::size_t end) {
    for (std::size_t i = 0; i < end && i < m_dayButtonArray.size(); ++i) {
        MyDayButton& button = *m_dayButtonArray[i];
        button.setUserInteractionEnabled(false);
        // Today changes only its picture and keeps its style, so that setCalendarStyle can
        // recognise it and put the normal picture back.
        if (button.style() == MyDayButton::kToday)
            button.setBackgroundImage(ui::Image::imageNamed(kDisabledBackground), ui::controlState::kNormal);
        else if (!isMarkStyle(button.style()))
            button.setStyle(MyDayButton::kUnavailable);
    }
}

void MonthGridView::setCalendarStyle(std::int32_t style) {
    m_calendarStyle = style;
    if (style == kChoosingCheckout) {
        for (const auto& button : m_dayButtonArray)
            button->setBackgroundImage(ui::Image::imageNamed(kCheckoutPressed),
                                       ui::controlState::kHighlighted);
        // Without a check-in every day lies before it.
        const std::ptrdiff_t checkin = indexOf(m_checkinDayButton.get());
        // Blocking runs before the marks are painted, because the check-out may not have its style
        // yet and would otherwise end up greyed. With the check-in at position 10, days 0 to 9 are
        // blocked.
        blockBeforeCheckin(checkin < 0 ? m_dayButtonArray.size() : static_cast<std::size_t>(checkin));
        if (m_checkinDayButton)
            m_checkinDayButton->setStyle(MyDayButton::kCheckIn);
        if (m_checkoutDayButton)
            m_checkoutDayButton->setStyle(MyDayButton::kCheckOut);
    } else if (style == kChoosingCheckin) {
        for (const auto& button : m_dayButtonArray) {
            button->setBackgroundImage(ui::Image::imageNamed(kCheckinPressed),
                                       ui::controlState::kHighlighted);
            // Unavailable days take the new pressed picture but are neither restyled nor
            // unblocked.
            if (!button->dateComponents() || !button->dateComponents()->available())
                continue;
            if (button->style() == MyDayButton::kToday)
                button->setBackgroundImage(ui::Image::imageNamed(kNormalBackground),
                                           ui::controlState::kNormal);
            else if (!isMarkStyle(button->style()))
                button->setStyle(MyDayButton::kOrdinary);
            // The check-in day too: picking it again keeps it.
            button->setUserInteractionEnabled(true);
        }
        // The loop skips marked days, so the check-out is unpainted here. The pointer stays, and
        // returning to the check-out mode paints it again.
        if (m_checkoutDayButton)
            m_checkoutDayButton->setStyle(unmarkedStyle(*m_checkoutDayButton));
    }
    scrollToCheckinMonth();
}

void MonthGridView::scrollToCheckinMonth() {
    if (!m_checkinDayButton || !m_checkinDayButton->dateComponents())
        return;
    const std::int64_t month = m_checkinDayButton->dateComponents()->month();
    for (const auto& block : m_monthButtonArray) {
        if (block->tag() != month)
            continue;
        const double top = block->frame().origin.y;
        const double last = m_scrollView->contentSize().height - m_scrollView->frame().size.height;
        // Keeps the offset within the scrollable range. With content 1000 high in a frame of 400,
        // last is 600: a block at 300 scrolls to 300, one at 700 to 600. Content shorter than the
        // frame makes last negative and gives 0.
        const double y = std::max(0.0, top < last ? top : last);
        std::weak_ptr<ui::ScrollView> scroll = m_scrollView;
        ui::ViewAnimation::animate(m_rules.scrollSeconds, [scroll, y] {
            if (auto view = scroll.lock())
                view->setContentOffset({0, y});
        });
        return;
    }
}

void MonthGridView::dayButtonClicked(MyDayButton& tapped) {
    const std::ptrdiff_t index = indexOf(&tapped);
    if (index < 0)
        return;
    std::shared_ptr<MyDayButton> button = m_dayButtonArray[static_cast<std::size_t>(index)];
    const bool lastDay = static_cast<std::size_t>(index) + 1 == m_dayButtonArray.size();

    if (m_calendarStyle == kChoosingCheckout) {
        if (m_rules.maxNights > 0) {
            const std::ptrdiff_t checkin = indexOf(m_checkinDayButton.get());
            // A maxNights of zero or less means no limit. With a limit of 20 and the check-in at
            // position 5, position 25 is accepted and 26 refused, before any mark has changed.
            if (checkin >= 0 && index - checkin > m_rules.maxNights) {
                didRefuseLongStay();
                return;
            }
        }
        // The old mark is cleared before the new one is set, so tapping the current check-out
        // again leaves it marked.
        if (m_checkoutDayButton)
            m_checkoutDayButton->setStyle(restingStyle(*m_checkoutDayButton));
        button->setStyle(MyDayButton::kCheckOut);
        // A local copy keeps the button alive during didPickCheckout even if the member is
        // replaced meanwhile; it may be null.
        std::shared_ptr<MyDayButton> checkin = m_checkinDayButton;
        m_checkoutDayButton = button;
        didPickCheckout(checkin.get(), *button);
        return;
    }
    if (m_calendarStyle != kChoosingCheckin)
        return;
    // The last shown day has no day after it to leave on.
    if (lastDay && m_rules.refuseCheckinOnLastDay)
        return;
    // Clearing the old check-in first also lets blockBeforeCheckin grey it, since marked days are
    // exempt there.
    if (m_checkinDayButton)
        m_checkinDayButton->setStyle(restingStyle(*m_checkinDayButton));
    button->setStyle(MyDayButton::kCheckIn);
    m_checkinDayButton = button;
    const std::ptrdiff_t checkout = indexOf(m_checkoutDayButton.get());
    // A check-in picked past the check-out pulls the check-out to the following day: with the
    // check-out at 12, a check-in at 15 moves it to 16. On the last shown day there is no
    // following button, so the check-out becomes null and didPickCheckin receives null.
    if (m_checkoutDayButton && checkout <= index) {
        m_checkoutDayButton->setStyle(unmarkedStyle(*m_checkoutDayButton));
        m_checkoutDayButton = nullptr;
        if (!lastDay) {
            m_checkoutDayButton = m_dayButtonArray[static_cast<std::size_t>(index) + 1];
            m_checkoutDayButton->setStyle(MyDayButton::kCheckOut);
        }
    }
    std::shared_ptr<MyDayButton> keepCheckout = m_checkoutDayButton;
    didPickCheckin(*button, keepCheckout.get());
    // Comes after didPickCheckin, so earlier days end up blocked whatever that call repainted.
    // They stay so until setCalendarStyle(kChoosingCheckin) frees the available ones.
    blockBeforeCheckin(static_cast<std::size_t>(index));
}

} // namespace lirvo
