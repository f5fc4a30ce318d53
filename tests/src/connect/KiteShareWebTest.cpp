#include "KiteTestSupport.h"

#include "connect/HeronParams.h"
#include "connect/KiteApi.h"
#include "connect/KiteApiDatastore.h"
#include "connect/KiteApiInterface.h"
#include "connect/KiteApiInterfaceDelegate.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiTaskDownloadURLObjectPreviewData.h"
#include "connect/KiteApiTaskUploadURLObjectPreviewData.h"
#include "connect/KiteBaseResp.h"
#include "connect/KiteHosts.h"
#include "core/Url.h"
#include "device/Browser.h"
#include "device/InstalledApps.h"
#include "kiteweb/KiteShareEndpoints.h"
#include "phone/InterAppWorld.h"

#include <httplib.h>

namespace lirvo::testing {
namespace {

using KiteShareWebTest = KiteStandInTest;

// The vendor's stand-in serves the share's pictures and takes the upload.
TEST_F(KiteShareWebTest, PreviewPicturesAndTheUploadAddress) {
    kiteweb::KiteShareEndpoints::install(server, "auth.kite.example");
    // The picture's address already names the server, while the upload finds its host through this
    // setting.
    core::Settings::setOverride(KiteHosts::kConnectCGIHostSetting, core::Value(server.plainAddress()));
    auto news = KiteApiNewsObject::objectWithPreviewURL("http://h.example/1", "T", "D",
                                                        server.plainAddress() +
                                                            kiteweb::KiteShareEndpoints::previewPath("a"));
    auto download =
        std::make_shared<KiteApiTaskDownloadURLObjectPreviewData>(KiteApiMessage::messageWithObject(news));
    download->postOnMainThread();
    // The test gives up its reference while the work is still pending, so the posted task has to
    // stay alive without the caller's help.
    download.reset();
    ASSERT_TRUE(support::spinMainUntil([&] { return news->previewImageData.has_value(); }, 10));
    // The wait above ends as soon as the picture is set; this short run gives work still queued on
    // the main thread a chance to finish before the next task is posted.
    support::spinMainFor(0.05);

    auto upload =
        std::make_shared<KiteApiTaskUploadURLObjectPreviewData>(KiteApiMessage::messageWithObject(news));
    upload->postOnMainThread();
    upload.reset();
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return news->previewImageURL == kiteweb::KiteShareEndpoints::kUploadedAddress; }, 10));
    EXPECT_EQ(server.requestCount(kiteweb::KiteShareEndpoints::kUploadPath), 1u);
    // A failed ASSERT above returns before this line; the fixture's TearDown clears the overrides
    // in that case.
    core::Settings::clearOverride(KiteHosts::kConnectCGIHostSetting);
    support::spinMainFor(0.05);
}

// Bytes that are no picture leave the payload without preview data.
TEST_F(KiteShareWebTest, PreviewBytesThatAreNoPicture) {
    kiteweb::KiteShareEndpoints::install(server, "auth.kite.example");
    // Status and content type both claim a good picture, so the bytes alone can give it away.
    server.replaceReply(kiteweb::KiteShareEndpoints::previewPath("b"), "not a picture", 200, -1, "image/png");
    auto news = KiteApiNewsObject::objectWithPreviewURL("http://h.example/1", "T", "D",
                                                        server.plainAddress() +
                                                            kiteweb::KiteShareEndpoints::previewPath("b"));
    auto download =
        std::make_shared<KiteApiTaskDownloadURLObjectPreviewData>(KiteApiMessage::messageWithObject(news));
    download->postOnMainThread();
    download.reset();
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            // There is no picture to wait for. The request count can reach 1 before the reply has
            // been handled, so the wait also needs the task slot to be free again.
            return server.requestCount(kiteweb::KiteShareEndpoints::previewPath("b")) == 1 &&
                   !KiteApiTask::slotTaken();
        },
        10));
    EXPECT_FALSE(news->previewImageData);
}

