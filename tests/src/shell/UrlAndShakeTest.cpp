#include "ShellTestSupport.h"

#include "shell/MotionRecognizer.h"
#include "shell/MyWindow.h"
#include "ui/test/NotificationRecorder.h"
#include "ui/test/Touches.h"

namespace lirvo::testing {
namespace {

using core::Value;

class UrlAndShakeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    }

    static std::vector<std::string> offered() {
        std::vector<std::string> calls;
        for (const auto& call : RobinSDK::recordedCalls())
            if (call.rfind("handleOpenURL", 0) == 0)
                calls.push_back("Robin " + call);
        for (const auto& call : HeronOAuth::recordedCalls())
            calls.push_back("Heron " + call);
        return calls;
    }
};

// The Robin, Kite and Finch interfaces are asked in turn; the first YES ends it.
TEST_F(UrlAndShakeTest, UrlDispatchTable) {
    const std::string url = "lirvo381920457://platformId=robin";
    struct Row {
        const char* name;
        bool robin, heron, finch;
        bool handled;
        std::vector<std::string> asked;
    };
    const std::vector<Row> rows = {
        // The Finch interface takes only its own answers (tested with it).
        {"nobody takes it", false, false, false, false, {"Robin", "Heron"}},
        {"Robin takes it", true, true, true, true, {"Robin"}},
        {"Kite takes it", false, true, true, true, {"Robin", "Heron"}},
    };
    launch();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RobinSDK::resetForTesting();
        HeronOAuth::resetForTesting();
        FNApi::resetForTesting();
        RobinSDK::setHandleOpenURLAnswer(row.robin);
        HeronOAuth::setHandleOpenURLAnswer(row.heron);
        EXPECT_EQ(ui::test::openURLFromApplication(url, "com.robin.app"), row.handled);
        std::vector<std::string> asked;
        for (const auto& call : offered())
            asked.push_back(call.substr(0, call.find(' ')));
        EXPECT_EQ(asked, row.asked);
    }
    // The share panel is the receiver of the Robin and Finch answers.
    RobinSDK::resetForTesting();
    FNApi::resetForTesting();
    HeronOAuth::resetForTesting();
    ui::test::openURLFromApplication(url, "com.robin.app");
    EXPECT_EQ(offered(), (std::vector<std::string>{"Robin handleOpenURL:delegate: " + url + " ShareView",
                                                   "Heron HandleOpenURL: " + url}));
}

class Listener final : public ui::Responder {};

TEST_F(UrlAndShakeTest, OneNotificationPerShake) {
    auto app = launch();
    ui::test::NotificationRecorder shakes({MyWindow::kDeviceShakenNotification});
    ui::test::motionBegan();
    ui::test::motionBegan();
    ui::test::motionBegan();
    EXPECT_FALSE(app->window()->isEnd());
    ui::test::motionEnded();
    EXPECT_TRUE(app->window()->isEnd());
    ASSERT_EQ(shakes.count(MyWindow::kDeviceShakenNotification), 1u);
    EXPECT_EQ(shakes.notifications()[0].sender, app->window().get());

    ui::test::shake();
    EXPECT_EQ(shakes.count(MyWindow::kDeviceShakenNotification), 2u);
    // Another kind of motion is no shake.
    app->window()->motionBegan(ui::EventSubtype::None,
                               ui::Event(ui::EventType::Motion, ui::EventSubtype::None, 0));
    EXPECT_EQ(shakes.count(MyWindow::kDeviceShakenNotification), 2u);
    EXPECT_TRUE(app->window()->isEnd());
}

TEST_F(UrlAndShakeTest, RespondersHearShakesUntilTheyStopOrGo) {
    launch();
    auto first = std::make_shared<Listener>();
    auto second = std::make_shared<Listener>();
    auto third = std::make_shared<Listener>();
    std::vector<std::string> heard;
    motionRecognizer::addMotionRecognizerWithAction(
        *first, [&](const core::Notification&) { heard.push_back("first"); });
    motionRecognizer::addMotionRecognizerWithAction(
        *second, [&](const core::Notification&) { heard.push_back("second"); });
    motionRecognizer::addMotionRecognizerWithAction(
        *third, [&](const core::Notification&) { heard.push_back("third"); });
    // A second registration replaces the first.
    motionRecognizer::addMotionRecognizerWithAction(
        *first, [&](const core::Notification&) { heard.push_back("first again"); });
    ui::test::shake();
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "third", "first again"}));

    heard.clear();
    motionRecognizer::removeMotionRecognizer(*second);
    EXPECT_FALSE(motionRecognizer::hasMotionRecognizer(*second));
    third.reset(); // the registration ends with the responder
    ui::test::shake();
    EXPECT_EQ(heard, (std::vector<std::string>{"first again"}));
}

} // namespace
} // namespace lirvo::testing
