#pragma once

#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "shell/AppNavigationController.h"
#include "shell/CustomUITextField.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "uitest/Alerts.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"
#include "user/ChoosePassViewController.h"
#include "user/LoginViewController.h"
#include "user/RegisterViewController.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lirvo::testing {

// A phone showing a stack whose root is a placeholder, with the three account
// screens registered; each test pushes the screen it looks at.
class AccountScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        LoginViewController::registerScreen();
        RegisterViewController::registerScreen();
        ChoosePassViewController::registerScreen();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = ScreenFactory::shared().create("UserInfoViewController");
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }
    void TearDown() override {
        settleApp();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    template <class Screen>
    std::shared_ptr<Screen> pushScreen(const char* name, const ScreenValues& values = {}) {
        auto screen = std::dynamic_pointer_cast<Screen>(ScreenFactory::shared().create(name, values));
        stack->pushViewController(screen);
        finishSlides();
        return screen;
    }

    // A user's typing: a finger in the field, then the text (nothing for "").
    static void fill(ui::TextField& field, const std::string& text) {
        ASSERT_TRUE(ui::test::tapInto(field)) << ui::test::lastRefusal();
        ui::test::typeText(field, text);
        field.resignFirstResponder();
    }

    // The messages of the open alerts, oldest first.
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : ui::test::alerts())
            messages.push_back(alert.message);
        return messages;
    }

    // The shown control of the screen whose touch runs `actionName`, or nullptr.
    static std::shared_ptr<ui::Control> controlWithAction(ui::ViewController& screen,
                                                          const std::string& actionName) {
        for (const auto& control : ui::test::findViews<ui::Control>(*screen.view())) {
            auto actions = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
            if (control->isEffectivelyVisible() &&
                std::find(actions.begin(), actions.end(), actionName) != actions.end())
                return control;
        }
        return nullptr;
    }

    // A finger on that control.
    static bool tapAction(ui::ViewController& screen, const std::string& actionName) {
        auto control = controlWithAction(screen, actionName);
        return control && ui::test::tap(*control);
    }

    // Whether a text on the screen (alerts included) is exactly `text`.
    static bool screenShowsText(const std::string& text) {
        for (const std::string& shown : ui::test::visibleTexts())
            if (shown == text)
                return true;
        return false;
    }

    // Lets the slides of the stack (a push, a pop, a modal screen) end.
    void finishSlides() {
        ui::test::advance(1);
        settleApp();
    }

    // Presses "确定" on the top alert and lets what it starts end.
    void pressOk() {
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        finishSlides();
    }

    // Presses "确定" on every open alert.
    void acknowledgeAlerts() {
        while (!ui::test::alerts().empty()) {
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
            settleApp();
        }
    }

    std::shared_ptr<ui::ViewController> top() const { return stack->topViewController(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<AppNavigationController> stack;
};

} // namespace lirvo::testing
