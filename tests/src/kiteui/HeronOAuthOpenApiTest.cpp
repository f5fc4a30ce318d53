#include "connect/HeronOAuth.h"

#include "../connect/KiteHandOverTestSupport.h"
#include "connect/APIBase.h"
#include "connect/APIResponse.h"
#include "connect/HRAPIRequest.h"
#include "connect/HRWebViewKit.h"
#include "connect/HeronUiHost.h"
#include "connect/KiteHosts.h"
#include "connect/MHA.h"
#include "connect/MHADispatcher.h"
#include "connect/MHAStore.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "imaging/Bitmap.h"
#include "kiteui/HRUiKit.h"
#include "kiteui/HRUiKitHost.h"
#include "kiteui/SetHeadImageViewController.h"
#include "kiteweb/KiteStatsCollector.h"
#include "kiteweb/KiteStoryPage.h"
#include "kiteweb/KiteWebServer.h"
#include "net/NetworkReachability.h"
#include "net/TlsTrust.h"
#include "shell/ScreenFactory.h"
#include "support/MainLoop.h"
#include "ui/ImageRepresentation.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include <random>
#include <set>

namespace lirvo::testing {
namespace {

// Compared whole, both as a value that Kitezone receives and as text that must be absent from its
// log.
constexpr const char* kToken = "A1B2C3D4E5F60718293A4B5C6D7E8F90";
constexpr const char* kOpenId = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";

// The session delegate: every answer as "<operation> <retCode>/<detailRetCode>".
class AnswerRecorder final : public HeronSessionDelegate {
public:
    // Entries pile up over a whole test unless it clears them, so a loop over several calls has to
    // wait for a rising total and not for one more entry.
    std::vector<std::string> calls;
    // Filled together with calls, so back() of both is the same answer. Indexes stop matching once
    // a test clears calls alone, as the size limit test does.
    std::vector<std::shared_ptr<APIResponse>> responses;
    std::vector<std::int64_t> progress;
    int closes{0};

