/*
 * Follows a remote picture from its address text to the screen, for both UrlImageView and
 * UrlImageButton. RemoteImageAddress turns the text into a full address or refuses it, a
 * placeholder chosen by the control's size fills the gap, and the shared WebImageManager looks in
 * its cache or downloads and then reports back to the control. The booking server plays the image
 * host, so tests can count requests and hold replies to catch a download midway. Results arrive
 * while the main loop spins, so checks made straight after a call see the state before any answer.
 */
#include "booking/BookingServer.h"
#include "core/Settings.h"
#include "foundation/image/ImageCache.h"
#include "foundation/image/WebImageManager.h"
#include "service/Constants.h"
#include "shell/RemoteImageAddress.h"
#include "shell/UrlImageButton.h"
#include "shell/UrlImageView.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempHome.h"
#include "ui/NavigationController.h"
#include "ui/ViewAnimation.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/ViewTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace lirvo {
namespace {

// The server holds and counts by this path without the query, so requests for different picture
// ids add up to one count.
constexpr const char* kPicturePath = "/interface/hotelpic.php";

// A fresh phone and home, the clock standing still, and the booking stand-in
// as the image host.
class RemoteImageViewsTest : public ::testing::Test {
protected:
    // The server has to be up before its address can be set as the image host; from then on
    // relative picture paths lead to it. A failed start ends the set-up, and the test body does
    // not run.
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useTallScreen();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(server.start());
        core::Settings::setOverride(Constants::kImageHostKey, core::Value(server.baseAddress()));
    }
    void TearDown() override {
        // The downloaded pictures are on disk before the home goes.
        ImageCache::sharedImageCache()->waitForDiskWrites();
        // Overrides are static and would otherwise carry this test's server address into the next
        // test.
        core::Settings::clearOverrides();
    }

    // The picture's relative path on the image host, as the service hands them out.
    static std::string picturePath(const std::string& id, int width = 160) {
        // For id "h1" this gives "/interface/hotelpic.php?id=h1&s=160".
        return std::string(kPicturePath) + "?id=" + id + "&s=" + std::to_string(width);
    }
    // The completed form of picturePath, which is what loadedAddress and the manager's lookups are
    // compared with.
    std::string pictureAddress(const std::string& id, int width = 160) const {
        return server.baseAddress() + picturePath(id, width);
    }
    static WebImageManager& manager() { return WebImageManager::sharedManager(); }
    // Spins the main loop while it waits, because the awaited callbacks could not run if the test
    // simply blocked.
    static bool waitFor(const std::function<bool()>& condition) {
        return support::spinMainUntil(condition, 10);
    }
    // A missing image gets a name of its own, so comparing names also covers null without a crash.
    static std::string shownName(const ui::ImagePtr& image) { return image ? image->name() : "(none)"; }

    // Members go in reverse order, so the home declared first outlasts the clock and the server.
    support::TempHome home;
    support::ManualClock clock;
    booking::BookingServer server;
};

