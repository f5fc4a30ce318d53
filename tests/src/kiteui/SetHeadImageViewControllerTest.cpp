/*
 * Drives the picture-cropping screen through simulated touches and a hand-moved clock, then checks
 * what it shows, what it hands its delegate and what it reports to a local web server. Each test
 * starts from the fixture, which builds the phone, then calls show() to put a screen in the window
 * and usually choose() to tap and let the delayed cut run. The delegate's queued answers decide
 * whether a cut-out is accepted, and the test itself plays the upload's reply through
 * setViewControllerResponse. Time passes through ui::test::advance, so a deferred cut or a toast's
 * end is seen after the test has moved the clock.
 */
#include "kiteui/SetHeadImageViewController.h"

#include "connect/APIResponse.h"
#include "connect/KiteHosts.h"
#include "connect/UINotifyView.h"
#include "core/DateFormat.h"
#include "core/NotificationCenter.h"
#include "core/Settings.h"
#include "imaging/Bitmap.h"
#include "kiteui/DestRectView.h"
#include "kiteweb/ConnectEndpoints.h"
#include "kiteweb/KiteWebServer.h"
#include "net/NetworkReachability.h"
#include "shell/ScreenFactory.h"
#include "support/ManualClock.h"
#include "support/TempHome.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/Toolbar.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/Screens.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lirvo::testing {
namespace {

using kiteweb::ConnectEndpoints;

constexpr const char* kAppId = "100392817";

// The facade's part: records each cut-out handed over and each close, and
// answers the request numbers it is told.
class RecordingDelegate final : public setHeadImageDelegate {
public:
    // One call's arguments, kept together so that a test can match each cut-out with the file name
    // that came with it.
    struct Handed {
        ui::ImagePtr image;
        std::string fileName;
    };
    std::vector<Handed> handed;
    std::vector<std::int32_t> answers; // in turn; -1 once they run out
    // Request numbers exactly as the screen passed them; -1 is what arrives when no request is
    // outstanding.
    std::vector<std::int32_t> cancelled;

    std::int32_t didFinishedSetUserLocalPic(ui::ViewController&, ui::ImagePtr image,
                                            const std::string& fileName) override {
        // Recorded before the answer is chosen, so a hand-over refused with -1 still counts in
        // `handed`.
        handed.push_back({std::move(image), fileName});
        if (answers.empty())
            return -1;
        const std::int32_t answer = answers.front();
        // Used answers are dropped, so {-1, 12} refuses the first hand-over and gives the second
        // request number 12.
        answers.erase(answers.begin());
        return answer;
    }
    void didCancelled(std::int32_t seq) override { cancelled.push_back(seq); }
};

// A picture whose every pixel tells where it lies: red and green the low
// bytes of x and y, blue their high nibbles.
ui::ImagePtr mappedPicture(int width, int height) {
    // The cast comes first so that the whole product is computed as size_t rather than int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows run from the top with four bytes a pixel; origin() uses the same formula, so
            // the two must change together.
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x & 0xFF);
            p[1] = static_cast<std::uint8_t>(y & 0xFF);
            // Twelve bits per coordinate hold positions up to 4095, enough for the 1536 x 2048
            // pictures used here. For (1530, 1786), that is 0x5FA and 0x6FA, red and green are
            // both 0xFA and blue is 0x65.
            p[2] = static_cast<std::uint8_t>(((x >> 8) & 0xF) | (((y >> 8) & 0xF) << 4));
            p[3] = 255;
        }
    }
    auto bitmap = imaging::Bitmap::withPixels(width, height, std::move(pixels));
    return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
}

// One flat colour is enough where a test looks at sizes, buttons or messages and not at which
// pixels were cut.
ui::ImagePtr plainPicture(int width, int height) {
    auto bitmap = imaging::Bitmap::filled(width, height, 90, 120, 200, 255);
    return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
}

// Where the pixel at (x, y) of a cut-out of a mapped picture came from.
std::pair<int, int> origin(const ui::ImagePtr& image, int x, int y) {
    const auto& bitmap = *image->bitmap();
    const std::uint8_t* p = &bitmap.pixels()[(static_cast<std::size_t>(y) * bitmap.width() + x) * 4];
    // Undoes mappedPicture: blue's low nibble goes back above red for x, its high nibble above
    // green for y. Blue 0x65 with red and green 0xFA gives (1530, 1786) again.
    return {p[0] | ((p[2] & 0xF) << 8), p[1] | ((p[2] >> 4) << 8)};
}