    // The response is dereferenced unchecked, so a null one would crash the test. A converted "no
    // permission" answer to getVipInfo, for example, is stored as "getVipInfoResponse 0/4".
    void note(const char* name, const std::shared_ptr<APIResponse>& response) {
        calls.push_back(std::string(name) + " " + std::to_string(response->retCode()) + "/" +
                        std::to_string(response->detailRetCode()));
        responses.push_back(response);
    }
    void getUserInfoResponse(const std::shared_ptr<APIResponse>& r) override {
        note("getUserInfoResponse", r);
    }
    void getListAlbumResponse(const std::shared_ptr<APIResponse>& r) override {
        note("getListAlbumResponse", r);
    }
    void getListPhotoResponse(const std::shared_ptr<APIResponse>& r) override {
        note("getListPhotoResponse", r);
    }
    void addShareResponse(const std::shared_ptr<APIResponse>& r) override { note("addShareResponse", r); }
    void uploadPicResponse(const std::shared_ptr<APIResponse>& r) override { note("uploadPicResponse", r); }
    void addAlbumResponse(const std::shared_ptr<APIResponse>& r) override { note("addAlbumResponse", r); }
    void addOneBlogResponse(const std::shared_ptr<APIResponse>& r) override { note("addOneBlogResponse", r); }
    void checkPageFansResponse(const std::shared_ptr<APIResponse>& r) override {
        note("checkPageFansResponse", r);
    }
    void addTopicResponse(const std::shared_ptr<APIResponse>& r) override { note("addTopicResponse", r); }
    void getVipInfoResponse(const std::shared_ptr<APIResponse>& r) override { note("getVipInfoResponse", r); }
    void getVipRichInfoResponse(const std::shared_ptr<APIResponse>& r) override {
        note("getVipRichInfoResponse", r);
    }
    void matchNickTipsResponse(const std::shared_ptr<APIResponse>& r) override {
        note("matchNickTipsResponse", r);
    }
    void getIntimateFriendsResponse(const std::shared_ptr<APIResponse>& r) override {
        note("getIntimateFriendsResponse", r);
    }
    void setUserHeadpicResponse(const std::shared_ptr<APIResponse>& r) override {
        note("setUserHeadpicResponse", r);
    }
    void sendStoryResponse(const std::shared_ptr<APIResponse>& r) override { note("sendStoryResponse", r); }
    // Progress stays out of calls, so an upload still adds a single entry there and the counts
    // given to waitForCalls hold.
    void heronOAuthDidSendBodyData(HeronOAuth&, std::int64_t, std::int64_t total, std::int64_t,
                                   const core::Value&) override {
        progress.push_back(total);
    }
    void heronOAuthDoCloseViewController(HeronOAuth&, const std::shared_ptr<ui::ViewController>&) override {
        ++closes;
    }
};

ui::ImagePtr pointsImage(double width, double height) {
    return ui::Image::imageWithColor(ui::Color::blackColor(), {width, height}, 1);
}

// A picture whose first `noisy` bytes are random and the rest black: its PNG
// grows by about a byte for each noisy byte.
ui::ImagePtr noisyPicture(std::size_t noisy) {
    // 200 x 200 pixels of 4 bytes make 160000 bytes, the same number pictureWithPngSize uses as
    // its upper bound. Changing the side means changing that bound too.
    const int side = 200;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 0);
    // The fixed seed makes a given count produce the same picture on every call, and a larger
    // count extend the same random run. The size search depends on both.
    std::mt19937 random(7);
    for (std::size_t i = 0; i < noisy && i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(random());
    // Opaque alpha is written after the noise and replaces every fourth byte: of 8 noisy bytes 6
    // stay random. Counts 3 and 4 therefore give the same picture, as byte 3 is overwritten either
    // way.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    auto bitmap = imaging::Bitmap::withPixels(side, side, std::move(pixels));
    return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
}

// An encoding that fails counts as 0 bytes, which the search below reads as "too small".
std::size_t pngSize(const ui::ImagePtr& image) {
    return ui::ImageRepresentation::PNGRepresentation(image).value_or(core::Bytes()).size();
}

// A picture whose PNG is exactly `bytes` long, or nullptr.
ui::ImagePtr pictureWithPngSize(std::size_t bytes) {
    // The bounds are assumed and not measured: no noise should give a PNG below the wanted size,
    // and full noise one at or above it.
    std::size_t low = 0;
    std::size_t high = 160000;
    while (high - low > 1) {
        // The conditional chooses which bound to move. The first middle is 80000: if its PNG is
        // smaller than wanted, low becomes 80000, otherwise high does. About 18 halvings bring the
        // bounds next to each other.
        const std::size_t middle = (low + high) / 2;
        (pngSize(noisyPicture(middle)) < bytes ? low : high) = middle;
    }
    // PNG size doesn't grow strictly with the noise, so the bisection only lands near the answer
    // and the exact size is looked for 600 counts to either side. The test on high keeps the
    // unsigned subtraction from wrapping: a high of 400 starts the scan at 0.
    for (std::size_t noisy = high > 600 ? high - 600 : 0; noisy < high + 600; ++noisy) {
        ui::ImagePtr image = noisyPicture(noisy);
        if (pngSize(image) == bytes)
            return image;
    }
    // Some sizes may have no match within the scanned range, so callers have to check for null
    // before using the picture.
    return nullptr;
}

// Per test: a fresh home and phone (320 x 480, system 7.0, Asia/Shanghai)
// under the manual clock, launched with the Kite layer's URL dispatch; the
// vendor's stand-in for the open-API host (TLS) and the static, report and
// connect cgi hosts (plain), the main web host reachable; the layer's UI host
// and picture screen built in; a facade with a valid session unless a test
// says otherwise.
class HeronOAuthOpenApiTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, so the clean-up has to
    // cope with a facade or window that was not created yet.
    void SetUp() override {
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
        ui::test::resetKit();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(phone::InterAppWorld::setUp({}));
        HeronOAuth::resetForTesting();
        // The analytics engine starts afresh in this home: what an earlier test reported and its
        // queues still carried goes no further (its report of a story would reach this collector).
        MHA::resetForTesting();
        ASSERT_TRUE(ui::test::launch(urls));
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(server.certificatePem()));
        core::Settings::setOverride(KiteHosts::kOpenAPIHostSetting, server.openApiAddress());
        // These four hosts share the one plain listener and differ by path alone. Open-API traffic
        // is told apart by its secure flag, which openApiRequests relies on.
        for (const char* host : {KiteHosts::kConnectCGIHostSetting, KiteHosts::kReportHostSetting,
                                 KiteHosts::kStaticWebHostSetting, MHADispatcher::kCollectorHostSetting})
            core::Settings::setOverride(host, server.plainAddress());
        // A target with another host name gets no flags and counts as unreachable. A test that
        // needs a further host, such as the one on analytics, has to put in its own provider.
        net::NetworkReachability::setFlagProvider([](const net::NetworkReachability::Target& target) {
            const bool up = target.hostName == KiteHosts::kDefaultMainWebHostName;
            return std::optional<std::uint32_t>(up ? net::ReachabilityFlag::kReachable : 0u);
        });
        // The reset goes before the registration, so that the picture screen registered next is
        // the one in force during the test.
        ScreenFactory::resetForTesting();
        SetHeadImageViewController::registerScreen();
        HRUiKitHost::install();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        facade = HeronOAuth::initWithAppId(std::string(kHandOverAppId), session);
        logIn();
    }
    void TearDown() override {
        facade.reset();
        window.reset();
        ui::test::settle();
        MHA::resetForTesting(); // nothing this test reported runs on into the next
        HeronUiHost::setMaker(nullptr);
        ScreenFactory::resetForTesting();
        server.stop();
        net::TlsTrust::resetAnchorsForTesting();
        net::NetworkReachability::setFlagProvider(nullptr);
        core::Settings::clearOverrides();
        HeronOAuth::resetForTesting();
        phone::InterAppWorld::tearDown();
        ui::test::resetKit();
    }

    // Sets all three parts of a valid session, so calling it again repairs whichever one a test
    // removed. The expiry lies an hour ahead on the manual clock, far beyond the few seconds the
    // tests advance.
    void logIn() {
        facade->setAccessToken(std::string(kToken));
        facade->setOpenId(std::string(kOpenId));
        facade->setExpirationDate(core::Clock::now().addingTimeInterval(3600));
    }