// View and button keep separate tables: 92 x 69, 75 x 75, 100 x 80 and 100 x 100 have a picture of
// their own only on the button, and 320 x 213 only on the view. A size must match exactly, so 76 x
// 53 has its own placeholder while 76 x 53.5 falls back to the general one.
TEST_F(RemoteImageViewsTest, PlaceholdersGoByExactSize) {
    struct Row {
        ui::Size size;
        const char* view;
        const char* button;
    };
    const Row rows[] = {
        {{92, 69}, "default153_107.png", "92-69.png"},
        {{75, 75}, "default153_107.png", "75-75.png"},
        {{100, 80}, "default153_107.png", "100-80.png"},
        {{100, 100}, "default153_107.png", "100-100.png"},
        {{320, 320}, "320-320.png", "320-320.png"},
        {{76, 53}, "153x108_app_defaultpng.png", "153x108_app_defaultpng.png"},
        {{320, 180}, "640x360_app_default.png", "640x360_app_default.png"},
        {{320, 149}, "640x298_app_default.png", "640x298_app_default.png"},
        {{320, 105}, "640X210_app_default.png", "640X210_app_default.png"},
        {{320, 213}, "640X426_app_default.png", "default153_107.png"},
        {{76, 53.5}, "default153_107.png", "default153_107.png"},
        {{0, 0}, "default153_107.png", "default153_107.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size.description());
        auto view = std::make_shared<UrlImageView>(ui::Rect{{10, 10}, row.size});
        auto button = std::make_shared<UrlImageButton>(ui::Rect{{10, 10}, row.size});
        // Every placeholder is a picture of the bundle.
        EXPECT_EQ(shownName(view->getDefaultImage()), row.view);
        EXPECT_EQ(shownName(button->getDefaultImage()), row.button);
        view->setImageFromUrl(false, "");
        EXPECT_EQ(shownName(view->image()), row.view);
        button->setBackgroundImageFromUrl(false, "");
        EXPECT_EQ(shownName(button->backgroundImageForState(ui::controlState::kNormal)), row.button);
        // Must come before the next call: it shows that the background entry leaves the foreground
        // image alone, and setImageFromUrl then fills that image.
        EXPECT_EQ(button->imageForState(ui::controlState::kNormal), nullptr);
        button->setImageFromUrl(false, "");
        EXPECT_EQ(shownName(button->imageForState(ui::controlState::kNormal)), row.button);
    }
}

// A web address passes unchanged whatever the case of its scheme, a data address passes too, and a
// text starting with a slash gets the host put in front. Other schemes, bare relative paths and
// texts with a space give no address.
TEST_F(RemoteImageViewsTest, PictureTextsBecomeAddresses) {
    const std::string host = server.baseAddress();
    struct Row {
        std::string text;
        std::string address; // empty: no picture
    };
    const Row rows[] = {
        {"https://photos.example/a/1.jpg", "https://photos.example/a/1.jpg"},
        {"HTTP://photos.example/a/1.jpg", "HTTP://photos.example/a/1.jpg"},
        {"/pic/1.jpg", host + "/pic/1.jpg"},
        {"/interface/hotelpic.php?id=h1&s=160", host + "/interface/hotelpic.php?id=h1&s=160"},
        {"data:image/png;base64,iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo="},
        // Nothing is added: no slash, no escaping.
        {"pic/1.jpg", ""},
        {"/pic/a b.jpg", ""},
        {"file:///pic/1.jpg", ""},
        {"FILE:///etc/passwd", ""},
        {"ftp://photos.example/1.jpg", ""},
        {"ftps://photos.example/1.jpg", ""},
        {"http://photos example/1.jpg", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto url = RemoteImageAddress::complete(row.text);
        // A refused text comes back as an empty optional and is turned into an empty string, so
        // one column of the table covers both outcomes.
        EXPECT_EQ(url ? url->absoluteString() : std::string(), row.address);
    }
}

TEST_F(RemoteImageViewsTest, AbsoluteAndRelativeAddressesReachTheHostAndFileAddressesNothing) {
    auto absolute = std::make_shared<UrlImageView>(ui::Rect{0, 0, 76, 53});
    absolute->setImageFromUrl(false, pictureAddress("abs1"));
    auto relative = std::make_shared<UrlImageView>(ui::Rect{0, 60, 76, 53});
    relative->setImageFromUrl(false, "/pic/1.jpg");
    auto local = std::make_shared<UrlImageView>(ui::Rect{0, 120, 76, 53});
    local->setImageFromUrl(false, "file:///pic/1.jpg");
    // The file address never reaches the image loader.
    EXPECT_EQ(manager().cacheLookupCount(), 2u);
    EXPECT_EQ(shownName(local->image()), "153x108_app_defaultpng.png");

    // The two outcomes need different signs: a loaded picture sets loadedAddress, but a failed one
    // leaves it empty, so the second wait asks the manager's record of failed addresses.
    ASSERT_TRUE(waitFor([&] { return !absolute->loadedAddress().empty(); }));
    ASSERT_TRUE(waitFor([&] { return manager().isFailedURL(server.baseAddress() + "/pic/1.jpg"); }));
    EXPECT_EQ(absolute->loadedAddress(), pictureAddress("abs1"));
    EXPECT_EQ(absolute->image()->kind(), ui::Image::Kind::Decoded);
    // The address asks for s=160, and the decoded picture is 160 wide.
    EXPECT_EQ(absolute->image()->size(), (ui::Size{160, 120}));
    EXPECT_EQ(shownName(relative->image()), "153x108_app_defaultpng.png");
    EXPECT_EQ(relative->loadedAddress(), "");

    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> lines;
    for (const auto& request : sent)
        lines.push_back(request.method + " " + request.path + "?" + request.rawQuery + " " +
                        std::to_string(request.status));
    // The two downloads run side by side and may reach the server in either order, so the lines
    // are sorted before comparing.
    std::sort(lines.begin(), lines.end());
    // The "?" in the second line comes from the joining above, which writes it even when the query
    // is empty.
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /interface/hotelpic.php?id=abs1&s=160 200",
                                               "GET /pic/1.jpg? 404"}));
    EXPECT_EQ(shownName(local->image()), "153x108_app_defaultpng.png");
    EXPECT_EQ(manager().runningDownloadCount(), 0u);
}

