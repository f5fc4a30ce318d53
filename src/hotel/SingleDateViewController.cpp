/*
 * Runs a screen that asks for one day and hands it to a delegate. The factory values give the
 * preset stay and the delegate; viewDidLoad reads both dates from the preset, builds the grid
 * below the bar and puts it in check-out mode. A tap comes back through either grid callback, and
 * both lead to the same answer, which tells the delegate and then pops the screen. The back button
 * pops it without telling the delegate.
 */
#include "hotel/SingleDateViewController.h"

#include "hotel/CalendarViewController.h"
#include "hotel/SingleDateView.h"
#include "hotel/StayDatesText.h"
#include "shell/ControlActions.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "shell/StackMoves.h"
#include "ui/Color.h"
#include "ui/LayerAnimation.h"
#include "ui/SystemLook.h"

#include <any>

namespace lirvo {

namespace {

constexpr double kDateBarHeight = 44; // points below the status bar offset

} // namespace

std::shared_ptr<SingleDateViewController> SingleDateViewController::create() {
    return std::make_shared<SingleDateViewController>();
}

std::shared_ptr<SingleDateViewController> SingleDateViewController::create(const ScreenValues& values) {
    auto screen = create();
    // Entries with other names are skipped, and a delegate entry of another type leaves the
    // delegate unset. If a name came twice, the later entry would win.
    for (const ScreenValues::Entry& entry : values.entries()) {
        if (entry.name == "defaultValue") {
            screen->setDefaultValue(entry.value.stringValue());
        } else if (entry.name == "delegate") {
            if (const auto* weak = entry.weakObject<SingleDateViewControllerDelegate>())
                screen->setDelegate(*weak);
        }
    }
    return screen;
}

void SingleDateViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        return std::static_pointer_cast<ui::ViewController>(create(values));
    });
}

void SingleDateViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Needs a shared_ptr that already owns the screen, as create provides.
    auto me = std::static_pointer_cast<SingleDateViewController>(shared_from_this());
    std::weak_ptr<SingleDateViewController> weak = me;
    view()->setBackgroundColor(ui::Color::whiteColor());

    m_navigationBar = MyNavigationBar::initWithBgImage();
    m_navigationBar->setTitle(kTitle);
    m_navigationBar->addLeftItemWithStyle(
        2, weak,
        "leftNavBtnClicked:", controlActions::boundTo(weak)(&SingleDateViewController::leftNavBtnClicked));
    view()->addSubview(m_navigationBar);

    // Both dates sit in one string at fixed positions. In "2024-05-01 0000-00-00" the check-in
    // starts at 0 and the check-out at 11, and the latter reads as year, month and day 0. An empty
    // preset gives zeros for both, and the grid then opens on today's month.
    std::shared_ptr<MyDateComponents> checkin =
        StayDatesText::dateAt(m_defaultValue, StayDatesText::kCheckinStart);
    std::shared_ptr<MyDateComponents> checkout =
        StayDatesText::dateAt(m_defaultValue, StayDatesText::kCheckoutStart);
    const double top = ui::SystemLook::statusBarInset();
    const ui::Rect bounds = view()->bounds();
    // With a status bar inset of 20 and a view 568 high, the grid starts at 64 and is 504 high,
    // ending at the view's bottom edge.
    m_singleDateView = SingleDateView::create(
        ui::Rect{0, kDateBarHeight + top, bounds.size.width, bounds.size.height - kDateBarHeight - top},
        *checkin);
    m_singleDateView->setDelegate(std::static_pointer_cast<SingleDateViewDelegate>(me));
    view()->addSubview(m_singleDateView);
    // Creating the grid used the check-in only to choose the first month; the two chosen days are
    // handed over separately here.
    m_singleDateView->setCheckinDateComponents(checkin);
    m_singleDateView->setCheckoutDateComponents(checkout);
    // No ripple on the first showing, since no mode is being switched in front of the user.
    chageToCheckOut(false);
}

void SingleDateViewController::leftNavBtnClicked() {
    leave();
}

void SingleDateViewController::chageToCheckIn(bool animated) {
    // The grid is null until viewDidLoad, so a mode change asked for earlier does nothing.
    if (!m_singleDateView)
        return;
    m_singleDateView->setCalendarStyle(MonthGridView::kChoosingCheckin);
    if (animated)
        animationView();
}

void SingleDateViewController::chageToCheckOut(bool animated) {
    if (!m_singleDateView)
        return;
    m_singleDateView->setCalendarStyle(MonthGridView::kChoosingCheckout);
    if (animated)
        animationView();
}

void SingleDateViewController::checkoutBtnClicked() {
    chageToCheckOut(true);
}

void SingleDateViewController::animationView() {
    view()->layer().addAnimation(
        ui::LayerAnimation::transition(CalendarViewController::kRippleType, {}, kRippleSeconds),
        CalendarViewController::kRippleKey);
}

void SingleDateViewController::calendarViewCheckin(MyDayButton& checkin, MyDayButton*) {
    // Only the day just picked counts; the other marked day is ignored, in this callback and in
    // the check-out one.
    answer(checkin);
}

void SingleDateViewController::calendarViewCheckout(MyDayButton*, MyDayButton& checkOut) {
    answer(checkOut);
}

void SingleDateViewController::answer(const MyDayButton& day) {
    // The delegate may let go of the last reference to this screen while it handles the answer.
    // This pointer keeps the screen alive until leave has run.
    auto keepAlive = sharedController();
    // A day button without date components reports nothing, but the screen still leaves.
    if (auto delegate = m_delegate.lock(); delegate && day.dateComponents())
        delegate->controller(*this, *day.dateComponents());
    leave();
}

void SingleDateViewController::leave() {
    stackMoves::pop(*this);
}

} // namespace lirvo
