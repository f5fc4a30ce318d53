/*
 * Lets the user pick a check-in and then a check-out on one shared month grid, with two tabs that
 * show the dates and switch the grid's mode. Loading the view builds the bar, tabs and grid, then
 * presetDates fills them from the caller's text. The grid answers through calendarViewCheckin,
 * which moves on to the check-out mode, and calendarViewCheckout, which reports both days to the
 * delegate and leaves. The tabs' highlight and the grid's style describe the same mode and have to
 * change together, as the two chageTo methods do.
 */
#include "hotel/CalendarViewController.h"

#include "hotel/MyCalendarTitleView.h"
#include "hotel/MyCalendarView.h"
#include "hotel/StayDatesText.h"
#include "shell/ControlActions.h"
#include "shell/MyCalendar.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/LayerAnimation.h"
#include "ui/SystemLook.h"

#include <any>

namespace lirvo {

namespace {

constexpr double kTabTop = 54;      // points below the status bar offset
constexpr double kTabWidth = 145;   // points
constexpr double kTabHeight = 49;   // points
// The tabs end at 54 + 49 = 103, one point above the grid.
constexpr double kGridTop = 104;    // points below the status bar offset
constexpr double kGridMargin = 102; // points of the view's height the grid leaves

core::GregorianDate gregorianOf(const core::DateComponents& date) {
    return core::GregorianDate{static_cast<std::int32_t>(date.year()),
                               static_cast<std::int8_t>(date.month()),
                               static_cast<std::int8_t>(date.day()),
                               0,
                               0,
                               0};
}

// What the callers get: the day on the wall clock, its week day counted
// from Sunday as the platform's components do.
core::dates::Components componentsOf(const MyDateComponents& day) {
    core::dates::Components parts;
    parts.year = day.year();
    parts.month = static_cast<int>(day.month());
    parts.day = static_cast<int>(day.day());
    // Turns a week that runs from Monday as 1 to Sunday as 7 into one that starts with Sunday as
    // 1: Thursday 4 becomes 5, and Sunday 7 becomes 7 % 7 + 1 = 1.
    parts.weekday = day.week() % 7 + 1;
    return parts;
}

// "5月2日 星期四" from a shown day.
std::string shortLabel(const MyDayButton* button) {
    // No button means no check-out is chosen yet, and the empty text clears its tab.
    if (button == nullptr || !button->dateComponents())
        return "";
    const MyDateComponents& day = *button->dateComponents();
    return std::to_string(day.month()) + "月" + std::to_string(day.day()) + "日 星期" +
           MyCalendar::weekFormat(day.week(), 0).value_or("");
}

} // namespace

std::shared_ptr<CalendarViewController> CalendarViewController::create() {
    return std::make_shared<CalendarViewController>();
}

// Values under other names are ignored. These have to be set before the view loads, because
// presetDates reads the default text only then.
std::shared_ptr<CalendarViewController> CalendarViewController::create(const ScreenValues& values) {
    auto screen = create();
    for (const ScreenValues::Entry& entry : values.entries()) {
        if (entry.name == "defaultValue") {
            screen->setDefaultValue(entry.value.stringValue());
        } else if (entry.name == "delegate") {
            if (const auto* weak = entry.weakObject<CalendarViewControllerDelegate>())
                screen->setDelegate(*weak);
        }
    }
    return screen;
}

void CalendarViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        return std::static_pointer_cast<ui::ViewController>(create(values));
    });
}

void CalendarViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = std::static_pointer_cast<CalendarViewController>(shared_from_this());
    std::weak_ptr<CalendarViewController> weak = me;
    auto action = controlActions::boundTo(weak);
    // Added to the top of the tabs and the grid and taken off the grid's height, so the layout
    // moves down as a whole.
    const double top = ui::SystemLook::statusBarInset();
    const ui::Rect bounds = view()->bounds();
    view()->setBackgroundColor(ui::Color::whiteColor());

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        2, weak, "leftNavBtnClicked:", action(&CalendarViewController::leftNavBtnClicked));
    view()->addSubview(m_navigationBar);

    // Builds one tab and adds it to the view. The highlighted state uses the selected picture, so
    // a tab already looks chosen while it is pressed.
    auto tab = [&](double x, const char* normal, const char* selected, const char* title,
                   const char* actionName, void (CalendarViewController::*method)()) {
        auto button =
            std::make_shared<MyCalendarTitleView>(ui::Rect{x, kTabTop + top, kTabWidth, kTabHeight});
        button->setBackgroundImage(ui::Image::imageNamed(normal), ui::controlState::kNormal);
        button->setBackgroundImage(ui::Image::imageNamed(selected), ui::controlState::kSelected);
        button->setBackgroundImage(ui::Image::imageNamed(selected), ui::controlState::kHighlighted);
        button->titleLabel().setText(title);
        button->addTarget(weak, actionName, action(method), ui::controlEvent::kTouchUpInside);
        view()->addSubview(button);
        return button;
    };
    m_checkInBtn = tab(15, "calendar_title_checkin_normal", "calendar_title_checkin_selected", "入住时间",
                       "checkinBtnClicked:", &CalendarViewController::checkinBtnClicked);
    m_checkInBtn->setTitleSelected(true);
    // Starts at 15 + 145 = 160, where the check-in tab ends, so the two touch without a gap.
    m_checkOutBtn = tab(160, "calendar_title_checkout_normal", "calendar_title_checkout_selected", "离店时间",
                        "checkoutBtnClicked:", &CalendarViewController::checkoutBtnClicked);
    m_checkOutBtn->setTitleSelected(false);

    m_calendarView = MyCalendarView::create(
        ui::Rect{0, kGridTop + top, bounds.size.width, bounds.size.height - kGridMargin - top});
    m_calendarView->setDelegate(std::static_pointer_cast<MyCalendarViewDelegate>(me));
    view()->addSubview(m_calendarView);
    // Has to come last: it writes to both tab labels and to the grid.
    presetDates();
}