TEST_F(RemoteImageViewsTest, OnlyTheLastOfTwoQuickAddressesArrives) {
    server.holdReplies(kPicturePath);
    auto view = std::make_shared<UrlImageView>(ui::Rect{0, 0, 320, 180});
    view->setImageFromUrl(false, picturePath("first"));
    // Waits until the first request is at the server, so the second address has to stop a running
    // download and not merely a pending lookup.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kPicturePath) == 1; }));
    view->setImageFromUrl(false, picturePath("second"));
    // The first download stopped; the second address waits for its disk lookup.
    EXPECT_EQ(manager().runningDownloadCount(), 0u);
    // Read before the main loop turns again; the second address is still at its lookup here, and
    // its request shows up only in the wait below.
    EXPECT_EQ(manager().cacheLookupCount(), 1u);
    EXPECT_EQ(shownName(view->image()), "640x360_app_default.png");
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kPicturePath) == 2; }));
    EXPECT_EQ(manager().runningDownloadCount(), 1u);
    // Lets go of both held replies, so the answer to the abandoned first request gets its chance
    // to disturb the view.
    server.releaseReplies(kPicturePath);

    ASSERT_TRUE(waitFor([&] { return !view->loadedAddress().empty(); }));
    EXPECT_EQ(view->loadedAddress(), pictureAddress("second"));
    // A late first answer would show in this time; checking only once after the wait could miss
    // it.
    support::spinMainFor(0.2);
    EXPECT_EQ(view->loadedAddress(), pictureAddress("second"));
    // The first download was withdrawn: it left nothing in the cache either.
    EXPECT_EQ(manager().imageWithURL(*core::Url::parse(pictureAddress("first"))), nullptr);
    EXPECT_EQ(manager().downloadWaitCount(), 0u);
    EXPECT_TRUE(view->progressView()->isHidden());
}

// The manager remembers a failed address for the whole app, not for one control: the same view
// asks again, then a button asks, and the server's count stays at 1. Each control still shows the
// placeholder for its own size.
TEST_F(RemoteImageViewsTest, AFailedAddressKeepsThePlaceholderAndIsNotAskedForAgain) {
    auto view = std::make_shared<UrlImageView>(ui::Rect{0, 0, 320, 320});
    view->setImageFromUrl(false, picturePath("missing_7"));
    ASSERT_TRUE(waitFor([&] { return manager().isFailedURL(pictureAddress("missing_7")); }));
    // The address may be marked as failed before the view has been told, so the loop runs a little
    // longer before the view is checked.
    support::spinMainFor(0.05);
    EXPECT_EQ(shownName(view->image()), "320-320.png");
    EXPECT_TRUE(view->progressView()->isHidden());
    EXPECT_EQ(server.requestCount(kPicturePath), 1u);

    view->setImageFromUrl(false, picturePath("missing_7"));
    support::spinMainFor(0.1);
    EXPECT_EQ(server.requestCount(kPicturePath), 1u);
    EXPECT_EQ(shownName(view->image()), "320-320.png");

    auto button = std::make_shared<UrlImageButton>(ui::Rect{0, 0, 92, 69});
    button->setBackgroundImageFromUrl(false, picturePath("missing_7"));
    support::spinMainFor(0.1);
    EXPECT_EQ(server.requestCount(kPicturePath), 1u);
    EXPECT_EQ(shownName(button->backgroundImageForState(ui::controlState::kNormal)), "92-69.png");
}

