#include "KiteTestSupport.h"

#include "connect/HeronParams.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiTaskDownloadURLObjectPreviewData.h"
#include "connect/KiteApiTaskUploadURLObjectPreviewData.h"
#include "connect/KiteShareHosts.h"
#include "kiteweb/KiteShareEndpoints.h"

namespace lirvo::testing {
namespace {

using KiteShareWebTest = KiteStandInTest;

// The vendor's stand-in serves the share's pictures and takes the upload.
TEST_F(KiteShareWebTest, PreviewPicturesAndTheUploadAddress) {
    kiteweb::KiteShareEndpoints::install(server, "auth.kite.example");
    core::Settings::setOverride(KiteShareHosts::kConnectCGIHostSetting, core::Value(server.plainAddress()));
    auto news = KiteApiNewsObject::objectWithPreviewURL("http://h.example/1", "T", "D",
                                                        server.plainAddress() +
                                                            kiteweb::KiteShareEndpoints::previewPath("a"));
    auto download =
        std::make_shared<KiteApiTaskDownloadURLObjectPreviewData>(KiteApiMessage::messageWithObject(news));
    download->postOnMainThread();
    download.reset();
    ASSERT_TRUE(support::spinMainUntil([&] { return news->previewImageData.has_value(); }, 10));
    support::spinMainFor(0.05);

    auto upload =
        std::make_shared<KiteApiTaskUploadURLObjectPreviewData>(KiteApiMessage::messageWithObject(news));
    upload->postOnMainThread();
    upload.reset();
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return news->previewImageURL == kiteweb::KiteShareEndpoints::kUploadedAddress; }, 10));
    EXPECT_EQ(server.requestCount(kiteweb::KiteShareEndpoints::kUploadPath), 1u);
    core::Settings::clearOverride(KiteShareHosts::kConnectCGIHostSetting);
    support::spinMainFor(0.05);
}

// Bytes that are no picture leave the payload without preview data.
TEST_F(KiteShareWebTest, PreviewBytesThatAreNoPicture) {
    kiteweb::KiteShareEndpoints::install(server, "auth.kite.example");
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
            return server.requestCount(kiteweb::KiteShareEndpoints::previewPath("b")) == 1 &&
                   !KiteApiTask::slotTaken();
        },
        10));
    EXPECT_FALSE(news->previewImageData);
}

} // namespace
} // namespace lirvo::testing