    // The requests the open-API listener got.
    std::vector<kiteweb::KiteLoggedRequest> openApiRequests() const {
        std::vector<kiteweb::KiteLoggedRequest> out;
        // The secure flag leaves out story pages, reports and analytics, which use the plain
        // listener. Their number and timing therefore can't upset the exact counts made on this
        // list.
        for (auto& request : server.requests())
            if (request.secure)
                out.push_back(request);
        return out;
    }

    // The count is a total since calls was last cleared, not a number of new answers. The result
    // is false when the limit runs out first, so callers assert it before they touch back().
    bool waitForCalls(std::size_t count) {
        return support::spinMainUntil([&] { return session->calls.size() >= count; }, 10);
    }

    support::TempHome home;
    // Time stands still unless a test moves it, which is why the story report can be compared with
    // this very number in its "elt" field.
    support::ManualClock clock{core::Date(1765584000)}; // 2025-12-13 08:00 in Shanghai
    kiteweb::KiteWebServer server;
    std::shared_ptr<KiteUrlDelegate> urls = std::make_shared<KiteUrlDelegate>();
    // Held by the fixture as well, so the recorder can be read for the whole test, whatever kind
    // of reference the facade keeps.
    std::shared_ptr<AnswerRecorder> session = std::make_shared<AnswerRecorder>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<HeronOAuth> facade;
};

// One row per operation: how it is started, the cgi path and method the
// stand-in logs, the answer operation.
struct Operation {
    // Not just a label: the test without a login compares it to leave out the "head picture
    // upload" row, so renaming that row would bring it back into that loop.
    const char* name;
    // Returns whether the call was accepted. The outcome itself comes later through the delegate.
    std::function<bool(HeronOAuth&)> start;
    const char* path;
    const char* method;
    const char* answer;
};

std::vector<Operation> operations() {
    // The lambdas capture this by value because they outlive the function. The non-ASCII title
    // sends text through the parameter encoding that ASCII alone would not exercise.
    const HeronParams some{{"albumid", core::Value("a-1001")}, {"title", core::Value("西湖")}};
    return {
        {"getUserInfo", [](HeronOAuth& f) { return f.getUserInfo(); }, "/user/get_user_info", "GET",
         "getUserInfoResponse"},
        {"getListAlbum", [](HeronOAuth& f) { return f.getListAlbum(); }, "/photo/list_album", "GET",
         "getListAlbumResponse"},
        {"getListPhoto", [some](HeronOAuth& f) { return f.getListPhotoWithParams(some); },
         "/photo/list_photo", "GET", "getListPhotoResponse"},
        {"addShare", [some](HeronOAuth& f) { return f.addShareWithParams(some); }, "/share/add_share", "POST",
         "addShareResponse"},
        {"uploadPic",
         [](HeronOAuth& f) {
             return f.uploadPicWithParams(HeronParams{{"picture", core::Value(core::Bytes(64, 7))}});
         },
         "/photo/upload_pic", "POST", "uploadPicResponse"},
        {"addAlbum", [some](HeronOAuth& f) { return f.addAlbumWithParams(some); }, "/photo/add_album", "POST",
         "addAlbumResponse"},
        {"addOneBlog", [some](HeronOAuth& f) { return f.addOneBlogWithParams(some); }, "/blog/add_one_blog",
         "POST", "addOneBlogResponse"},
        {"checkPageFans", [some](HeronOAuth& f) { return f.checkPageFansWithParams(some); },
         "/user/check_page_fans", "GET", "checkPageFansResponse"},
        {"addTopic", [some](HeronOAuth& f) { return f.addTopicWithParams(some); }, "/talktalk/add_topic",
         "POST", "addTopicResponse"},
        {"getVipInfo", [](HeronOAuth& f) { return f.getVipInfo(); }, "/user/get_vip_info", "GET",
         "getVipInfoResponse"},
        {"getVipRichInfo", [](HeronOAuth& f) { return f.getVipRichInfo(); }, "/user/get_vip_rich_info", "GET",
         "getVipRichInfoResponse"},
        {"matchNickTips", [some](HeronOAuth& f) { return f.matchNickTips(some); },
         "/friends/match_nick_tips_robin", "GET", "matchNickTipsResponse"},
        {"getIntimateFriends", [some](HeronOAuth& f) { return f.getIntimateFriends(some); },
         "/friends/get_intimate_friends_robin", "GET", "getIntimateFriendsResponse"},
        {"head picture upload",
         [](HeronOAuth& f) {
             // This screen is destroyed as soon as the lambda returns, before the upload is
             // answered, so the answer must not depend on it. A positive result means the upload
             // was started; a null picture gives -1.
             ui::ViewController screen;
             return f.didFinishedSetUserLocalPic(screen, pointsImage(8, 8), "") > 0;
         },
         "/user/set_user_face", "POST", "setUserHeadpicResponse"},
    };
}