// The browser fetches the http page it is given and follows a redirect to
// another scheme by opening it.
device::Browser::PageScript fetchingBrowser() {
    return [](const std::string& url) -> std::optional<std::string> {
        auto parsed = core::Url::parse(url);
        if (!parsed || parsed->scheme() != "http")
            return std::nullopt;
        httplib::Client client(parsed->host(), parsed->port().value_or(80));
        auto reply = client.Get(parsed->requestTarget());
        // httplib does not follow redirects by default, so the 3xx reply arrives here with its
        // Location still to be read.
        if (!reply || reply->status < 300 || reply->status >= 400 || !reply->has_header("Location"))
            return std::nullopt;
        std::string location = reply->get_header_value("Location");
        if (location.rfind("http:", 0) == 0 || location.rfind("https:", 0) == 0)
            return std::nullopt;
        return location;
    };
}

class Answers final : public KiteApiInterfaceDelegate {
public:
    std::vector<std::shared_ptr<KiteBaseResp>> responses;
    // Requests are ignored; the test looks at responses alone.
    void onReq(const std::shared_ptr<KiteBaseReq>&) override {}
    void onResp(const std::shared_ptr<KiteBaseResp>& resp) override { responses.push_back(resp); }
};

TEST_F(KiteShareWebTest, WebSharePageReturnsToTheApplication) {
    phone::InterAppWorld::Options options;
    options.appSwitching = false;
    ASSERT_TRUE(phone::InterAppWorld::setUp(options));
    kiteweb::KiteShareEndpoints::install(server, "auth.kite.example",
                                         kiteweb::KiteShareEndpoints::Outcome::Cancel);
    core::Settings::setOverride(KiteHosts::kOpenMobileHostSetting, core::Value(server.plainAddress()));
    device::Browser::shared()->setPageScript(fetchingBrowser());
    KiteApi::registerKiteConnectAppId(kKiteAppId);
    auto news =
        KiteApiNewsObject::objectWithURL("http://h.example/hotel/7", "上海外滩酒店", "近外滩", std::nullopt);
    // The 0 is the result of sending. The user's cancel comes later, through the URL that the
    // browser opens.
    EXPECT_EQ(KiteApi::sendMessage(KiteApiMessage::messageWithObject(news)), 0);
    ui::test::settle();
    auto checks = server.requests(kiteweb::KiteShareEndpoints::kCheckPath);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].param("title"), "上海外滩酒店");
    EXPECT_EQ(checks[0].param("targeturl"), "http://h.example/hotel/7");
    EXPECT_EQ(checks[0].param("appId"), kKiteAppId);
    std::optional<std::string> back;
    // Other openers are skipped, and the last URL opened by the browser wins.
    for (const auto& opened : device::InstalledApps::openedURLs())
        if (opened.opener == device::Browser::kBundleIdentifier)
            back = opened.url;
    ASSERT_TRUE(back);
    // The scheme is "heron" followed by the app id, here heron100392817, and the outcome travels
    // behind the '#', in the fragment.
    EXPECT_EQ(*back, std::string("heron") + kKiteAppId +
                         "://auth.kite.example/share?#action=shareToKite&result=cancel");
    Answers answers;
    EXPECT_TRUE(KiteApiInterface::handleOpenURL(*back, &answers));
    ASSERT_EQ(answers.responses.size(), 1u);
    // "result=cancel" in the URL becomes the code "-4" in the response.
    EXPECT_EQ(answers.responses[0]->result, "-4");
    core::Settings::clearOverride(KiteHosts::kOpenMobileHostSetting);
    // The fixture's TearDown resets neither the datastore nor the app world, so the test does it
    // to keep them out of the next one.
    KiteApiDatastore::instance().resetForTesting();
    phone::InterAppWorld::tearDown();
}

} // namespace
} // namespace lirvo::testing
