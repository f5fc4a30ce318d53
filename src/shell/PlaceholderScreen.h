#pragma once

#include "shell/ScreenValues.h"
#include "shell/TabIconSource.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

namespace lirvo {

// Stands in for a screen whose class is not built yet. It answers the class
// name it stands for, keeps what its creator set on it (in order), shows the
// class name, and does the few things other screens rely on:
// - its tab icon, when it is a tab's root screen;
// - a first-use hint while the hint's flag is NO ("UserInfoViewController"
//   shows hint 5 while `MengZhao1` is NO);
// - the login screen's ending: with "goIntoInt" 2 a completed login dismisses
//   the login's modal stack without animation and then runs the "bark"
//   block; its back button dismisses with animation and runs nothing.
// A test or the launcher completes the login (`completeLogin`, or a tap on
// its "登录" button).
class PlaceholderScreen final : public ui::ViewController, public TabIconSource {
public:
    struct Traits {
        std::string iconImageName;
        int hint{0};       // the hint number shown while its flag is NO; 0 none
        bool login{false}; // behaves as the login screen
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
    // The login screen's back button. False for other screens.
    bool goBack();

private:
    bool hintSeen() const;
    // Leaves the screen the way a finished screen does: popped from its
    // stack, else dismissed.
    void leave(bool animated);

    std::string m_className;
    ScreenValues m_values;
    Traits m_traits;
};

} // namespace lirvo