TEST_F(HeronOAuthOpenApiTest, WithoutAValidLoginNothingIsSent) {
    struct Session {
        const char* name;
        std::function<void(HeronOAuth&)> set;
    } sessions[] = {
        {"no token", [](HeronOAuth& f) { f.setAccessToken(std::nullopt); }},
        {"expired", [](HeronOAuth& f) { f.setExpirationDate(core::Clock::now().addingTimeInterval(-1)); }},
        {"no open id", [](HeronOAuth& f) { f.setOpenId(std::nullopt); }},
    };
    // The full login is restored before one part is broken, so each refusal has a single cause.
    // "Expired" means one second before the manual clock's present.
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.name);
        logIn();
        s.set(*facade);
        for (const Operation& op : operations()) {
            if (std::string(op.name) == "head picture upload")
                continue; // the picture screen's step, reached only through setUserHeadpic
            EXPECT_FALSE(op.start(*facade)) << op.name;
        }
        EXPECT_FALSE(facade->setUserHeadpic(HeronParams{{"pic", pointsImage(100, 100)}}));
        // The title is a proper one, so the refusal comes from the session. A missing title would
        // also return false, but with an alert.
        EXPECT_FALSE(facade->sendStory(core::Value::dictionary({{"title", core::Value("曦湾")}}), {}));
        auto request = HRAPIRequest::initWithURL(KiteHosts::openAPIBase() + "user/get_user_info", "GET");
        EXPECT_FALSE(facade->sendAPIRequest(request, {}));
        // A refused request stays new: the login is checked before the request's state changes.
        EXPECT_EQ(request->state(), HRAPIRequest::kStateNew);
        EXPECT_EQ(facade->cgiRequestWithURL(KiteHosts::openAPIBase() + "user/get_user_info", "GET", {}, {}),
                  nullptr);
    }
    // Runs whatever is pending before the checks for emptiness; without it, something sent or
    // shown late would go unnoticed.
    ui::test::settle();
    EXPECT_TRUE(facade->apiRequests().empty());
    EXPECT_TRUE(openApiRequests().empty());
    EXPECT_TRUE(session->calls.empty());
    EXPECT_EQ(facade->hrUiKit(), nullptr);
    EXPECT_TRUE(ui::test::alerts().empty());
}

// Runs the table on one facade, one call at a time. The server's log is cleared for each row while
// the delegate's calls add up, hence the exact count of 1 request beside the rising answer total.
TEST_F(HeronOAuthOpenApiTest, EachOperationsPathMethodAndAnswer) {
    std::size_t answered = 0;
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        server.clearRequests();
        ASSERT_TRUE(op.start(*facade));
        EXPECT_EQ(facade->apiRequests().size(), 1u); // kept until answered
        ASSERT_TRUE(waitForCalls(++answered));
        EXPECT_EQ(session->calls.back(), std::string(op.answer) + " 0/0");
        EXPECT_TRUE(facade->apiRequests().empty());
        const auto logged = openApiRequests();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].path, op.path);
        EXPECT_EQ(logged[0].method, op.method);
        EXPECT_EQ(logged[0].param("openid"), kOpenId);
        EXPECT_EQ(logged[0].param("oauth_consumer_key"), kHandOverAppId);
        EXPECT_EQ(session->responses.back()->jsonResponse().get("ret").intValue(), 0);
    }
    // The head picture goes as a file part, "kitePic" for an empty name.
    const auto face = server.requests("/user/set_user_face");
    // The log still holds this upload because the head picture is the last row and nothing clears
    // the log after it. A row added below it would break this check.
    ASSERT_EQ(face.size(), 1u);
    ASSERT_EQ(face[0].files.size(), 1u);
    EXPECT_EQ(face[0].files[0].field, "picture");
    EXPECT_EQ(face[0].files[0].fileName, "kitePic");
    // The two uploads reported their progress.
    EXPECT_FALSE(session->progress.empty());
    // The user's nick was kept, HTML escapes replaced.
    EXPECT_EQ(facade->userNick(), std::optional<std::string>("小风筝"));
}

// "ret" 100031 arrives converted (no permission, 4) on the converted
// operations only.
TEST_F(HeronOAuthOpenApiTest, ServerCodesAreConvertedWhereTheOperationSaysSo) {
    // The expected text pairs retCode with detailRetCode. A converted failure keeps 0 in front and
    // shows in the second number, so a caller that looks at retCode alone misses it; the
    // unconverted calls report 0/0 for the same server code.
    struct Case {
        const char* path;
        std::function<bool(HeronOAuth&)> start;
        const char* expected;
    } cases[] = {
        {"/user/get_vip_info", [](HeronOAuth& f) { return f.getVipInfo(); }, "getVipInfoResponse 0/4"},
        {"/user/get_vip_rich_info", [](HeronOAuth& f) { return f.getVipRichInfo(); },
         "getVipRichInfoResponse 0/4"},
        {"/friends/match_nick_tips_robin", [](HeronOAuth& f) { return f.matchNickTips({}); },
         "matchNickTipsResponse 0/4"},
        {"/photo/list_album", [](HeronOAuth& f) { return f.getListAlbum(); }, "getListAlbumResponse 0/0"},
        {"/share/add_share", [](HeronOAuth& f) { return f.addShareWithParams({}); }, "addShareResponse 0/0"},
    };
    std::size_t answered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.answerRet(c.path, 100031);
        ASSERT_TRUE(c.start(*facade));
        ASSERT_TRUE(waitForCalls(++answered));
        EXPECT_EQ(session->calls.back(), c.expected);
    }
    // The first response belongs to get_vip_info, a converted operation, so its error must carry a
    // message as well as the number. Reordering the cases would change what this looks at.
    EXPECT_TRUE(session->responses.front()->errorMsg().has_value());
}

