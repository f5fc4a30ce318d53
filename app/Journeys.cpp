#include "Journeys.h"

namespace lirvo::launcher {

// Each journey starts on a fresh phone that has just launched the app (unless
// --home keeps an earlier one). Every screen that lands extends "road".
const std::vector<Journey>& Journeys::all() {
    static const std::vector<Journey> journeys = {
        {"road",
         "the main road as far as it is built: first launch through the guide to the home screen, its "
         "search and the hotel list, the tabs and the camera button's login and photos",
         {
             "expect \"GuideView\"",
             "scroll-to-end",
             "tap [onStartButton:]",
             "expect \"RootViewController\"",
             // The home form under its first-launch hint: the hint goes, the form searches the booking
             // service and the hotel list opens with the form's values.
             "tap [MengZhaoAction:]",
             "expect \"位置/酒店关键字\"",
             "tap [selSearchButton:]",
             "expect \"HotelListViewController\"",
             "back",
             "expect \"RootViewController\"",
             "tap-tab 1",
             "tap-tab 2",
             "tap-tab 3",
             "tap [MengZhaoAction:]",
             "tap-tab 0",
             "tap-tab camera",
             "expect \"LoginViewController\"",
             "act login",
             "expect \"CameraHotelListViewController\"",
             "act back",
             "expect \"RootViewController\"",
             // At a tab root the stack's drag opens the side menu; its cover closes it.
             "drag-back 90",
             "tap-at 260 300",
             "shake",
             "wait 1",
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
        {"analytics",
         "usage analytics: the launch's upload, an exit and the next launch in one upload, the first host "
         "failing, a configuration reply setting policy 6 (send when 30 s have passed)",
         {
             "boards",
             "analytics",
             "background",
             "analytics",
             "foreground",
             "collector fail 1",
             "background",
             "foreground",
             "collector config {\"config_update\": \"Yes\", \"report_policy\": 6, \"report_interval\": 30, "
             "\"online_params\": {\"banner\": \"on\"}}",
             "relaunch",
             "analytics",
             "background",
             "foreground",
             "wait 31",
             "background",
             "foreground",
             "analytics",
         }},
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
