#pragma once

#include "src/shell/ShellTestSupport.h"

#include "hotel/OrderDetailsViewController.h"
#include "hotel/OrderViewController.h"
#include "service/OrderDetailService.h"
#include "service/OrderItem.h"
#include "shell/AppNavigationController.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "uitest/Alerts.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo::testing {

// The order screens in a stack of placeholder screens ("Screen1" ...), on
// the tall phone at 2013-05-01 09:00 in Asia/Shanghai, against the booking
// stand-in, with the local database's tables made.
class OrderScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        core::dates::setTimeZone("Asia/Shanghai");
        OrderViewController::registerScreen();
        OrderDetailsViewController::registerScreen();
        ASSERT_TRUE(DataFactory::shardDataFactory()->CreateDataBase());
        DataFactory::shardDataFactory()->CreateTable();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        server.clearScripts();
        settleApp();
        stack.reset();
        window.reset();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    // A stack of `depth` placeholder screens, shown in the window.
    void buildStack(int depth) {
        if (stack)
            stack->view()->removeFromSuperview();
        stack = std::make_shared<AppNavigationController>(ScreenFactory::shared().create("Screen1"));
        stack->setNavigationBarHidden(true);
        for (int i = 2; i <= depth; ++i)
            stack->pushViewController(ScreenFactory::shared().create("Screen" + std::to_string(i)), false);
        window->addSubview(stack->view());
        settleApp();
    }

    void pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
        stack->pushViewController(screen);
        idle();
    }

    void idle() {
        settleApp();
        ui::test::advance(1);
        settleApp();
    }

    std::string topName() const { return stack->topViewController()->className(); }
    int depth() const { return static_cast<int>(stack->viewControllers().size()); }

    static bool screenShows(const std::string& part) {
        for (const std::string& text : ui::test::visibleTexts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

public:
    // The local order table, one "orderId|orderstatus" line per row, read by
    // sqlite3 (the booking form's tests read it too).
    static std::string storedOrders() {
        return support::runCommand("sqlite3 '" + DataFactory::databasePath() +
                                   "' 'select orderId, orderstatus from HotelOrder order by rowid'");
    }

protected:
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<AppNavigationController> stack;
};

} // namespace lirvo::testing
