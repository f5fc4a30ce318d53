#include "Journeys.h"

namespace lirvo::launcher {

// Each journey starts on a fresh phone that has just launched the app (unless
// --home keeps an earlier one). Every screen that lands extends "road".
const std::vector<Journey>& Journeys::all() {
    static const std::vector<Journey> journeys = {
        {"road",
         "the main road as far as it is built: first launch through the guide to the home screen, its "
         "search and the hotel list, the stay calendar, the tabs and the camera button's login and photos",
         {
             "expect \"GuideView\"",
             "scroll-to-end",
             "tap [onStartButton:]",
             "expect \"RootViewController\"",
             // The home form under its first-launch hint: the hint goes, two star classes are chosen in
             // the price and star pop-up, the form searches the booking service and the hotel list opens
             // with the form's values.
             "tap [MengZhaoAction:]",
             "expect \"位置/酒店关键字\"",
             // The city picker finds 云溪 by its pinyin; the keyword picker offers its districts.
             "tap [loadCityListViewControllerHandler:]",
             "expect \"CityListViewController\"",
             "type \"yun\"",
             "tap \"云溪\"",
             "expect \"RootViewController\"",
             "tap [loadHotelViewControllerHandler:]",
             "expect \"LactionAndHotelNameViewController\"",
             "tap \"揽月商圈\"",
             "expect \"RootViewController\"",
             "tap [loadPriceViewControllerHandler:]",
             "tap \"星级\"",
             "tap \"舒适型\"",
             "tap \"高档型\"",
             "tap [doneButtonClick:]",
             "expect \"舒适/高档\"",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "back",
             "expect \"RootViewController\"",
             // The stay dates on the calendar: today's "今天" comes back once the check-in moves on; a
             // check-out 33 nights later brings the hotline alert, the 5th is taken and the form shows 3
             // nights.
             "tap \"住1晚\"",
             "expect \"日期选择\"",
             "dump",
             "tap \"2\"",
             "expect \"今天\"",
             "tap \"4\" 2",
             "press \"取消\"",
             "tap \"5\"",
             "expect \"住3晚\"",
             "tap-tab 1",
             "tap-tab 2",
             "tap-tab 3",
             "tap [MengZhaoAction:]",
             "tap-tab 0",
             "tap-tab camera",
             "expect \"LoginViewController\"",
             // The real login of a stand-in member; the alert's button dismisses it and opens the photos.
             "tap \"请输入注册的手机号码\"",
             "type \"10012345601\"",
             "tap \"请输入登录密码\"",
             "type \"lirvo1234\"",
             "tap [login]",
             "expect \"登录成功\"",
             "press \"确定\"",
             "expect \"CameraHotelListViewController\"",
             "act back",
             "expect \"RootViewController\"",
             // At a tab root the stack's drag opens the side menu; its cover closes it.
             "drag-back 90",
             "tap-at 260 300",
             // A shake at the home root searches around the phone (--position) and opens the nearby list.
             "shake",
             "wait 1",
             "expect \"HotelListViewController\"",
             "back",
             // The side menu: dragged open by a finger at the home root, two of its pages, closed by its
             // cover.
             "drag 60 300 120 0",
             "tap \"应用推荐\"",
             "expect \"AppRecommendViewController\"",
             "back",
             "tap \"关于我们\"",
             "expect \"AboutAppViewController\"",
             "back",
             "tap-at 260 300",
             "expect \"RootViewController\"",
         }},
        {"account-new",
         "a new account: registered from the login, a reset code asked for and read from the text message, "
         "a new password set with it and signed in with",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap-tab camera",
             "expect \"LoginViewController\"",
             "tap [tenFastResgist]",
             "expect \"注册\"",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345688\"",
             "tap \"请输入登录密码\"",
             "type \"first123\"",
             "tap \"请再次输入密码\"",
             "type \"first123\"",
             "tap [register1]",
             "press \"确定\"",
             "expect \"LoginViewController\"",
             "tap \"忘记密码\"",
             "expect \"设置新密码\"",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345688\"",
             "tap [yanZhengMa]",
             "sms 10012345688",
             "tap-at 150 143", // the new password field (its placeholder reads as the title)
             "type \"second12\"",
             "tap \"确认新密码\"",
             "type \"second12\"",
             "tap \"请输入验证码\"",
             "type-sms 10012345688",
             "tap [choosePass]",
             "press \"确定\"",
             "tap \"请输入注册的手机号码\"",
             "type \"10012345688\"",
             "tap \"请输入登录密码\"",
             "type \"second12\"",
             "tap [login]",
             "press \"确定\"",
             "expect \"CameraHotelListViewController\"",
         }},
        {"hotel",
         "a hotel's detail: a search of the first city, then from its list a hotel with its plans for the "
         "stay, "
         "a plan's room overlay, the favourite, the phone sheet, and a booking while signed out, which goes "
         "to "
         "the login",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "act hotel 1003",
             "wait 2",
             "expect \"酒店详情\"",
             "scroll-to-end",
             "tap \"22平米 含早价\"",
             "tap [closeViewController:]",
             "wait 1",
             "tap [collectButtonClicked:]",
             "expect \"      已收藏\"",
             "tap [navRightItemClicked:]",
             "press \"取消\"",
             "tap \"22平米 标准价\"",
             "tap \"预订\"",
             "expect \"LoginViewController\"",
             "back",
             "back",
             "expect \"HotelListViewController\"",
         }},
        {"nearby",
         "a shake at the home screen: one vibration, a search around the phone's position (--position) and "
         "the nearby hotel list with its values",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "expect \"RootViewController\"",
             "shake",
             "expect \"HotelListViewController\"",
         }},
        {"telephone",
         "booking by telephone: the home screen's telephone item, its sheet, and the hotline's number called",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [navRightItemClicked:]",
             "expect \"电话预订\"",
             "press \"400-000-0000\"",
             "expect \"RootViewController\"",
         }},
        {"booking",
         "a member without frequent guests, remembered from an earlier launch, signs in by itself, searches "
         "two nights, opens a hotel "
         "and books a plan without guarantee: guest typed, mobile replaced, order submitted",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap \"住1晚\"",
             "tap \"1\"",
             "tap \"3\"",
             "expect \"住2晚\"",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "open-hotel 0",
             "expect \"HotelDetailViewController\"",
             "scroll-to-end",
             "book-plan 3", // the second room's first plan, once scrolled into sight
             "expect \"共2晚\"",
             "expect \"提交订单\"",
             "tap \"姓名\"",
             "type \"张三\"",
             "tap \"10012345602\"",
             "clear",
             // The member's invented number fails the mobile rule; an invented one that passes.
             "type \"13800138000\"",
             "tap \"完成\"",
             "tap \"提交订单\"",
             "expect \"OrderViewController\"",
             // The result, stored locally; its detail fetched and shown with the four-button bar.
             "expect \"您的订单已提交!\"",
             "tap \"订单详情\"",
             "expect \"OrderDetailsViewController\"",
             // The pass: downloaded, offered by the phone's add screen, added.
             "tap-bar 1000",
             "expect \"PKAddPassesViewController\"",
             "tap \"添加\"",
             "expect \"OrderDetailsViewController\"",
             // Share (the panel still stands in), then directions handed to the maps application.
             "tap-bar 1002",
             "tap [closeMaskView:]",
             "tap-bar 1001",
             // Cancelled at once; the service's message.
             "tap \"取消订单\"",
             "expect \"订单已取消\"",
             "press \"确定\"",
         },
         // What an earlier login left on the phone: the launch signs in by itself.
         {"remember-login 10012345602 lirvo1235"}},
        {"booking-refused",
         "the same member books a plan that needs a card guarantee; the service refuses the card, the result "
         "says why and \"重新预订\" returns to the hotel list",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "tap [MengZhaoAction:]",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "open-hotel 0",
             "expect \"HotelDetailViewController\"",
             "scroll-to-end",
             "book-plan 2", // the first room's guarantee plan
             "expect \"需担保\"",
             "tap \"姓名\"",
             "type \"张三\"",
             "tap \"10012345602\"",
             "clear",
             "type \"13800138000\"",
             "tap \"完成\"",
             "tap \"担保\"",
             "expect \"AssureForm1ViewController\"",
             "submit-card 4111111111111112", // fails the check digit
             "expect \"您的订单提交失败...\"",
             "tap \"重新预订\"",
             "expect \"HotelListViewController\"",
         },
         {"remember-login 10012345602 lirvo1235"}},
        {"first-launch",
         "a fresh install: the guide, swiped to its last page and closed, then the tabs",
         {
             "scroll-to-end",
             "tap-at 160 300",
             "expect \"RootViewController\"",
         }},
        {"second-launch",
         "the next start after the guide: the tabs at once, the saved city list, the rating counter moving",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "relaunch",
             "expect \"RootViewController\"",
             "relaunch",
             "expect \"Lirvo订酒店\"",
             "press \"支持一下\"",
         }},
        {"crash-record",
         "a failure nobody caught is kept, sent at the next launch, and not sent again",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "crash \"index 9 beyond bounds [0 .. 3]\"",
             "relaunch",
             "expect \"RootViewController\"",
             "relaunch",
         }},
        {"incoming-url",
         "another app hands over URLs: Robin, Kite and Finch are asked in turn",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "open-url \"rb381920457://response?id=1&sdkversion=2.2\"",
             "open-url \"fn8a2c6e0b4d9f1357://pay/?returnKey=1\"",
         }},
        {"push",
         "push notifications: one opens the app from the background at its order, one arrives while the app "
         "is "
         "in use and its alert opens the order",
         {
             "scroll-to-end",
             "tap-at 160 300",
             "background",
             "foreground",
             "background",
             R"(push {"aps":{"alert":"您的订单已确认","type":"2","orderid":"13030100002","title":"订单确认","timer1":"2013-05-01 09:00"}})",
             "expect \"OrderDetailsViewController\"",
             "back",
             R"(push {"aps":{"alert":"您的订单已入住","type":"2","orderid":"13030100001","title":"入住提醒","timer1":"2013-05-01 09:05"}})",
             "expect \"查看\"",
             "press \"查看\"",
             "expect \"OrderDetailsViewController\"",
         }},
        {"inter-app",
         "the phone around the app: a test app opened and answering, the app going to the background and "
         "back, the pasteboards, a URL nobody takes",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
             "install testapp",
             "peer testapp answer fn8a2c6e0b4d9f1357://platformId=finch",
             "open-url lirvotestapp://hello from com.lirvo.client",
             "peer testapp copy 复制的文字",
             "boards",
             "open-url heron100392817://kzapp/x/0?generalpastboard=1 from testapp",
             "uninstall testapp",
             "open-url lirvotestapp://again from com.lirvo.client",
             "open-url http://www.lirvo.example/activity from com.lirvo.client",
             "front",
         }},
    };
    return journeys;
}

const Journey* Journeys::find(const std::string& name) {
    for (const Journey& journey : all()) {
        if (journey.name == name)
            return &journey;
    }
    return nullptr;
}

} // namespace lirvo::launcher