// Calls the manager's callbacks on the controls by hand, with no download, so each stage of the
// ring can be checked by itself.
TEST_F(RemoteImageViewsTest, TheRingShowsWithTheAnswerFollowsTheBytesAndGoesWithThePicture) {
    auto view = std::make_shared<UrlImageView>(ui::Rect{0, 0, 100, 60});
    const auto& ring = *view->progressView();
    // The 20 point ring is centred: (100 - 20) / 2 = 40 across and (60 - 20) / 2 = 20 down.
    EXPECT_EQ(ring.frame(), (ui::Rect{40, 20, 20, 20}));
    EXPECT_TRUE(ring.isHidden());
    EXPECT_EQ(ring.backgroundColor(), ui::Color::clearColor());

    view->webImageManagerReceiveResponse(manager());
    EXPECT_FALSE(ring.isHidden());
    // Progress arrives as text and is read as a fraction from 0 to 1, whatever the number of
    // decimals.
    view->webImageManagerDidProgressWithImage(manager(), "0.250000");
    EXPECT_FLOAT_EQ(ring.progress(), 0.25f);
    view->webImageManagerDidProgressWithImage(manager(), "0.5");
    EXPECT_FLOAT_EQ(ring.progress(), 0.5f);
    view->webImageManagerDidFailWithError(manager(), std::nullopt);
    EXPECT_TRUE(ring.isHidden());

    auto button = std::make_shared<UrlImageButton>(ui::Rect{0, 0, 320, 149});
    // The centre is not rounded to whole points: (149 - 20) / 2 = 64.5.
    EXPECT_EQ(button->progressView()->frame(), (ui::Rect{150, 64.5, 20, 20}));
    button->webImageManagerReceiveResponse(manager());
    button->webImageManagerDidProgressWithImage(manager(), "0.250000");
    EXPECT_FLOAT_EQ(button->progressView()->progress(), 0.25f);
    EXPECT_FALSE(button->progressView()->isHidden());
    // No background address was asked for on this button, so the finished picture goes to its
    // foreground image.
    button->webImageManagerDidFinishWithImage(manager(), ui::Image::imageNamed("320-320.png"));
    EXPECT_TRUE(button->progressView()->isHidden());
    EXPECT_EQ(shownName(button->imageForState(ui::controlState::kNormal)), "320-320.png");
}

TEST_F(RemoteImageViewsTest, TheRingDrawsAQuarterClockwiseFromTheTop) {
    CircularProgressView ring(ui::Rect{0, 0, 20, 20});
    ring.setTrackTintColor(ui::Color::redColor()); // replaced by the drawing
    ring.setProgress(0.25f);
    ring.displayIfNeeded();
    const auto& ops = ring.drawnOperations();
    // Fatal on a mismatch, because the checks below index into the list.
    ASSERT_EQ(ops.size(), 6u);
    // Radius 10 about (10, 10): the faint disc, the pie from 270 degrees
    // (4.712 rad) to 0.25 x 359.9 - 90 degrees (just short of 0), the caps at
    // the top and at the pie's end (85 % out), and the middle cleared to 7.
    EXPECT_EQ(ops[0].description(),
              "fillPath (0 0; 20 20) rgba(255,255,255,0.3) M 10 10 A 10 10 r 10 4.712 -1.571 ccw Z");
    EXPECT_EQ(ops[1].description(),
              "fillPath (0 0; 20 20) rgba(255,255,255,1) M 10 10 A 10 10 r 10 4.712 0 ccw Z");
    EXPECT_EQ(ops[2].description(), "fillEllipse (8.5 0; 3 3) rgba(255,255,255,1)");
    EXPECT_EQ(ops[3].kind, "fillEllipse");
    // The pie ends at 0.25 x 359.9 - 90 = -0.025 degrees. The cap's centre lies 8.5 out, at about
    // (18.5, 9.99629), and half its width of 3 comes off each: x = 17 and y = 8.49629.
    EXPECT_NEAR(ops[3].rect.origin.x, 17, 1e-5);
    EXPECT_NEAR(ops[3].rect.origin.y, 8.49629, 1e-5);
    EXPECT_EQ(ops[3].rect.size, (ui::Size{3, 3}));
    // From here on a fill erases, so the white ellipse that follows cuts the hole and turns the
    // disc and pie into a ring.
    EXPECT_EQ(ops[4].description(), "blendMode (0 0; 0 0) clear");
    EXPECT_EQ(ops[5].description(), "fillEllipse (3 3; 14 14) rgba(255,255,255,1)");
    // Drawing leaves its own colours behind in the properties, so the red set above is gone and a
    // tint set by a caller does not last.
    EXPECT_EQ(ring.trackTintColor(), ui::Color::colorWithWhite(1, 0.3));
    EXPECT_EQ(ring.progressTintColor(), ui::Color::whiteColor());

    CircularProgressView standard;
    EXPECT_EQ(standard.frame(), (ui::Rect{0, 0, 40, 40}));
    EXPECT_EQ(standard.backgroundColor(), ui::Color::clearColor());
}

