#pragma once

#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/AppNavigationController.h"
#include "shell/MeasuredText.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "uitest/Alerts.h"
#include "uitest/Environment.h"
#include "uitest/ViewTree.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::testing {

// The query (GET) or form (POST) of a logged request as name -> value.
inline std::map<std::string, std::string> paramsOf(const booking::LoggedRequest& request) {
    std::map<std::string, std::string> fields;
    for (const auto& field : request.params().items())
        fields[field.name] = field.value;
    return fields;
}

// The screens of the reviews pushed on a stack over a stand-in screen, on a
// 320 x 480 phone with system 7.0, against the booking stand-in, on
// 2013-05-01 09:00 in Asia/Shanghai.
class ReviewScreenTest : public ShellTest {
protected:
    static constexpr const char* kMember = "10012345601";
    static constexpr const char* kPassword = "lirvo1234";

    void SetUp() override {
        ShellTest::SetUp();
        ui::test::useShortScreen();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        stack = std::make_shared<AppNavigationController>(
            ScreenFactory::shared().create("UserCenterViewController"));
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }

    void TearDown() override {
        server.clearScripts();
        for (const std::string& path : held)
            server.releaseReplies(path);
        settleApp();
        measuredText::setMeasurerForTesting({});
        stack.reset();
        window.reset();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    // A GET made while anything else is on the network (a picture of the
    // screen before) waits for the clock: the pictures finish first, and a
    // picture still looked up on disk may yet start its load.
    static void waitForIdleNetwork() {
        support::spinMainUntil(
            [] {
                ui::test::settle();
                return ImageCache::lookupsUnanswered() == 0 && !HTTPRequest::isNetworkInUse();
            },
            10);
    }

    void push(const std::shared_ptr<ui::ViewController>& screen, bool settle = true) {
        waitForIdleNetwork();
        stack->pushViewController(screen);
        if (settle)
            settleApp();
    }

    void hold(const std::string& path) {
        held.push_back(path);
        server.holdReplies(path);
    }

    // The member signed in with the stand-in, as the login screen leaves it.
    void signIn(const std::string& mobile = kMember, const std::string& password = kPassword) {
        auto service = std::make_shared<MyLirvoService>();
        service->userLogin(
            core::Value::dictionary({{"mobile", core::Value(mobile)}, {"password", core::Value(password)}}));
        settleApp();
        ASSERT_TRUE(MyLirvoObject::sharedMyLirvoObject()->fillFromLoginReply(service->loginDictionary()))
            << "login of " << mobile << " failed";
    }

    // Each measured text takes this many points.
    static void measureEveryTextAs(double height) {
        measuredText::setMeasurerForTesting(
            [height](const std::string&, const ui::Font&, double, double) { return height; });
    }

    std::vector<std::string> sentPages(const std::string& path) const {
        std::vector<std::string> pages;
        for (const auto& request : server.requests(path))
            pages.push_back(request.param("page"));
        return pages;
    }

    static bool screenShows(const std::string& part) {
        for (const std::string& text : ui::test::visibleTexts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::shared_ptr<PlaceholderScreen> topPlaceholder() const {
        return std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<AppNavigationController> stack;
    std::vector<std::string> held;
};

} // namespace lirvo::testing