// The share, the picture upload, the topic and the head picture reach the
// analytics collector as "requireApi" events with their paths; the album
// list does not.
TEST_F(HeronOAuthOpenApiTest, FourOperationsAreReportedAsRequireApi) {
    kiteweb::KiteStatsCollector collector;
    collector.attach(server);
    // Replaces the fixture's provider, under which the collector's host would count as
    // unreachable.
    net::NetworkReachability::setFlagProvider([](const net::NetworkReachability::Target&) {
        return std::optional<std::uint32_t>(net::ReachabilityFlag::kReachable);
    });
    ui::ViewController screen;
    ASSERT_TRUE(facade->addShareWithParams({}));
    ASSERT_TRUE(facade->uploadPicWithParams({}));
    ASSERT_TRUE(facade->addTopicWithParams({}));
    ASSERT_GT(facade->didFinishedSetUserLocalPic(screen, pointsImage(8, 8), "me.png"), 0);
    ASSERT_TRUE(facade->getListAlbum()); // not reported
    // Four reported operations plus the album list make five answers.
    ASSERT_TRUE(waitForCalls(5));
    std::set<std::string> reported;
    const bool arrived = support::spinMainUntil(
        [&] {
            // The three queues are drained in this order on each poll, so that an event handed
            // from one to the next is not left waiting behind a queue already passed.
            MHA::getInstance().waitForQueue();
            MHAStore::getInstance().waitForQueue();
            MHADispatcher::getInstance().waitForQueue();
            // Each poll reads the collector's batches from the start, so the set is rebuilt. Being
            // a set, it counts an event delivered twice once.
            reported.clear();
            for (const auto& batch : collector.batches()) {
                for (const std::string& event : batch.events) {
                    // With exceptions turned off, malformed text gives a discarded value that is
                    // not an object, so the next condition skips it and the poll goes on.
                    const auto json = nlohmann::json::parse(event, nullptr, false);
                    if (json.is_object() && json.value("ei", "") == "requireApi" && json.contains("ar"))
                        reported.insert(json["ar"].at(0).get<std::string>());
                }
            }
            return reported.size() >= 4;
        },
        10);
    // Expected and not asserted, so that after a timeout the comparison below still prints which
    // paths did arrive.
    EXPECT_TRUE(arrived);
    EXPECT_EQ(reported, (std::set<std::string>{"photo/upload_pic", "share/add_share", "talktalk/add_topic",
                                               "user/set_user_face"}));
}

// The largest picture has 3264 x 2448 = 7990272 pixels, and one more on either side is refused.
// The upright case shows that turning the picture doesn't matter. An area limit and a limit on the
// longer and shorter side would both pass these cases.
TEST_F(HeronOAuthOpenApiTest, HeadPictureSizeLimit) {
    struct Case {
        const char* name;
        double width, height;
        bool shown;
    } cases[] = {
        {"3264 x 2448", 3264, 2448, true},
        {"3265 x 2448", 3265, 2448, false},
        {"3264 x 2449", 3264, 2449, false},
        {"2448 x 3264 (upright)", 2448, 3264, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->calls.clear();
        // True even for a picture that is too large: the call was taken, and the refusal reaches
        // the delegate as an answer.
        EXPECT_TRUE(facade->setUserHeadpic(HeronParams{{"pic", pointsImage(c.width, c.height)}}));
        ui::test::settle();
        if (c.shown) {
            ASSERT_TRUE(facade->hrUiKit());
            EXPECT_TRUE(facade->hrUiKit()->headImageScreen());
            // Takes the screen down so that the next case doesn't find it still open.
            facade->hrUiKit()->doClose();
        } else {
            ASSERT_FALSE(session->calls.empty());
            EXPECT_EQ(session->calls.back(), "setUserHeadpicResponse 1/65536");
            EXPECT_EQ(session->responses.back()->errorMsg(),
                      std::optional<std::string>(HeronOAuth::kPictureTooLargeMessage));
        }
    }
    session->calls.clear();
    // A missing picture gets the same codes as one that is too large, and gets them before the
    // call returns: the next line compares without settling or waiting.
    EXPECT_TRUE(facade->setUserHeadpic(HeronParams{{"filename", core::Value("a.png")}}));
    EXPECT_EQ(session->calls, std::vector<std::string>{"setUserHeadpicResponse 1/65536"});
}

// Without a nick yet, the flow fetches it for the screen and not for the
// session delegate; choosing uploads the cut-out, the answer shows as the
// success toast, and the screen's window closes with the delegate told.
TEST_F(HeronOAuthOpenApiTest, HeadPictureChosenAndSet) {
    auto bitmap = imaging::Bitmap::filled(640, 480, 90, 120, 200, 255);
    auto picture = ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
    ASSERT_TRUE(facade->setUserHeadpic(HeronParams{{"pic", picture}, {"filename", core::Value("me.png")}}));
    ASSERT_TRUE(server.waitForRequests("/user/get_user_info", 1, 10));
    // The nick fetch has no delegate entry to wait for, so its end is seen by the request leaving
    // the facade's list.
    ASSERT_TRUE(support::spinMainUntil([&] { return facade->apiRequests().empty(); }, 10));
    ui::test::settle();
    EXPECT_TRUE(session->calls.empty()); // the nick went to the screen only
    auto screen = std::dynamic_pointer_cast<SetHeadImageViewController>(facade->hrUiKit()->headImageScreen());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->nick(), std::optional<std::string>("小风筝"));
    EXPECT_TRUE(facade->userGetUserInfo());

    ASSERT_TRUE(ui::test::tapText(SetHeadImageViewController::kSelectTitle));
    ui::test::advance(0.02);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(session->calls.back(), "setUserHeadpicResponse 0/0");
    const auto face = server.requests("/user/set_user_face");
    ASSERT_EQ(face.size(), 1u);
    ASSERT_EQ(face[0].files.size(), 1u);
    // The name given with the picture travels through the screen to the file part; the default
    // name is for an empty one.
    EXPECT_EQ(face[0].files[0].fileName, "me.png");
    ui::test::settle();
    EXPECT_TRUE(ui::test::visibleTexts().size() > 0);
    const auto texts = ui::test::visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "设置成功"), texts.end());
    // 1.1 + 0.1 = 1.2 s, so 1.3 s passes both timers with a little to spare.
    ui::test::advance(1.3); // the toast's 1.1 s, then the facade's 0.1 s
    EXPECT_EQ(session->closes, 1);
    // The UI host itself remains after closing and just lets go of its screen, so it can still be
    // asked here.
    EXPECT_EQ(facade->hrUiKit()->headImageScreen(), nullptr);
}