TEST_F(RemoteImageViewsTest, AnimatedPicturesFlipInEvenFromTheCache) {
    auto first = std::make_shared<UrlImageView>(ui::Rect{0, 0, 76, 53});
    // Loaded without animation first, which fills the memory cache and leaves the log empty, so
    // the log entries further down can only come from the two animated calls.
    first->setImageFromUrl(false, picturePath("h1001"));
    ASSERT_TRUE(waitFor([&] { return !first->loadedAddress().empty(); }));
    EXPECT_TRUE(ui::ViewAnimation::log().empty());

    // In memory now: the picture arrives before the call returns, with its flip.
    auto view = std::make_shared<UrlImageView>(ui::Rect{0, 0, 76, 53});
    view->setImageFromUrl(true, picturePath("h1001"));
    EXPECT_EQ(view->image(), first->image());
    auto button = std::make_shared<UrlImageButton>(ui::Rect{0, 0, 76, 53});
    button->setBackgroundImageFromUrl(true, picturePath("h1001"));
    EXPECT_EQ(button->backgroundImageForState(ui::controlState::kNormal), first->image());
    EXPECT_EQ(button->imageForState(ui::controlState::kNormal), nullptr);
    EXPECT_EQ(button->loadedAddress(), pictureAddress("h1001"));
    EXPECT_TRUE(button->progressView()->isHidden());

    const auto& log = ui::ViewAnimation::log();
    // One entry for each animated call, in call order; the view flips for 1 second and the button
    // for half a second.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].transition, ui::AnimationTransition::FlipFromRight);
    EXPECT_EQ(log[0].duration, 1.0);
    EXPECT_EQ(log[0].transitionView.lock(), view);
    EXPECT_TRUE(log[0].transitionCache);
    EXPECT_EQ(log[1].transition, ui::AnimationTransition::FlipFromRight);
    EXPECT_EQ(log[1].duration, 0.5);
    EXPECT_EQ(log[1].transitionView.lock(), button);
    // Three controls showed the picture, but only the first one went to the server.
    EXPECT_EQ(server.requestCount(kPicturePath), 1u);
}