std::pair<int, int> pixelSize(const ui::ImagePtr& image) {
    return {image->bitmap()->width(), image->bitmap()->height()};
}

// Per test: a fresh phone (320 x 480, system 7.0, Asia/Shanghai) under the
// manual clock, the vendor's stand-in taking the usage reports, the vendor's
// main web host reachable unless a test says otherwise, and the screen shown
// in a window of its own with a recording delegate.
class SetHeadImageViewControllerTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes the framework skip the test body but still run TearDown, which
    // therefore copes with a window and a screen that were never made.
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        // Set once the server runs, so that the reports go to the address it is listening on.
        core::Settings::setOverride(KiteHosts::kReportHostSetting, server.plainAddress());
        // The lambda reads `reachable` at each query, so a test can cut and restore the network
        // while a screen is showing. It captures the fixture, which is why TearDown has to remove
        // it.
        net::NetworkReachability::setFlagProvider([this](const net::NetworkReachability::Target& target) {
            // Any other host name counts as unreachable, so a screen that asked about the wrong
            // host would fail the tests that hand a picture over.
            const bool up = target.hostName == KiteHosts::kDefaultMainWebHostName && reachable.load();
            return std::optional<std::uint32_t>(up ? net::ReachabilityFlag::kReachable : 0u);
        });
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    // The screen and window go first and the kit settles while the server and the reachability
    // provider are still in place, so work left over from closing finds what it needs. The
    // provider and the overrides are process-wide and would otherwise reach into the next test.
    void TearDown() override {
        screen.reset();
        window.reset();
        ui::test::settle();
        server.stop();
        net::NetworkReachability::setFlagProvider(nullptr);
        core::Settings::clearOverrides();
    }

    // The screen as the UI host shows it: made, given its values, put in the
    // window, then handed the picture.
    void show(ui::ImagePtr picture, std::optional<std::string> nick = std::nullopt,
              std::string fileName = "") {
        // Replaces the screen of an earlier call. Tests that loop take the old view out of the
        // window first, or taps and text searches could find the old screen's views.
        screen = SetHeadImageViewController::create();
        screen->setDelegate(delegate);
        screen->setAppId(std::string(kAppId));
        screen->setFileName(std::move(fileName));
        if (nick)
            screen->setNick(*nick);
        window->addSubview(screen->view());
        // Lets the screen finish appearing before the picture arrives. With a null picture it
        // stays in its waiting state, spinner included.
        ui::test::settle();
        if (picture)
            screen->setImage(std::move(picture));
        ui::test::settle();
    }

    // Taps "选取" (or "重试") and lets the cut run.
    void choose(const char* title = SetHeadImageViewController::kSelectTitle) {
        // A failed ASSERT leaves just this helper, not the calling test, so callers check the
        // outcome for themselves.
        ASSERT_TRUE(ui::test::tapText(title)) << title;
        // The tap merely schedules the cut; without this step nothing is handed over, which the
        // closed-screen test relies on.
        ui::test::advance(0.02);
    }

    // An answer whose body is {"ret": ret}; without a body for a null `ret`.
    static std::shared_ptr<APIResponse> answer(std::int32_t retCode, core::Value ret) {
        auto response = APIResponse::create();
        response->setRetCode(retCode);
        // A null `ret` leaves the response without any body, a different case from a body whose
        // `ret` has the wrong type.
        if (!ret.isNull())
            response->setJsonResponse(core::Value::dictionary({{"ret", ret}}));
        return response;
    }

    // The actions the report stand-in got, in the order they were sent.
    std::vector<std::string> reportedActions(std::size_t count) {
        // Reports travel over a real connection, outside the manual clock, so the helper waits for
        // `count` of them to arrive.
        EXPECT_TRUE(server.waitForRequests(ConnectEndpoints::kReportPath, count, 10));
        // Reads everything logged and not just `count` entries, so a surplus report that has
        // already arrived makes the comparison fail.
        std::vector<kiteweb::KiteLoggedRequest> logged = server.requests(ConnectEndpoints::kReportPath);
        std::vector<std::string> actions;
        for (const auto& request : logged) {
            // Checked here so that every test that lists actions also proves each report carries
            // the application id.
            EXPECT_EQ(request.param("strValue"), kAppId);
            actions.push_back(request.param("nValue"));
        }
        // Sorted so that the expected lists don't depend on arrival order; they are written in
        // ascending order and must stay so.
        std::sort(actions.begin(), actions.end());
        return actions;
    }

    // Matches a whole visible text, not a part of one.
    bool sees(const std::string& text) {
        const std::vector<std::string> texts = ui::test::visibleTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Members are destroyed in reverse order, so the temporary home and the clock outlive the
    // server, the window and the screen below them.
    support::TempHome home;
    support::ManualClock clock;
    kiteweb::KiteWebServer server;
    // Atomic because the provider may be asked from a thread other than the test's.
    std::atomic<bool> reachable{true};
    std::shared_ptr<ui::Window> window;
    // Shared by all screens of one test, so what it recorded carries over from case to case unless
    // the test clears it.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<SetHeadImageViewController> screen;
};

