/*
 * Builds a plain white screen that shows a class name and, in the Login role, two buttons, and
 * decides how such a screen ends. Button taps and scripted test actions end in the same methods,
 * so both take the same way out. The role in m_traits picks what is offered, while the values set
 * by the creator are looked up only when an action runs. A screen ends either by a direct
 * dismissal or through leave, which prefers a pop.
 */
#include "shell/PlaceholderScreen.h"

#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/CalendarViewControllerDelegate.h"
#include "shell/FisrtMengZhao.h"
#include "storage/MengZhaoObject.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/View.h"

#include <algorithm>
#include <any>
#include <optional>

namespace lirvo {

namespace {

constexpr double kLabelHeight = 30;  // points
constexpr double kButtonWidth = 120; // points
constexpr double kButtonHeight = 44; // points

} // namespace

PlaceholderScreen::PlaceholderScreen(std::string className, ScreenValues values, Traits traits)
    : m_className(std::move(className))
    , m_values(std::move(values))
    , m_traits(std::move(traits)) {}

void PlaceholderScreen::loadView() {
    ui::ViewController::loadView();
    const std::shared_ptr<ui::View>& root = view();
    root->setBackgroundColor(ui::Color::whiteColor());
    const ui::Rect bounds = root->bounds();

    // The label ends at the middle of the screen: with a height of 480 it starts at 240 - 30 = 210
    // and reaches 240.
    auto label = std::make_shared<ui::Label>(
        ui::Rect{0, bounds.size.height / 2 - kLabelHeight, bounds.size.width, kLabelHeight});
    label->setText(m_className);
    label->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(label);

    if (m_traits.role != Role::Login)
        return;
    // The button sits in this screen's own view, so a strong reference in its action would keep
    // the screen alive through its own view.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    auto addButton = [&](const char* title, const char* actionName, double y,
                         bool (PlaceholderScreen::*run)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
        button->setFrame({(bounds.size.width - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight});
        button->setTitle(std::string(title), ui::controlState::kNormal);
        // The action outlives loadView, so it copies the weak reference and the method pointer
        // instead of using the outer lambda's references.
        button->addTarget(
            weak, actionName,
            [weak, run](ui::Control&, const ui::Event*) {
                // A tap that arrives after the screen is gone does nothing. The cast holds because
                // the weak reference was made from this object.
                if (auto self = weak.lock())
                    (static_cast<PlaceholderScreen&>(*self).*run)();
            },
            ui::controlEvent::kTouchUpInside);
        root->addSubview(button);
    };
    // With a height of 480 this button spans 270 to 314 and the back button starts at 324, a gap
    // of 10 points.
    addButton(kLoginButtonTitle, "loginButtonClicked:", bounds.size.height / 2 + kLabelHeight,
              &PlaceholderScreen::completeLogin);
    addButton(kBackButtonTitle,
              "backButtonClicked:", bounds.size.height / 2 + kLabelHeight + kButtonHeight + 10,
              &PlaceholderScreen::goBack);
}

void PlaceholderScreen::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Posted on each appearance, before the hint checks below can return early.
    if (m_traits.role == Role::TabRoot)
        core::NotificationCenter::defaultCenter().post(AppTabBarController::kShowTabBarNotification);
    if (m_traits.hint == 0 || hintSeen())
        return;
    // Each hint number has its own tag, so a screen that appears again while its hint is still up
    // does not stack a second one. This relies on the hint view carrying the same tag.
    const int tag = FisrtMengZhao::kTagBase + m_traits.hint;
    if (view()->viewWithTag(tag))
        return;
    view()->addSubview(FisrtMengZhao::initWith(m_traits.hint));
}

bool PlaceholderScreen::hintSeen() const {
    auto flags = MengZhaoObject::sharedMengZhaoObject();
    // Only hints 4 and 5 have a flag here. Any other number counts as seen, so a new hint never
    // shows until it gets a case.
    switch (m_traits.hint) {
    case 4:
        return flags->MengZhao0();
    case 5:
        return flags->MengZhao1();
    default:
        return true;
    }
}

bool PlaceholderScreen::completeLogin() {
    if (m_traits.role != Role::Login)
        return false;
    // With any other value the login ends like an ordinary screen and "bark" is not run.
    if (m_values.value("goIntoInt").intValue() != 2) {
        leave(true);
        return true;
    }
    // The block may start the next screen; it runs once the login is gone.
    std::function<void()> bark = m_values.block("bark");
    // The dismissal may drop the last other reference to this screen, so one is held until the
    // block has returned.
    auto keepAlive = sharedController();
    dismissViewControllerAnimated(false);
    // Calling an empty std::function throws, so a login without a block just ends.
    if (bark)
        bark();
    return true;
}

