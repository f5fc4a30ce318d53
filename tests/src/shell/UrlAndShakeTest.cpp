/*
 * Launches the app and feeds it URLs and shakes from outside, then checks who took them. An
 * incoming URL is passed along a chain of share interfaces, and several answers travel in two
 * halves, a URL and data on the general pasteboard, so the board has to be filled before the URL
 * is opened. Shakes go through the window, which turns a run of motion events into one
 * notification that registered responders hear.
 */
#include "ShellTestSupport.h"

#include "apps/PropertyListCodec.h"
#include "connect/HeronApiReq.h"
#include "connect/HeronMessagePack.h"
#include "device/Pasteboard.h"
#include "shell/MotionRecognizer.h"
#include "shell/MyWindow.h"
#include "social/RBSendMessageToRobinResponse.h"
#include "social/ShareView.h"
#include "uitest/Alerts.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Touches.h"

namespace lirvo::testing {
namespace {

using core::Value;

class UrlAndShakeTest : public ShellTest {
protected:
    // The guide is marked as seen before a test calls launch, because the value has to be in the
    // defaults by the time the app starts.
    void SetUp() override {
        ShellTest::SetUp();
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    }

    // Lists just the calls recorded by the Heron interface. An empty list therefore means that the
    // chain ended before reaching it.
    static std::vector<std::string> offered() {
        std::vector<std::string> calls;
        for (const auto& call : HeronOAuth::recordedCalls())
            calls.push_back("Heron " + call);
        return calls;
    }
};

// The Robin, Kite and Finch interfaces are asked in turn; the first YES ends
// it. Robin takes every URL of its callback scheme.
TEST_F(UrlAndShakeTest, UrlDispatchTable) {
    struct Row {
        const char* name;
        std::string url;
        bool kiteRecord; // a Kite request waits on the general board
        bool handled;
        std::vector<std::string> asked;
    };
    const std::string robin = "rb381920457://response?id=1&sdkversion=2.2";
    const std::string other = "lirvo381920457://platformId=robin";
    const std::string finch = "fn8a2c6e0b4d9f1357://platformId=finch";
    const std::string kite =
        "heron100392817.content://kHeroReqContent/kHeronReqContent?kPastboardName=general&"
        "kPastboardType=kiterequest";
    // The Robin row also has a Kite request waiting, which shows that being first in the chain
    // decides and not what lies on the board. The Finch row still lists the Heron call, since that
    // interface is asked earlier and declines.
    const std::vector<Row> rows = {
        // The Finch interface takes only its own answers (tested with it).
        {"nobody takes it", other, false, false, {"Heron HandleOpenURL: " + other}},
        {"Robin takes its answer", robin, true, true, {}},
        {"Kite takes its request", kite, true, true, {"Heron HandleOpenURL: " + kite}},
        {"Finch takes its answer", finch, false, true, {"Heron HandleOpenURL: " + finch}},
    };
    launch();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The app is launched once for the whole table, so recorded calls would pile up from row
        // to row without this reset. The Finch registration is wiped as well and has to be made
        // again before the URL is opened.
        HeronOAuth::resetForTesting();
        FNApi::resetForTesting();
        FNApi::registerApp(std::string("fn8a2c6e0b4d9f1357"));
        // The messenger's answer to a send, as it leaves it on the general board.
        Value all = Value::dictionary();
        // The answer is filed under the app's own identifier, the same text that forms the scheme
        // of the Finch URL. It is on the board for every row, so the first row also shows that an
        // answer lying there is not enough without a matching URL.
        all.set("fn8a2c6e0b4d9f1357", Value::dictionary({{"command", Value("2020")},
                                                         {"returnFromApp", Value("0")},
                                                         {"result", Value("0")},
                                                         {"sdkver", Value("1.4.2")}}));
        device::Pasteboard::generalPasteboard()->setData(*apps::PropertyListCodec::writeBinary(all),
                                                         "content");
        // The type name used here has to match the one named in the Kite URL's query, as the URL
        // only points to the data.
        if (row.kiteRecord)
            device::Pasteboard::generalPasteboard()->setData(
                *HeronMessagePack::dataWithHeronReqMessage(std::make_shared<HeronApiReq>()), "kiterequest");
        EXPECT_EQ(ui::test::openURLFromApplication(row.url, "com.robin.microblog"), row.handled);
        EXPECT_EQ(offered(), row.asked);
    }
}

// The share panel is the receiver of the Robin answers: a failed share shows its alert.
TEST_F(UrlAndShakeTest, TheSharePanelReceivesRobinsAnswers) {
    launch();
    RBSendMessageToRobinResponse response;
    response.statusCode = -2;
    // The URL carries only the answer's identifier, while the failed status travels on the
    // pasteboard. Both come from the same response object so that they belong together.
    device::Pasteboard::generalPasteboard()->setItems(*response.transferObjectsForPasteboard());
    EXPECT_TRUE(ui::test::openURLFromApplication(
        "rb381920457://response?id=" + response.responseID() + "&sdkversion=2.2", "com.robin.microblog"));
    // The size is asserted first because the next line reads the first alert.
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, ShareView::kRobinFailed);
}

// A bare responder is enough here, as a registration needs nothing but its identity and lifetime.
class Listener final : public ui::Responder {};

TEST_F(UrlAndShakeTest, OneNotificationPerShake) {
    auto app = launch();
    ui::test::NotificationRecorder shakes({MyWindow::kDeviceShakenNotification});
    // Three begins without an end count as one shake: the first posts the notification, and the
    // window stays in the unfinished state until the motion ends.
    ui::test::motionBegan();
    ui::test::motionBegan();
    ui::test::motionBegan();
    EXPECT_FALSE(app->window()->isEnd());
    ui::test::motionEnded();
    EXPECT_TRUE(app->window()->isEnd());
    ASSERT_EQ(shakes.count(MyWindow::kDeviceShakenNotification), 1u);
    EXPECT_EQ(shakes.notifications()[0].sender, app->window().get());

    // A further shake counts again because the earlier one was ended; the total goes from 1 to 2.
    ui::test::shake();
    EXPECT_EQ(shakes.count(MyWindow::kDeviceShakenNotification), 2u);
    // Another kind of motion is no shake.
    app->window()->motionBegan(ui::EventSubtype::None,
                               ui::Event(ui::EventType::Motion, ui::EventSubtype::None, 0));
    // Both the count and the ended state must be untouched. A stray motion that left the state
    // unfinished would swallow the next real shake.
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
    // The replaced registration moves to the end of the order, so "first again" is heard last, and
    // the old "first" action is not heard at all.
    ui::test::shake();
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "third", "first again"}));

    heard.clear();
    motionRecognizer::removeMotionRecognizer(*second);
    EXPECT_FALSE(motionRecognizer::hasMotionRecognizer(*second));
    // This was the only strong reference, so the responder dies here without having been removed.
    // Its action must fall silent all the same, which leaves one listener of the three.
    third.reset(); // the registration ends with the responder
    ui::test::shake();
    EXPECT_EQ(heard, (std::vector<std::string>{"first again"}));
}

} // namespace
} // namespace lirvo::testing
