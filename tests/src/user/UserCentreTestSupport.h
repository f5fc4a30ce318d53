#pragma once

#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "core/RandomSource.h"
#include "shell/AppNavigationController.h"
#include "shell/CustomUITextField.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "storage/HotelOrderModel.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "uitest/Alerts.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"
#include "user/HotelOrderHistoryViewController.h"
#include "user/LoginViewController.h"
#include "user/MyChangZhuHotelViewController.h"
#include "user/UserInfoViewController.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace lirvo::testing {

// The member with more than ten running orders (ten more in July, one of
// them in the city "3201") and nine hotels stayed in.
inline constexpr const char* kMember = "10012345601";
inline constexpr const char* kMemberPassword = "lirvo1234";
// The member with twelve hotels stayed in (one in the city "3201").
inline constexpr const char* kFrequentGuest = "10012345606";

inline constexpr const char* kOrderListPath = "/v20/userOrderList.php";
inline constexpr const char* kOrderInfoPath = "/v20/getOrderinfoById.php";
inline constexpr const char* kHotelsPath = "/v20/myPermanenHotels.php";
inline constexpr const char* kGuestsPath = "/v20/userGetCommonGuest.php";

// A phone (320 x 568, system 7.0, Asia/Shanghai, 2013-05-01 09:00) showing
// the user centre at the root of its stack, with the three screens of the
// member area and the login registered; the header picture's draw is fixed.
class UserCentreTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        core::RandomSource::useSeed(40);
        useHintSeen(true);
        UserInfoViewController::registerScreen();
        HotelOrderHistoryViewController::registerScreen();
        MyChangZhuHotelViewController::registerScreen();
        LoginViewController::registerScreen();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        stack.reset();
        centre.reset();
        if (window)
            window->setHidden(true);
        settleApp();
        ui::Popup::resetForTesting();
        core::RandomSource::useSystem();
        ShellTest::TearDown();
    }

    static void useHintSeen(bool seen) { MengZhaoObject::sharedMengZhaoObject()->setMengZhao1(seen); }

    // The user centre as the fourth tab shows it.
    void showCentre() {
        centre = std::dynamic_pointer_cast<UserInfoViewController>(
            ScreenFactory::shared().create(UserInfoViewController::kClassName));
        ASSERT_NE(centre, nullptr);
        stack = std::make_shared<AppNavigationController>(centre);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }

    // Signs the member in with the service (as a login would) and fills the
    // shared user, without a "LOGIN".
    void signIn(const std::string& mobile = kMember) {
        const auto [userid, key, money] = server.withState([&](booking::ServiceState& state) {
            booking::User* user = state.userByMobile(mobile);
            const std::string loginKey = state.logIn(*user);
            return std::make_tuple(user->userid, loginKey, user->money);
        });
        auto user = MyLirvoObject::sharedMyLirvoObject();
        user->setLoginBool(true);
        user->setUserid(userid);
        user->setUsername(mobile);
        user->setKey(key);
        user->setMoney(money);
    }

    // Lets the slides of the stack end.
    void finishSlides() {
        ui::test::advance(1);
        settleApp();
    }

    std::shared_ptr<ui::ViewController> top() const { return stack->topViewController(); }

    template <class Screen> std::shared_ptr<Screen> topAs() const {
        return std::dynamic_pointer_cast<Screen>(stack->topViewController());
    }

    // A finger on the row of a table, then the slides end.
    void tapRow(ui::TableView& table, int row) {
        ASSERT_TRUE(ui::test::tapRow(table, {0, row})) << ui::test::lastRefusal();
        settleApp();
        finishSlides();
    }

    // A finger drags the table to its end, then the loop runs.
    static void scrollToEnd(ui::TableView& table) {
        ASSERT_TRUE(ui::test::dragTo(table, table.maximumContentOffset()));
        ui::test::settle();
    }

    // The query parameters of a logged request.
    static std::map<std::string, std::string> queryOf(const booking::LoggedRequest& request) {
        std::map<std::string, std::string> fields;
        for (const auto& field : request.query.items())
            fields[field.name] = field.value;
        return fields;
    }

    // "status page" of every order-list request, in order.
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        for (const auto& request : server.requests(kOrderListPath))
            pages.push_back(queryOf(request)["status"] + " " + queryOf(request)["page"]);
        return pages;
    }

    static std::vector<std::string> alertTexts() {
        std::vector<std::string> texts;
        for (const auto& alert : ui::test::alerts()) {
            std::string buttons;
            for (const auto& button : alert.buttons)
                buttons += "[" + button + "]";
            texts.push_back(alert.title + " / " + alert.message + " " + buttons);
        }
        return texts;
    }

    static std::vector<std::string> rowsOf(ui::TableView& table) {
        std::vector<std::string> rows;
        for (const auto& row : ui::test::visibleRows(table))
            rows.push_back(row.text);
        return rows;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<UserInfoViewController> centre;
    std::shared_ptr<AppNavigationController> stack;
};

} // namespace lirvo::testing