bool PlaceholderScreen::goBack() {
    // Only a login opened with 2 is dismissed outright. Unlike completeLogin, this path never
    // touches "bark".
    if (m_traits.role == Role::Login && m_values.value("goIntoInt").intValue() == 2)
        dismissViewControllerAnimated(true);
    else
        leave(true);
    return true;
}

bool PlaceholderScreen::chooseDates(const core::dates::Components& checkin,
                                    const core::dates::Components& checkout) {
    if (m_traits.role != Role::Calendar)
        return false;
    // The delegate may let go of this screen during its call, and leave still needs it afterwards.
    auto keepAlive = sharedController();
    // The delegate hears the dates before the screen leaves. Without one the screen still leaves
    // and the result is still true.
    if (std::shared_ptr<CalendarViewControllerDelegate> delegate = calendarDelegate())
        delegate->controller(*this, checkin, checkout);
    leave(true);
    return true;
}

// Null in three cases: no "delegate" entry, an entry that holds no weak reference of this type, or
// a delegate that is already gone.
std::shared_ptr<CalendarViewControllerDelegate> PlaceholderScreen::calendarDelegate() const {
    const ScreenValues::Entry* entry = m_values.find("delegate");
    if (entry == nullptr)
        return nullptr;
    const auto* weak = entry->weakObject<CalendarViewControllerDelegate>();
    return weak ? weak->lock() : nullptr;
}

// Also the gate for runTestAction: a name not listed for the role is refused there.
std::vector<std::string> PlaceholderScreen::testActions() const {
    switch (m_traits.role) {
    case Role::Login:
        return {"login", "back"};
    case Role::Calendar:
        return {"dates", "back"};
    default:
        return {"back"};
    }
}

// Checks the name against the role's actions first, then the arguments, and runs the action last.
// Each way out writes to note, so it must not be null. A calendar asked for "login" answers that
// it has "dates, back".
bool PlaceholderScreen::runTestAction(const std::string& name, const std::vector<std::string>& arguments,
                                      std::string* note) {
    const std::vector<std::string> offered = testActions();
    if (std::find(offered.begin(), offered.end(), name) == offered.end()) {
        std::string list;
        for (const auto& action : offered)
            list += (list.empty() ? "" : ", ") + action;
        *note = m_className + " has no action " + name + " (it has: " + list + ")";
        return false;
    }
    if (name == "dates") {
        std::optional<core::Date> checkin;
        std::optional<core::Date> checkout;
        // Both days stay empty unless exactly two arguments came, so a wrong count and an
        // unreadable day share one refusal.
        if (arguments.size() == 2) {
            checkin = core::dates::dayFromString(arguments[0]);
            checkout = core::dates::dayFromString(arguments[1]);
        }
        if (!checkin || !checkout) {
            *note = "dates takes two days, yyyy-MM-dd each";
            return false;
        }
        // Asked before the dates are chosen, because the delegate may be gone once the screen has
        // left.
        const bool told = calendarDelegate() != nullptr;
        chooseDates(core::dates::components(*checkin), core::dates::components(*checkout));
        *note = "chose " + arguments[0] + " to " + arguments[1] + (told ? "" : " (no delegate to tell)");
        return true;
    }
    if (!arguments.empty()) {
        *note = name + " takes no arguments";
        return false;
    }
    // The gate above and the return after "dates" leave only "login" and "back" here.
    if (name == "login")
        completeLogin();
    else
        goBack();
    *note = m_className + " " + name;
    return true;
}

void PlaceholderScreen::leave(bool animated) {
    ui::NavigationController* navigation = navigationController();
    // A pop needs a screen beneath and this one on top. The root of a stack, or a screen outside
    // one, is dismissed instead.
    if (navigation && navigation->viewControllers().size() > 1 &&
        navigation->topViewController().get() == this) {
        // The app's own pop takes no animation flag, so it serves only the animated case. The cast
        // gives null for a plain navigation controller.
        auto* appNavigation = dynamic_cast<AppNavigationController*>(navigation);
        if (appNavigation != nullptr && animated)
            appNavigation->popViewController();
        else
            navigation->popViewControllerAnimated(animated);
        return;
    }
    dismissViewControllerAnimated(animated);
}

} // namespace lirvo