TEST_F(SetHeadImageViewControllerTest, TheScreenIsASquareBetweenTwoDimmedBands) {
    // Shown first, so that finding it hidden afterwards proves the screen hid it.
    ui::Application::shared().setStatusBarHidden(false);
    show(nullptr, std::string("Lirv"));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(screen->scrollView()->frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_EQ(screen->scrollView()->backgroundColor(), ui::Color::blackColor());
    // The square is as wide as the screen, which leaves (480 - 320) / 2 = 80 points for each band.
    EXPECT_EQ(screen->topView()->frame(), ui::Rect(0, 0, 320, 80));
    EXPECT_EQ(screen->bottomView()->frame(), ui::Rect(0, 400, 320, 80));
    EXPECT_EQ(screen->topView()->backgroundColor(), ui::Color::blackColor().colorWithAlphaComponent(0.6));
    EXPECT_EQ(screen->destRectView()->frame(), ui::Rect(0, 80, 320, 320));
    EXPECT_FALSE(screen->destRectView()->isUserInteractionEnabled());
    // Drawing is forced here because the list of drawn operations is filled by a drawing pass.
    screen->destRectView()->displayIfNeeded();
    ASSERT_FALSE(screen->destRectView()->drawnOperations().empty());
    // The outline has to be the last operation, so nothing drawn later can cover it.
    EXPECT_NE(screen->destRectView()->drawnOperations().back().description().find("strokeRect"),
              std::string::npos)
        << screen->destRectView()->drawnOperations().back().description();

    // Measured within the bottom band: 25 + 55 = 80 puts the bar flush with the screen's lower
    // edge.
    EXPECT_EQ(screen->toolbar()->frame(), ui::Rect(0, 25, 320, 55));
    EXPECT_EQ(screen->toolbar()->superview(), screen->bottomView().get());
    EXPECT_EQ(screen->toolbar()->barStyle(), ui::BarStyle::BlackTranslucent);
    // Centred in the bar: (320 - 90) / 2 = 115 across and (55 - 30) / 2 = 12.5 down.
    EXPECT_EQ(screen->hintLabel()->frame(), ui::Rect(115, 12.5, 90, 30));
    EXPECT_EQ(screen->cancelButton()->width(), 60);
    EXPECT_EQ(screen->cancelButton()->tintColor(), ui::Color::blackColor());
    EXPECT_EQ(ui::test::visibleTexts(), (std::vector<std::string>{"Lirv", "取消", "移动和缩放", "选取"}));

    // Kite icon and nickname side by side, centred: 4 letters of 18 points
    // are 36 wide and 22 high.
    EXPECT_EQ(screen->kiteIconView()->frame(), ui::Rect(133, 25, 18, 20));
    EXPECT_EQ(screen->nickLabel()->frame(), ui::Rect(154.5, 25, 36, 22));
    ASSERT_TRUE(screen->kiteIconView()->image());
    EXPECT_EQ(screen->kiteIconView()->image()->name(), "HeronOpenApi_IOS_Bundle.bundle/kiteicon.png");

    // Waiting for the picture: a large white spinner at (160, 240).
    ASSERT_TRUE(screen->activityView());
    EXPECT_TRUE(screen->activityView()->isAnimating());
    EXPECT_EQ(screen->activityView()->center(), ui::Point(160, 240));
    // The spinner is gone as soon as setImage returns; no settling is needed in between.
    screen->setImage(plainPicture(640, 480));
    EXPECT_EQ(screen->activityView(), nullptr);

    screen->view()->removeFromSuperview(); // leaving gives the status bar back
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
}

// The picture is shown with its shorter side 320 points wide, centred in
// the square; a picture over 2048 x 2048 pixels in all is scaled first.
TEST_F(SetHeadImageViewControllerTest, APictureIsScaledShownAndZoomedByItsSize) {
    // Pictures are measured in pixels, displayed sizes and offsets in points. The minimum zoom is
    // 320 over the shorter side, and the offset centres the rest: for 2048 x 1536 it is 320 / 1536
    // = 0.208333, so 426.667 points wide and (426.667 - 320) / 2 = 53.333 across.
    struct Case {
        const char* name;
        int width, height;
        double shownWidth, shownHeight; // the picture kept
        double displayWidth, displayHeight;
        double minimumZoom, maximumZoom;
        ui::Point offset;
    } cases[] = {
        {"4000 x 3000 scaled to 2048 x 1536",
         4000,
         3000,
         2048,
         1536,
         426.667,
         320,
         0.208333,
         1.0,
         {53.333, -80}},
        {"2048 x 2048 kept", 2048, 2048, 2048, 2048, 320, 320, 0.15625, 1.0, {0, -80}},
        {"1536 x 2048 kept, upright", 1536, 2048, 1536, 2048, 320, 426.667, 0.208333, 1.0, {0, -26.667}},
        {"small: zooms to twice its fit", 200, 100, 200, 100, 640, 320, 3.2, 6.4, {160, -80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(plainPicture(c.width, c.height));
        ASSERT_TRUE(screen->image());
        EXPECT_EQ(screen->image()->size(), ui::Size(c.shownWidth, c.shownHeight));
        // The bitmap itself is checked as well as the nominal size, since an image could claim the
        // smaller size and still keep all its pixels.
        EXPECT_EQ(pixelSize(screen->image()),
                  std::make_pair(static_cast<int>(c.shownWidth), static_cast<int>(c.shownHeight)));
        const auto& scroll = *screen->scrollView();
        EXPECT_NEAR(scroll.contentSize().width, c.displayWidth, 1e-3);
        EXPECT_NEAR(scroll.contentSize().height, c.displayHeight, 1e-3);
        EXPECT_NEAR(scroll.minimumZoomScale(), c.minimumZoom, 1e-6);
        EXPECT_NEAR(scroll.maximumZoomScale(), c.maximumZoom, 1e-6);
        // The picture opens at its minimum zoom, so it can be enlarged from there but not made
        // smaller than the square.
        EXPECT_NEAR(scroll.zoomScale(), c.minimumZoom, 1e-6);
        EXPECT_NEAR(scroll.contentOffset().x, c.offset.x, 1e-3);
        EXPECT_NEAR(scroll.contentOffset().y, c.offset.y, 1e-3);
        // The top inset of 80 lets the picture's upper edge rest on the square's upper edge, which
        // is why a picture exactly 320 points high starts at y = -80.
        EXPECT_EQ(scroll.contentInset(), (ui::EdgeInsets{80, 0, 81, 1}));
        EXPECT_EQ(screen->headImageView()->frame().origin, ui::Point(0, 0));
        EXPECT_NEAR(screen->headImageView()->frame().width(), c.displayWidth, 1e-3);
        screen->view()->removeFromSuperview();
    }
}

TEST_F(SetHeadImageViewControllerTest, NicknamesAreCutTo24UnitsWithADot) {
    const std::string cjk12 = "一二三四五六七八九十百千";
    // Chinese characters cost two units, the dot one. Thirteen of them cost 26, over the limit, so
    // 23 units remain beside the dot: eleven take 22 and a twelfth would need 24. An é costs one
    // although it is two bytes in UTF-8, and a missing name stays missing instead of becoming
    // empty.
    struct Case {
        const char* name;
        std::optional<std::string> nick;
        std::optional<std::string> shown;
    } cases[] = {
        {"30 letters: 23 and a dot", std::string(30, 'k'), std::string(23, 'k') + "…"},
        {"24 letters fit", std::string(24, 'k'), std::string(24, 'k')},
        {"12 Chinese characters fit", cjk12, cjk12},
        {"13 Chinese characters: 11 and a dot", cjk12 + "万", std::string("一二三四五六七八九十百") + "…"},
        {"Latin-1 letters cost one", "ééééééééééééééééééééééééé", "ééééééééééééééééééééééé…"},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetHeadImageViewController::stringByHROSDKTruncateWithDotAtLimit(24, c.nick), c.shown);
    }
    // A character outside the basic plane is never split in two.
    EXPECT_EQ(SetHeadImageViewController::stringByHROSDKTruncateWithDotAtLimit(4, std::string("😀ab")), "…");

    // On the screen: the cut text, the pair centred again.
    show(plainPicture(640, 480), std::string(30, 'k'));
    EXPECT_EQ(screen->nickLabel()->text(), std::string(23, 'k') + "…");
    EXPECT_TRUE(screen->setViewControllerData(core::Value::dictionary({{"nick", core::Value("Lirv")}})));
    EXPECT_EQ(screen->nickLabel()->text(), "Lirv");
    // The same frame as for a screen opened with this name, so a later change of name repeats the
    // layout instead of keeping the wider label's place.
    EXPECT_EQ(screen->nickLabel()->frame(), ui::Rect(154.5, 25, 36, 22));
    // An empty name or one that isn't a string is turned down with false, and the label keeps the
    // name it had.
    EXPECT_FALSE(screen->setViewControllerData(core::Value::dictionary({{"nick", core::Value("")}})));
    EXPECT_FALSE(screen->setViewControllerData(core::Value::dictionary({{"nick", core::Value(7)}})));
    EXPECT_EQ(screen->nickLabel()->text(), "Lirv");
}

// The square's content, in the picture's pixels: x = (offset x + 1) / zoom,
// y = (offset y + 80 + 1) / zoom, side 318 / zoom; over 640 it is scaled to
// 640. A square dragged past the picture's edge cuts only what lies on it.
TEST_F(SetHeadImageViewControllerTest, ChoosingCutsTheSquareOut) {
    // For the last case the fitted zoom is 320 / 1536 = 0.208333, so the square starts at x = -39
    // / 0.208333 = -187 and is about 1526 pixels wide. Clipping leaves about 1339 across; scaling
    // the height to 640 brings the width to about 561.
    struct Case {
        const char* name;
        double zoom; // 0: as shown
        ui::Point offset;
        std::pair<int, int> size;
        std::pair<int, int> firstPixelFrom;
        std::pair<int, int> lastPixelFrom;
    } cases[] = {
        {"zoom 1: the 318 pixels under the square", 1.0, {100, 20}, {318, 318}, {101, 101}, {418, 418}},
        {"as shown: 1528 pixels scaled to 640", 0, {0, -26.6667}, {640, 640}, {5, 261}, {1530, 1786}},
        {"dragged past the top left: clipped", 1.0, {-50, -110}, {269, 289}, {0, 0}, {268, 288}},
        {"as shown, past the left: clipped, then scaled in proportion",
         0,
         {-40, -80},
         {561, 640},
         {0, 4},
         {1337, 1529}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate outlives each case's screen, so its record is emptied and its one answer
        // queued anew.
        delegate->handed.clear();
        delegate->answers = {7};
        show(mappedPicture(1536, 2048), std::nullopt, "");
        if (c.zoom > 0) {
            ASSERT_TRUE(screen->scrollView()->userZoomedTo(c.zoom));
        }
        // Set after the zoom, because the offset is measured in the zoomed content and would
        // otherwise refer to a different part of the picture.
        screen->scrollView()->setContentOffset(c.offset);
        choose();
        ASSERT_EQ(delegate->handed.size(), 1u);
        const auto& cut = delegate->handed[0].image;
        ASSERT_TRUE(cut && cut->bitmap());
        // The screen was given an empty file name, and "kitePic" takes its place.
        EXPECT_EQ(delegate->handed[0].fileName, "kitePic");
        EXPECT_EQ(pixelSize(cut), c.size);
        // Scaling 1526 pixels down to 640 makes one result pixel cover about 2.4 source pixels, so
        // the origin can't be matched exactly.
        const auto near = [](std::pair<int, int> a, std::pair<int, int> b) {
            return std::abs(a.first - b.first) <= 3 && std::abs(a.second - b.second) <= 3;
        };
        EXPECT_PRED2(near, origin(cut, 0, 0), c.firstPixelFrom);
        // The far corner is checked too, since a cut with the right start but the wrong side
        // length would pass on the first pixel alone.
        EXPECT_PRED2(near, origin(cut, c.size.first - 1, c.size.second - 1), c.lastPixelFrom);
        // Handed over: the select button waits, a spinner turns.
        EXPECT_EQ(screen->seq(), 7);
        EXPECT_FALSE(screen->selectButton()->isEnabled());
        ASSERT_TRUE(screen->activityView());
        EXPECT_TRUE(screen->activityView()->isAnimating());
        screen->view()->removeFromSuperview();
    }
}

// A refused cut-out is offered once more as the picture's middle; refused
// again, the screen goes back to editing and shows nothing.
TEST_F(SetHeadImageViewControllerTest, ARefusedCutIsOfferedAgainAsThePicturesMiddle) {
    delegate->answers = {-1, -1};
    show(mappedPicture(1536, 2048), std::nullopt, "head.png");
    choose();
    // Both offers come from a single tap; the second needs no action by the user.
    ASSERT_EQ(delegate->handed.size(), 2u);
    // A file name that isn't empty is passed on unchanged.
    EXPECT_EQ(delegate->handed[1].fileName, "head.png");
    // side 768 at (384, 512), scaled to 640.
    EXPECT_EQ(pixelSize(delegate->handed[1].image), std::make_pair(640, 640));
    // The second square starts a quarter of the way in on each axis, 1536 / 4 = 384 and 2048 / 4 =
    // 512, and its side is half the shorter one, 768. Each result pixel then covers 1.2 source
    // pixels, hence the tolerance of 2.
    const auto from = origin(delegate->handed[1].image, 0, 0);
    EXPECT_NEAR(from.first, 384, 2);
    EXPECT_NEAR(from.second, 512, 2);
    EXPECT_TRUE(screen->selectButton()->isEnabled());
    EXPECT_EQ(screen->activityView(), nullptr);
    EXPECT_EQ(screen->notifyView(), nullptr);
    EXPECT_EQ(screen->seq(), -1);

    // Taken the second time: the spinner waits for the answer.
    delegate->answers = {-1, 12};
    choose();
    EXPECT_EQ(screen->seq(), 12);
    EXPECT_TRUE(screen->activityView());
}

TEST_F(SetHeadImageViewControllerTest, AnUnreachableHostShowsTheRetryStateAndTheErrorToast) {
    reachable = false;
    show(plainPicture(640, 480), std::string("Lirv"));
    choose();
    // The network is checked before the hand-over, so the delegate isn't asked at all.
    EXPECT_TRUE(delegate->handed.empty());
    EXPECT_EQ(screen->selectButton()->title(), "重试");
    EXPECT_TRUE(screen->selectButton()->isEnabled());
    EXPECT_FALSE(screen->isSetUserPic());
    ASSERT_TRUE(screen->notifyView());
    EXPECT_EQ(screen->notifyView()->image()->name(), "HeronOpenApi_IOS_Bundle.bundle/error.png");
    EXPECT_TRUE(sees("网络有问题，检查一下网络再重试:)"));
    EXPECT_TRUE(sees("重试"));

    // The toast goes after 1.1 s and the screen stays.
    ui::test::advance(1.2);
    EXPECT_EQ(screen->notifyView(), nullptr);
    // Unlike the toast after a successful upload, this one doesn't close the screen when it ends.
    EXPECT_TRUE(delegate->cancelled.empty());

    // Back on the network, "重试" hands the picture over.
    reachable = true;
    delegate->answers = {3};
    // The button has to be found by its new title, as "选取" is no longer on it.
    choose("重试");
    EXPECT_EQ(delegate->handed.size(), 1u);
    // One report for each of the two taps: 10655 goes with the tap that hands the picture over,
    // 10657 with the one that found no network.
    EXPECT_EQ(reportedActions(2), (std::vector<std::string>{"10655", "10657"}));
}

TEST_F(SetHeadImageViewControllerTest, TheUploadsAnswerShowsAsAToast) {
    // `retCode` tells whether the call itself worked and `ret` is the answer inside the body;
    // success takes 0 in both. A `ret` that isn't a number still closes the screen, but with an
    // empty toast and no result report.
    struct Case {
        const char* name;
        std::int32_t retCode;
        core::Value ret;  // null: no answer body
        const char* icon; // nullptr: none
        const char* text;
        const char* selectTitle;
        bool closes; // the delegate hears didCancelled 1.1 s after the toast
        std::vector<std::string> actions;
    } cases[] = {
        {"ret 0: set", 0, core::Value(0), "success", "设置成功", "选取", true, {"10655", "10658"}},
        {"a failed call",
         1,
         core::Value(0),
         "error",
         "网络有问题，检查一下网络再重试:)",
         "重试",
         false,
         {"10655", "10660"}},
        {"no answer body",
         0,
         core::Value(),
         "error",
         "网络有问题，检查一下网络再重试:)",
         "重试",
         false,
         {"10655", "10660"}},
        {"ret 100030: refused",
         0,
         core::Value(100030),
         "error",
         "设置出错了，请重新登录再尝试下呢:)",
         "重试",
         false,
         {"10655", "10660"}},
        {"ret not a number: an empty toast", 0, core::Value("0"), nullptr, "", "选取", true, {"10655"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports are counted from the whole log, so those of the previous case must go first.
        server.clearRequests();
        delegate->cancelled.clear();
        delegate->answers = {5};
        show(plainPicture(640, 480));
        choose();
        ASSERT_EQ(screen->seq(), 5);
        ASSERT_TRUE(screen->setViewControllerResponse(answer(c.retCode, c.ret)));
        // The answer ends the request, which is why the delegate later hears -1 and not 5.
        EXPECT_EQ(screen->seq(), -1);
        EXPECT_EQ(screen->activityView(), nullptr);
        EXPECT_TRUE(screen->selectButton()->isEnabled());
        EXPECT_EQ(screen->selectButton()->title(), c.selectTitle);
        EXPECT_TRUE(sees(c.selectTitle));
        ASSERT_TRUE(screen->notifyView());
        if (c.icon) {
            EXPECT_EQ(screen->notifyView()->image()->name(),
                      std::string("HeronOpenApi_IOS_Bundle.bundle/") + c.icon + ".png");
        } else {
            EXPECT_EQ(screen->notifyView()->image(), nullptr);
        }
        EXPECT_EQ(screen->notifyView()->text(), c.text);
        if (*c.text) {
            EXPECT_TRUE(sees(c.text));
        }

        // The two steps bracket the 1.1 s timer: at 1.09 s it hasn't fired, at 1.11 s it has.
        ui::test::advance(1.09);
        EXPECT_TRUE(delegate->cancelled.empty());
        ui::test::advance(0.02);
        EXPECT_EQ(screen->notifyView(), nullptr);
        EXPECT_EQ(delegate->cancelled,
                  c.closes ? std::vector<std::int32_t>{-1} : std::vector<std::int32_t>{});
        ui::test::advance(3); // the toast's own fade-out tells nobody again
        EXPECT_EQ(delegate->cancelled.size(), c.closes ? 1u : 0u);
        EXPECT_EQ(reportedActions(c.actions.size()), c.actions);
        screen->view()->removeFromSuperview();
    }
    // A null response is turned down with false.
    EXPECT_FALSE(screen->setViewControllerResponse(nullptr));
}

TEST_F(SetHeadImageViewControllerTest, CancelDragAndTheirReports) {
    show(plainPicture(640, 480));
    // Dragging the picture is counted once per drag.
    ASSERT_TRUE(screen->scrollView()->userBeganDragging());
    screen->scrollView()->userDraggedTo({30, -60});
    screen->scrollView()->userEndedDragging(false);
    ASSERT_EQ(reportedActions(1), std::vector<std::string>{"10654"});

    // "取消" 2.9 s after the screen came: timed, whole seconds; the delegate
    // hears the request number (none yet).
    ui::test::advance(2.9);
    // The recording delegate doesn't remove the screen when told of the cancel, so it is still
    // there to receive the memory warning below.
    ASSERT_TRUE(ui::test::tapText("取消"));
    EXPECT_EQ(delegate->cancelled, std::vector<std::int32_t>{-1});
    ASSERT_TRUE(server.waitForRequests(ConnectEndpoints::kReportPath, 2, 10));
    bool found = false;
    // Looked up by action number, because the log also holds the earlier drag report.
    for (const auto& request : server.requests(ConnectEndpoints::kReportPath)) {
        if (request.param("nValue") == "10656") {
            found = true;
            // 2.9 s is cut down to 2; rounding would have given 3.
            EXPECT_EQ(request.param("elt"), "2");
        }
    }
    EXPECT_TRUE(found);

    // A memory warning acts as "取消".
    ui::test::memoryWarning();
    EXPECT_EQ(delegate->cancelled, (std::vector<std::int32_t>{-1, -1}));
    EXPECT_EQ(reportedActions(3), (std::vector<std::string>{"10654", "10656", "10656"}));
}

// Back from the background: a hand-over that awaited its answer is made
// again; a toast cut short is shown again.
TEST_F(SetHeadImageViewControllerTest, ReturningToTheApplicationResumes) {
    // The first number answers the tap, the second the hand-over repeated on return.
    delegate->answers = {5, 6};
    show(plainPicture(640, 480));
    choose();
    ASSERT_EQ(delegate->handed.size(), 1u);
    core::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    // The repeated hand-over is deferred just like the one after a tap, so the clock has to move
    // before it shows.
    ui::test::advance(0.02);
    EXPECT_EQ(delegate->handed.size(), 2u);
    EXPECT_EQ(screen->seq(), 6);

    ASSERT_TRUE(screen->setViewControllerResponse(answer(0, core::Value(0))));
    // Held separately because the screen lets go of its toast when the timer fires, while the test
    // still asks it whether it is animating.
    auto toast = screen->notifyView();
    ASSERT_TRUE(toast);
    toast->backgroundView()->layer().removeAllAnimations(); // the application left the screen
    ui::test::advance(0.05);
    // The toast still counts as animating although its animation is gone, and that leaves it
    // something to resume on return.
    EXPECT_TRUE(toast->isAnimating());
    core::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    EXPECT_EQ(delegate->handed.size(), 2u); // nothing awaited: no new hand-over
    // Long enough for both the screen's 1.1 s timer and the toast that was started again.
    ui::test::advance(3);
    EXPECT_FALSE(toast->isAnimating());
    EXPECT_EQ(screen->notifyView(), nullptr);
    EXPECT_EQ(delegate->cancelled, std::vector<std::int32_t>{-1}); // once, by the 1.1 s timer
}

// A screen closed while its cut waits or its toast shows hears nothing more
// and tells its delegate nothing.
TEST_F(SetHeadImageViewControllerTest, AClosedScreenHearsNothingLater) {
    delegate->answers = {5};
    show(plainPicture(640, 480));
    // Tapped directly, not through choose(), so that the cut is still waiting when the screen
    // goes.
    ASSERT_TRUE(ui::test::tapText("选取"));
    screen->view()->removeFromSuperview();
    screen.reset();
    // Gives the waiting cut its chance to run; an empty record proves it was dropped with the
    // screen.
    ui::test::advance(1);
    EXPECT_TRUE(delegate->handed.empty());

    delegate->answers = {5};
    show(plainPicture(640, 480));
    choose();
    ASSERT_EQ(delegate->handed.size(), 1u);
    // A weak reference, so that the test itself doesn't keep the screen alive.
    std::weak_ptr<SetHeadImageViewController> weak = screen;
    ASSERT_TRUE(screen->setViewControllerResponse(answer(0, core::Value(0))));
    screen->view()->removeFromSuperview();
    screen.reset();
    // With a toast up and its timer pending, the screen is still freed at once, so neither may
    // hold a strong reference to it.
    EXPECT_TRUE(weak.expired());
    core::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    ui::test::advance(3);
    EXPECT_TRUE(delegate->cancelled.empty());
    // The one hand-over is the second screen's, made before it closed; the first screen's never
    // came.
    EXPECT_EQ(delegate->handed.size(), 1u);
}

TEST_F(SetHeadImageViewControllerTest, TheFactoryMakesTheScreenWithTheHostsValues) {
    // The factory is shared by the whole process, so it is reset here and again at the end to keep
    // this registration out of other tests.
    ScreenFactory::resetForTesting();
    SetHeadImageViewController::registerScreen();
    // Values are passed by name, the delegate as a weak reference, so the factory and its values
    // don't keep it alive.
    auto made = ScreenFactory::shared().create(
        SetHeadImageViewController::kClassName,
        ScreenValues()
            .set("fileName", core::Value(""))
            .set("nick", core::Value("Lirv"))
            .setObject("delegate", std::weak_ptr<setHeadImageDelegate>(delegate), "<HeronOAuth>")
            .set("appId", core::Value(kAppId)));
    // The factory returns a more general type; the cast yields null if another kind of screen was
    // made under this class name.
    screen = std::dynamic_pointer_cast<SetHeadImageViewController>(made);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->nick(), std::optional<std::string>("Lirv"));
    EXPECT_EQ(screen->appId(), std::optional<std::string>(kAppId));
    EXPECT_EQ(screen->delegate(), delegate);
    // Does by hand the part of show() that follows creation, since the factory has already
    // supplied the values.
    window->addSubview(screen->view());
    screen->setImage(plainPicture(640, 480));
    delegate->answers = {9};
    choose();
    ASSERT_EQ(delegate->handed.size(), 1u);
    // An empty file name given through the factory gets the same replacement as one given through
    // the setter.
    EXPECT_EQ(delegate->handed[0].fileName, "kitePic");
    ScreenFactory::resetForTesting();
}

} // namespace
} // namespace lirvo::testing