void CalendarViewController::presetDates() {
    // Month and day are cut from the caller's text at the given start, while the week day is
    // computed from the parsed date. A date that is no calendar day gives an empty label.
    auto dateLabel = [this](std::size_t start, const MyDateComponents& date) -> std::string {
        if (!StayDatesText::isCalendarDay(date))
            return "";
        return StayDatesText::monthTextAt(m_defaultValue, start) + "月" +
               StayDatesText::dayTextAt(m_defaultValue, start) + "日 " +
               MyCalendar::weekFormat(MyCalendar::getWeek(gregorianOf(date)), 2).value_or("");
    };
    std::shared_ptr<MyDateComponents> checkin =
        StayDatesText::dateAt(m_defaultValue, StayDatesText::kCheckinStart);
    std::shared_ptr<MyDateComponents> checkout =
        StayDatesText::dateAt(m_defaultValue, StayDatesText::kCheckoutStart);
    m_checkInBtn->dateLabel().setText(dateLabel(StayDatesText::kCheckinStart, *checkin));
    m_checkOutBtn->dateLabel().setText(dateLabel(StayDatesText::kCheckoutStart, *checkout));
    m_calendarView->setCheckinDateComponents(checkin);
    m_calendarView->setCheckoutDateComponents(checkout);
    // A preset check-in that is not shown (unreadable, or a day already past)
    // leaves today as the check-in: the check-out mode then has a month to
    // scroll to and the length of stay a day to count from.
    if (!m_calendarView->checkinDayButton())
        m_calendarView->setCheckinDateComponents(MyCalendar::getCurrentDateComponents());
    // Runs after the fallback above, since the check-in it works with may only now have become
    // today.
    m_calendarView->dropCheckoutNotAfterCheckin();
}

// Each appearance starts in the check-in mode, without the ripple, even when a check-out was
// preset.
void CalendarViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    chageToCheckIn(false);
}

void CalendarViewController::leftNavBtnClicked() {
    leave();
}

void CalendarViewController::checkinBtnClicked() {
    chageToCheckIn(false);
}

void CalendarViewController::checkoutBtnClicked() {
    chageToCheckOut(true);
}

void CalendarViewController::chageToCheckIn(bool animated) {
    // Before the view has loaded there are no tabs either. The grid is created after them, so this
    // one check covers all three.
    if (!m_calendarView)
        return;
    m_calendarView->setCalendarStyle(MonthGridView::kChoosingCheckin);
    m_checkInBtn->setTitleSelected(true);
    m_checkOutBtn->setTitleSelected(false);
    if (animated)
        animationView();
}

void CalendarViewController::chageToCheckOut(bool animated) {
    if (!m_calendarView)
        return;
    // The grid changes its mode first and the ripple is added last, over the new state.
    m_calendarView->setCalendarStyle(MonthGridView::kChoosingCheckout);
    m_checkInBtn->setTitleSelected(false);
    m_checkOutBtn->setTitleSelected(true);
    if (animated)
        animationView();
}

// Added to the layer of the whole view, so bar, tabs and grid ripple together.
void CalendarViewController::animationView() {
    view()->layer().addAnimation(ui::LayerAnimation::transition(kRippleType, {}, kRippleSeconds), kRippleKey);
}

void CalendarViewController::showDates(MyDayButton& checkin, MyDayButton* checkout) {
    m_checkInBtn->dateLabel().setText(shortLabel(&checkin));
    m_checkOutBtn->dateLabel().setText(shortLabel(checkout));
}

// checkOut may be null, which empties the check-out tab. Going through the tab's own action gives
// the same ripple as a tap on it.
void CalendarViewController::calendarViewCheckin(MyDayButton& checkin, MyDayButton* checkOut) {
    showDates(checkin, checkOut);
    checkoutBtnClicked();
}

void CalendarViewController::calendarViewCheckout(MyDayButton& checkin, MyDayButton& checkOut) {
    // The delegate may drop its last reference to this screen during the call, yet leave still
    // needs it afterwards.
    auto keepAlive = sharedController();
    showDates(checkin, &checkOut);
    // Both buttons must carry a date here, because their components are dereferenced unchecked.
    // Without a delegate the choice goes unreported, but the screen still leaves.
    if (auto delegate = m_delegate.lock())
        delegate->controller(*this, componentsOf(*checkin.dateComponents()),
                             componentsOf(*checkOut.dateComponents()));
    leave();
}

// The shared way out for the back button and for an accepted check-out; only the latter has told
// the delegate first.
void CalendarViewController::leave() {
    stackMoves::pop(*this);
}

} // namespace lirvo
