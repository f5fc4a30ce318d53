#include "Journeys.h"

namespace lirvo::launcher {

// Each journey starts on a fresh phone that has just launched the app (unless
// --home keeps an earlier one). Every screen that lands extends "road".
const std::vector<Journey>& Journeys::all() {
    static const std::vector<Journey> journeys = {
        {"road",
         "the main road as far as it is built: first launch through the guide to the home screen and the "
         "tabs",
         {
             "expect \"GuideView\"",
             "scroll-to-end",
             "tap [onStartButton:]",
             "expect \"RootViewController\"",
             "tap-tab 1",
             "tap-tab 2",
             "tap-tab 3",
             "tap [MengZhaoAction:]",
             "tap-tab 0",
             "shake",
             "wait 1",
         }},
        {"first-launch",
         "a fresh install: the guide, swiped to its last page and closed, then the tabs",
         {
             "scroll-to-end",
             "tap [onStartButton:]",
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