TEST_F(RemoteImageViewsTest, TheButtonsOwnEntryLeavesThePlaceholderToTheCaller) {
    auto button = std::make_shared<UrlImageButton>(ui::Rect{0, 0, 100, 100});
    EXPECT_EQ(button->iconIndex(), -1);
    EXPECT_EQ(button->imageType(), -1);
    EXPECT_FALSE(button->isScale());
    // The status label stops 5 points short of the button's right edge (100 - 5 = 95), and the
    // title is a 20 point strip along the bottom, starting at 100 - 20 = 80.
    EXPECT_EQ(button->imageStatus()->frame(), (ui::Rect{0, 0, 95, 20}));
    EXPECT_EQ(button->imageStatus()->textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(button->imageStatus()->font(), ui::Font::fontWithName("Helvetica", 14));
    EXPECT_EQ(button->imageStatus()->numberOfLines(), 0);
    EXPECT_EQ(button->imageStatus()->lineBreakMode(), ui::LineBreakMode::CharacterWrap);
    EXPECT_TRUE(button->imageStatus()->isHidden());
    EXPECT_EQ(button->imageTitle()->frame(), (ui::Rect{0, 80, 100, 20}));
    EXPECT_EQ(button->imageTitle()->backgroundColor(), ui::Color::colorWithRGB255(192, 192, 192, 0.7));
    EXPECT_EQ(button->imageTitle()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_TRUE(button->imageTitle()->isHidden());

    auto view = std::make_shared<UrlImageView>(ui::Rect{0, 0, 100, 100});
    EXPECT_EQ(view->iconIndex(), -1);
    // Without an address the view shows just the placeholder it is handed; the next call hands
    // over none, which clears the image.
    view->setImageWithURL(std::nullopt, ui::Image::imageNamed("75-75.png"));
    EXPECT_EQ(shownName(view->image()), "75-75.png");
    view->setImageWithURL(std::nullopt);
    EXPECT_EQ(view->image(), nullptr);

    button->setImageWithURL(core::Url::parse(pictureAddress("h1002")), ui::Image::imageNamed("75-75.png"));
    // Unlike the view, the button does not show the placeholder passed to it: its foreground image
    // stays empty until the picture arrives.
    EXPECT_EQ(button->imageForState(ui::controlState::kNormal), nullptr);
    ASSERT_TRUE(waitFor([&] { return !button->loadedAddress().empty(); }));
    EXPECT_EQ(button->imageForState(ui::controlState::kNormal)->kind(), ui::Image::Kind::Decoded);
    // The dump names a loaded picture by its address.
    EXPECT_NE(ui::test::describeLine(*button).find("image=" + pictureAddress("h1002")), std::string::npos)
        << ui::test::describeLine(*button);
    // Another image put in its place is no longer the picture.
    button->setImage(ui::Image::imageNamed("75-75.png"), ui::controlState::kNormal);
    // The loaded address counts only while the loaded picture is the one shown.
    EXPECT_EQ(button->loadedAddress(), "");
}

// A screen that shows one remote picture.
class PictureScreen final : public ui::ViewController {
public:
    explicit PictureScreen(std::string address)
        : m_address(std::move(address)) {}
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        auto picture = std::make_shared<UrlImageView>(ui::Rect{0, 64, 320, 180});
        // Asks for the flip, so a picture that came too late would leave an entry in the animation
        // log.
        picture->setImageFromUrl(true, m_address);
        view()->addSubview(picture);
        m_picture = picture;
    }
    // Weak, so that the view tree alone keeps the picture and the test can see when it goes.
    std::weak_ptr<UrlImageView> m_picture;

private:
    std::string m_address;
};

TEST_F(RemoteImageViewsTest, AScreenThatLeavesWhileItsPictureIsHeldHearsNothingLater) {
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
    window->makeKeyAndVisible();
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    nav->setNavigationBarHidden(true);
    window->addSubview(nav->view());
    // Held before the push, because viewDidLoad sends the request.
    server.holdReplies(kPicturePath);

    auto screen = std::make_shared<PictureScreen>(picturePath("h1003", 320));
    ASSERT_TRUE(nav->pushViewController(screen, false));
    // Read only after the push, since viewDidLoad is what fills m_picture.
    std::weak_ptr<UrlImageView> picture = screen->m_picture;
    ASSERT_FALSE(picture.expired());
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kPicturePath) == 1; }));
    EXPECT_EQ(manager().downloadWaitCount(), 1u);

    nav->popViewControllerAnimated(false);
    // The stack and this variable both hold the screen, so the pop alone would not free it and its
    // picture view.
    screen.reset();
    ui::test::settle();
    EXPECT_TRUE(picture.expired());
    // The view withdrew as it went: the download nobody waits for stopped.
    EXPECT_EQ(manager().downloadWaitCount(), 0u);
    EXPECT_EQ(manager().runningDownloadCount(), 0u);

    server.releaseReplies(kPicturePath);
    support::spinMainFor(0.2);
    EXPECT_TRUE(ui::ViewAnimation::log().empty());
    // The width must be the 320 that was asked for: with the default 160 this would look up
    // another address and find nothing in either case.
    EXPECT_EQ(manager().imageWithURL(*core::Url::parse(pictureAddress("h1003", 320))), nullptr);
}

} // namespace
} // namespace lirvo