// The form with an out-reference hands the screen to the caller instead of
// showing the layer's window; the nick still reaches it.
TEST_F(HeronOAuthOpenApiTest, HeadPictureScreenHandedToTheCaller) {
    std::shared_ptr<ui::ViewController> handed;
    ASSERT_TRUE(facade->setUserHeadpic(HeronParams{{"pic", pointsImage(640, 480)}}, &handed));
    auto screen = std::dynamic_pointer_cast<SetHeadImageViewController>(handed);
    ASSERT_TRUE(screen);
    auto host = std::dynamic_pointer_cast<HRUiKitHost>(facade->hrUiKit());
    ASSERT_TRUE(host);
    // A null window shows that the layer has put nothing on display itself; presenting the handed
    // screen is up to the caller.
    EXPECT_EQ(host->kit()->window(), nullptr);
    ASSERT_TRUE(support::spinMainUntil([&] { return facade->apiRequests().empty(); }, 10));
    ui::test::settle();
    EXPECT_EQ(screen->nick(), std::optional<std::string>("小风筝"));
    EXPECT_TRUE(session->calls.empty());
}

// 102400 bytes is 100 x 1024 and still counts as fitting. The two pictures are one byte apart, so
// the test pins down the exact edge and fails if the comparison becomes strict.
TEST_F(HeronOAuthOpenApiTest, PngUpTo102400BytesElseJpegAtHalfQuality) {
    ui::ImagePtr fits = pictureWithPngSize(102400);
    ui::ImagePtr over = pictureWithPngSize(102401);
    ASSERT_TRUE(fits);
    ASSERT_TRUE(over);
    ui::ViewController screen;
    // The names "a" and "b" identify the uploads later, because both are under way together and
    // may arrive in either order.
    ASSERT_GT(facade->didFinishedSetUserLocalPic(screen, fits, "a"), 0);
    ASSERT_GT(facade->didFinishedSetUserLocalPic(screen, over, "b"), 0);
    ASSERT_TRUE(waitForCalls(2));
    // No match gives empty bytes, so a lost upload fails the comparisons below instead of ending
    // the test early.
    auto sent = [&](const std::string& name) {
        for (const auto& request : server.requests("/user/set_user_face"))
            if (!request.files.empty() && request.files[0].fileName == name)
                return core::Bytes(request.files[0].data.begin(), request.files[0].data.end());
        return core::Bytes();
    };
    EXPECT_EQ(sent("a"), *ui::ImageRepresentation::PNGRepresentation(fits));
    EXPECT_EQ(sent("b"), *ui::ImageRepresentation::JPEGRepresentation(over, 0.5));
    // A null picture starts nothing and returns -1, against the positive value checked for the two
    // uploads above.
    EXPECT_EQ(facade->didFinishedSetUserLocalPic(screen, nullptr, "c"), -1);
}

// Spaces, tabs and line breaks count as no title. The alert has to be dismissed at the end of each
// round, since the next round expects to find exactly one.
TEST_F(HeronOAuthOpenApiTest, AStoryNeedsATitle) {
    for (const char* title : {"", "  \n\t "}) {
        EXPECT_FALSE(facade->sendStory(core::Value::dictionary({{"title", core::Value(title)}}), {}));
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].title, "分享失败");
        EXPECT_EQ(ui::test::alerts()[0].message, "标题不能为空");
        EXPECT_EQ(ui::test::alerts()[0].buttons, std::vector<std::string>{"我知道啦"});
        ASSERT_TRUE(ui::test::pressAlertButton("我知道啦"));
    }
    // A story without the title key at all is refused too, the same as one with an empty title.
    EXPECT_FALSE(facade->sendStory(core::Value::dictionary(), {}));
    EXPECT_EQ(facade->hrUiKit(), nullptr);
    EXPECT_TRUE(server.requests(kiteweb::KiteStoryPage::kPath).empty());
}

