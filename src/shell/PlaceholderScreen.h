#pragma once

#include "core/DateFormat.h"
#include "shell/ScreenValues.h"
#include "shell/TabIconSource.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Label;
}

namespace lirvo {

class CalendarViewControllerDelegate;

// Stands in for a screen whose class is not built yet. It answers the class
// name it stands for, keeps what its creator set on it (in order), shows the
// class name, and does the few things other screens rely on:
// - a tab's root screen gives its tab icon and asks for the tab bar
//   ("showTabBar") each time it is about to be shown;
// - a first-use hint while the hint's flag is NO ("UserInfoViewController"
//   shows hint 5 while `MengZhao1` is NO);
// - the login screen's ending: with "goIntoInt" 2 a completed login dismisses
//   the login's modal stack without animation and then runs the "bark"
//   block; its back button dismisses with animation and runs nothing;
// - the calendar tells its "delegate" the two days chosen, then leaves.
// A test or the launcher plays the user's part with `runTestAction`: "back"
// on any placeholder, "login" on the login screen (also a tap on its "登录"
// button), "dates A B" ("yyyy-MM-dd" each) on the calendar. Placeholders
// change no booking counter.
class PlaceholderScreen final : public ui::ViewController, public TabIconSource {
public:
    enum class Role {
        Plain,
        TabRoot,  // the root screen of a tab
        Login,    // behaves as the login screen
        Calendar, // behaves as the check-in and check-out calendar
    };

    struct Traits {
        std::string iconImageName;
        int hint{0}; // the hint number shown while its flag is NO; 0 none
        Role role{Role::Plain};
    };

    static constexpr const char* kLoginButtonTitle = "登录";
    static constexpr const char* kBackButtonTitle = "返回";

    PlaceholderScreen(std::string className, ScreenValues values, Traits traits);

    // The class this placeholder stands for ("HotelDetailViewController").
    std::string className() const override { return m_className; }
    const ScreenValues& values() const { return m_values; }
    const Traits& traits() const { return m_traits; }

    std::string iconImageName() const override { return m_traits.iconImageName; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // The login screen only: the user signed in. False for other screens.
    bool completeLogin();
    // The back button: the login leaves by its goIntoInt rule, any other
    // screen is popped from its stack (the stack's sliding pop), or
    // dismissed when it is the root of a modal stack.
    bool goBack();
    // The calendar only: the traveller chose these two days. The delegate,
    // when it is still there, hears them; then the calendar leaves. False
    // for other screens.
    bool chooseDates(const core::dates::Components& checkin, const core::dates::Components& checkout);

    // Runs a user's action by name, as the launcher's "act" command does:
    // "back", "login", "dates A B". False (with the reason in `note`) when
    // this screen has no such action or the arguments do not fit; `note`
    // says what happened otherwise.
    bool runTestAction(const std::string& name, const std::vector<std::string>& arguments, std::string* note);
    // The actions this screen offers, for the launcher's messages.
    std::vector<std::string> testActions() const;

private:
    bool hintSeen() const;
    // The calendar's delegate while it lives, else nullptr.
    std::shared_ptr<CalendarViewControllerDelegate> calendarDelegate() const;
    // Leaves the screen the way a finished screen does: popped from its
    // stack, else dismissed.
    void leave(bool animated);

    std::string m_className;
    ScreenValues m_values;
    Traits m_traits;
};

} // namespace lirvo
