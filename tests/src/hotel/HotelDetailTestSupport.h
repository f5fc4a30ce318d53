#pragma once

#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "hotel/HotelDetailViewController.h"
#include "service/HotelItem.h"
#include "shell/AppNavigationController.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "storage/MengZhaoObject.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "uitest/Alerts.h"
#include "uitest/ViewTree.h"

#include <map>
#include <memory>
#include <string>

namespace lirvo::testing {

// A room reply of two rooms and three plans: a 301 yuan plan with a bonus
// in a room whose floor is "&nbsp;" and that has no photos, a plan in Hong
// Kong dollars without a bonus, and a full plan in the second room.
inline const char* twoRoomsThreePlans() {
    return R"({"isok":1,"msg":"","result":{"rooms":[
      {"rid":"9001","title":"标准间","adsl":"免费宽带","bed":"双床","area":"22","floor":"&nbsp;","status":"0",
       "notes":"","AvailableAmount":"3","img":[],
       "plans":[{"planid":"90011","planname":"含早价","totalprice":"301","priceCode":"RMB","iscard":"0",
                 "cardrule":{"romms":"0"},"carddesc":"","jiangjin":"15","date":[],"description":{},
                 "menshi":"500","status":"0","Garantee_Details":[]},
                {"planid":"90012","planname":"港币价","totalprice":"600","priceCode":"HKD","iscard":"0",
                 "cardrule":{"romms":"0"},"carddesc":"","jiangjin":"0","date":[],"description":{},
                 "menshi":"800","status":"0","Garantee_Details":[]}]},
      {"rid":"9002","title":"大床房","adsl":"免费宽带","bed":"大床","area":"","floor":"8","status":"1",
       "notes":"","AvailableAmount":"0","img":[{"spic":"/interface/hotelpic.php?id=r9002_1&s=160"}],
       "plans":[{"planid":"90021","planname":"标准价","totalprice":"420","priceCode":"RMB","iscard":"0",
                 "cardrule":{"romms":"0"},"carddesc":"","jiangjin":"10","date":[],"description":{},
                 "menshi":"700","status":"1","Garantee_Details":[]}]}]}})";
}

// Rooms, none with a plan.
inline const char* roomsWithoutPlans() {
    return R"({"isok":1,"msg":"","result":{"rooms":[
      {"rid":"9001","title":"标准间","area":"22","floor":"5","AvailableAmount":"0","img":[],"plans":[]},
      {"rid":"9002","title":"大床房","area":"30","floor":"6","AvailableAmount":"0","img":[]}]}})";
}

inline std::shared_ptr<HotelItem> sampleHotel(const std::string& id = "1001") {
    auto hotel = std::make_shared<HotelItem>();
    hotel->hotelId = core::Value(id);
    hotel->hotelName = core::Value("曦湾度假(北京松涛店)");
    hotel->hotelPicture = core::Value("/interface/hotelpic.php?id=h1001&s=500");
    hotel->hotelScores = core::Value("4.5");
    hotel->hotelcommentTotle = core::Value("12");
    hotel->hotelZx = core::Value("2010年开业");
    hotel->hotelXingji = core::Value("豪华型");
    hotel->hotelWifi = core::Value("1");
    hotel->hotelCarpark = core::Value("0");
    hotel->hotelAddress = core::Value("北京市青萝区望舒路169号");
    hotel->hotelLat = core::Value("39.892782");
    hotel->hotelLng = core::Value("116.437383");
    return hotel;
}

inline std::map<std::string, std::string> queryOf(const booking::LoggedRequest& request) {
    std::map<std::string, std::string> fields;
    for (const auto& field : request.query.items())
        fields[field.name] = field.value;
    return fields;
}

// The detail screen pushed over a stand-in hotel list on a 320 x 480 phone,
// against the booking stand-in, on 2013-05-01 09:00 in Asia/Shanghai.
class HotelDetailTest : public ShellTest {
protected:
    static constexpr const char* kRoomPath = "/e/json_app.php";

    void SetUp() override {
        ShellTest::SetUp();
        ui::test::useShortScreen();
        MengZhaoObject::sharedMengZhaoObject()->setMengZhao0(true);
    }
    void TearDown() override {
        server.clearScripts();
        server.releaseReplies(kRoomPath);
        settleApp();
        detail.reset();
        stack.reset();
        window.reset();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    // Pushes the detail screen for the hotel and dates and lets its first request finish.
    void open(std::shared_ptr<HotelItem> hotel = sampleHotel(), const std::string& start = "2013-05-01",
              const std::string& end = "2013-05-03", bool settle = true) {
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        stack = std::make_shared<AppNavigationController>(
            ScreenFactory::shared().create("HotelListViewController"));
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
        detail = HotelDetailViewController::create();
        detail->setHotelItem(std::move(hotel));
        detail->setStartTime(start);
        detail->setEndTime(end);
        stack->pushViewController(detail);
        if (settle)
            settleApp();
    }

    // Lets the screen and its alerts go, for a next open() in the same test.
    void closeScreen() {
        settleApp();
        ui::Popup::resetForTesting();
        detail.reset();
        stack.reset();
        window.reset();
        settleApp();
    }

    std::shared_ptr<PlaceholderScreen> topPlaceholder() const {
        return std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    }

    // Whether a text on the screen (the open alerts included) holds `part`.
    static bool screenShows(const std::string& part) {
        for (const std::string& text : ui::test::visibleTexts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<AppNavigationController> stack;
    std::shared_ptr<HotelDetailViewController> detail;
};

} // namespace lirvo::testing