// Below Kitezone level 2 the story page opens in the layer's window titled
// "分享"; its redirect to the app's scheme closes it with the answer.
TEST_F(HeronOAuthOpenApiTest, TheStoryPagesAnswers) {
    kiteweb::KiteStoryPage page(server);
    struct Case {
        const char* result;
        const char* expected;
    } cases[] = {
        {"success", "sendStoryResponse 0/0"},
        {"cancel", "sendStoryResponse 1/2"},
        {"fail", "sendStoryResponse 0/12"},
        {"success_then_fail", "sendStoryResponse 0/12"},
    };
    std::size_t answered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        page.setResult(c.result);
        // Leaves just this round's page request for the count below. Reports of earlier rounds are
        // dropped as well, so the check after the loop reads one that arrived since the last
        // clearing.
        server.clearRequests();
        // The title and summary have outer spaces and a line break, and the page must get them
        // trimmed: "曦湾度假" and "海边".
        core::Value story = core::Value::dictionary(
            {{"title", core::Value("  曦湾度假\n")}, {"summary", core::Value(" 海边 ")}});
        // The number 42 isn't a string and must be left out without spoiling the list: three
        // entries become "F00D0001,F00D0002".
        const core::Value friends =
            core::Value::array({core::Value("F00D0001"), core::Value(42), core::Value("F00D0002")});
        ASSERT_TRUE(facade->sendStory(story, friends));
        ASSERT_TRUE(facade->hrUiKit());
        ASSERT_TRUE(facade->hrUiKit()->webViewKit());
        EXPECT_EQ(facade->hrUiKit()->webViewKit()->webTitle(), "分享");
        ASSERT_TRUE(waitForCalls(++answered));
        EXPECT_EQ(session->calls.back(), c.expected);
        EXPECT_EQ(session->responses.back()->jsonResponse().get("act").stringValue(), "sendStory");
        const auto logged = server.requests(kiteweb::KiteStoryPage::kPath);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].param("title"), "曦湾度假");
        EXPECT_EQ(logged[0].param("summary"), "海边");
        EXPECT_EQ(logged[0].param("source"), "4");
        EXPECT_EQ(logged[0].param("receiver"), "F00D0001,F00D0002");
        EXPECT_EQ(logged[0].param("keytype"), "21");
        EXPECT_EQ(logged[0].param("platform"), "ioskz");
        EXPECT_EQ(logged[0].param("openid"), kOpenId);
        // Lets the page's window finish closing before the next round opens its own.
        ui::test::settle();
    }
    // With friends the story is reported as action 10784 with the time.
    ASSERT_TRUE(server.waitForRequests("/report/report", 1, 10));
    // "elt" is the manual clock's starting value, so moving the clock before the report is made
    // would break this match.
    EXPECT_EQ(server.requests("/report/report")[0].rawQuery,
              "strValue=100392817&nValue=10784&qver=ios.SDK.1.8&tag=0&elt=1765584000");
}

// Same call as for the story page, but with Kitezone installed the story is handed over as a
// record. The fields differ between the two routes: the page gets keytype "21" and a joined
// receiver list, while the record has type "21", keytype "0x80" and the receivers as an array.
TEST_F(HeronOAuthOpenApiTest, AtKitezoneLevel2TheStoryGoesToKitezone) {
    auto kitezone = std::make_shared<kitezone::KitezoneApp>();
    kitezone->install();
    ASSERT_TRUE(facade->sendStory(core::Value::dictionary({{"title", core::Value("曦湾度假")}}),
                                  core::Value::array({core::Value("F00D0001")})));
    ui::test::settle();
    ASSERT_EQ(kitezone->handOvers().size(), 1u);
    const core::Value& record = kitezone->handOvers()[0].record;
    EXPECT_EQ(record.get("title").stringValue(), "曦湾度假");
    EXPECT_EQ(record.get("keytype").stringValue(), "0x80");
    EXPECT_EQ(record.get("hopenid").stringValue(), kOpenId);
    EXPECT_EQ(record.get("type").stringValue(), "21");
    ASSERT_TRUE(record.get("receiver").isArray());
    // The story goes under the access token; Kitezone's log masks it.
    EXPECT_EQ(record.get("keystr").stringValue(), kToken);
    std::string logged;
    for (const std::string& line : kitezone->log())
        logged += line + "\n";
    // Finding the story line and its mask first gives the next check its meaning: an empty log
    // would not contain the token either.
    EXPECT_NE(logged.find("story from "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" keystr=*** "), std::string::npos) << logged;
    EXPECT_EQ(logged.find(kToken), std::string::npos) << logged;
    EXPECT_EQ(facade->hrUiKit(), nullptr); // no page
    // The test takes no step to confirm the story; Kitezone's answer has to come back to the
    // delegate by itself.
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(session->calls.back(), "sendStoryResponse 0/0");
}

TEST_F(HeronOAuthOpenApiTest, CgiRequestsAndCancel) {
    // A delegate for single requests, separate from the session recorder, so the count at the end
    // covers just the calls made with it.
    class Callback final : public HRAPIRequestDelegate {
    public:
        std::vector<std::shared_ptr<APIResponse>> responses;
        void cgiRequestDidResponse(HRAPIRequest&, const std::shared_ptr<APIResponse>& r) override {
            responses.push_back(r);
        }
    };
    auto callback = std::make_shared<Callback>();
    // The lower-case "get" is accepted, whereas "PUT" further down is refused, so the method's
    // case doesn't matter but its kind does.
    auto request = facade->cgiRequestWithURL(KiteHosts::openAPIBase() + "user/get_vip_info", "get",
                                             HeronParams{{"extra", core::Value("1")}}, callback);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->heronOAuth().lock(), std::static_pointer_cast<HRAPIRequestFacade>(facade));
    ASSERT_TRUE(support::spinMainUntil([&] { return !callback->responses.empty(); }, 10));
    // Once answered, the request has given up its key and left the facade's list, yet it can't be
    // sent a second time.
    EXPECT_EQ(request->requestKey(), std::nullopt);
    EXPECT_TRUE(facade->apiRequests().empty());
    EXPECT_EQ(server.requests("/user/get_vip_info").at(0).param("extra"), "1");
    EXPECT_FALSE(facade->sendAPIRequest(request, callback)); // sent once only

    EXPECT_FALSE(facade->sendAPIRequest(HRAPIRequest::initWithURL("", "GET"), callback));
    EXPECT_FALSE(facade->sendAPIRequest(
        HRAPIRequest::initWithURL(KiteHosts::openAPIBase() + "user/get_vip_info", "PUT"), callback));

    // cancel: finds the call by its user data; an unknown one cancels nothing.
    server.holdReplies("/photo/list_album");
    auto held = HRAPIRequest::initWithURL(KiteHosts::openAPIBase() + "photo/list_album", "GET");
    // The user data is the handle by which cancel finds the call; the caller needs no reference to
    // the request.
    held->setParamUserData(core::Value("mine"));
    ASSERT_TRUE(facade->sendAPIRequest(held, callback));
    // Cancelling has to hit a call already under way, so the test waits until the held request has
    // reached the server.
    ASSERT_TRUE(server.waitForRequests("/photo/list_album", 1, 10));
    EXPECT_FALSE(facade->cancel(core::Value("other")));
    // A null value must not match either, or it could cancel a call that nobody named.
    EXPECT_FALSE(facade->cancel(core::Value()));
    EXPECT_EQ(facade->apiRequests().size(), 1u);
    EXPECT_TRUE(facade->cancel(core::Value("mine")));
    EXPECT_TRUE(facade->apiRequests().empty());
    server.releaseReplies("/photo/list_album");
    // The held reply is released after the cancel and gets time to arrive. The count stays at 1,
    // the earlier get_vip_info answer, so the late reply was dropped.
    support::spinMainFor(0.2);
    EXPECT_EQ(callback->responses.size(), 1u);
}

// The picture screen cancelled while its upload is held: the call is
// dropped with the screen; nothing more is sent or called back.
TEST_F(HeronOAuthOpenApiTest, ACancelledPictureScreenDropsItsUpload) {
    facade->getUserInfo();
    ASSERT_TRUE(waitForCalls(1)); // the nick is known: no fetch for the screen
    // Removes the user info request from the log, which lets the final count of 1 show that
    // opening the screen fetched no nick.
    server.clearRequests();
    server.holdReplies("/user/set_user_face");
    auto bitmap = imaging::Bitmap::filled(640, 480, 90, 120, 200, 255);
    auto picture = ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
    ASSERT_TRUE(facade->setUserHeadpic(HeronParams{{"pic", picture}}));
    ui::test::settle();
    ASSERT_TRUE(ui::test::tapText(SetHeadImageViewController::kSelectTitle));
    ui::test::advance(0.02);
    ASSERT_TRUE(server.waitForRequests("/user/set_user_face", 1, 10));
    ASSERT_EQ(facade->apiRequests().size(), 1u);
    ASSERT_TRUE(ui::test::tapText("取消"));
    // Checked straight after the tap, with no spinning: the call must be dropped by the cancel
    // itself and not by a later timer.
    EXPECT_TRUE(facade->apiRequests().empty());
    // Longer than the 0.1 s the facade takes to close the screen.
    ui::test::advance(0.2);
    EXPECT_EQ(session->closes, 1);
    server.releaseReplies("/user/set_user_face");
    support::spinMainFor(0.3);
    // Spinning gives the released reply time to arrive, and this step lets the screen's timers run
    // out. An answer that slipped through would then have added a second call or shown up as
    // another request.
    ui::test::advance(2);
    EXPECT_EQ(session->calls.size(), 1u);
    EXPECT_EQ(server.requests("/user/set_user_face").size(), 1u);
    EXPECT_EQ(openApiRequests().size(), 1u);
}

} // namespace
} // namespace lirvo::testing
