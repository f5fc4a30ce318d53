/*
 * Checks how a share's preview picture is made small and uploaded. KiteApiScaledPicture fits a
 * bitmap into a box, BitmapDrawing does the turning and cropping, and
 * KiteApiTaskUploadURLObjectPreviewData sends the result as a JPEG and puts the returned address
 * into the news object. The upload runs against a local HTTP server, so the host setting has to be
 * overridden before the task is posted. JPEG sizes are read from the encoded bytes by Python, not
 * taken from the bitmap.
 */
#include "KiteShareTestSupport.h"

#include "connect/KiteApiImageScaling.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiTaskUploadURLObjectPreviewData.h"
#include "connect/KiteHosts.h"
#include "core/Settings.h"
#include "imaging/BitmapDrawing.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PngEncoder.h"
#include "support/MainLoop.h"
#include "support/TestHttpServer.h"

namespace lirvo::testing {
namespace {

using KiteSharePreviewTest = KiteShareTest;

// The width and height in a JPEG's frame header, read by python.
constexpr const char* kJpegSize =
    "import struct,sys\n"
    "b = open(sys.argv[1],'rb').read(); i = 2\n"
    "while True:\n"
    "    m, n = b[i+1], struct.unpack('>H', b[i+2:i+4])[0]\n"
    "    if m in (0xC0, 0xC1, 0xC2):\n"
    "        h, w = struct.unpack('>HH', b[i+5:i+9]); print('%dx%d' % (w, h)); break\n"
    "    i += 2 + n\n";

TEST_F(KiteSharePreviewTest, ScalingFitsTheShorterSideAndCropsTheLonger) {
    struct Case {
        int width, height;
        const char* expected;
    };
    // The shorter side is brought down to 140 and the longer one is cut to 140, and nothing is
    // enlarged. 300x200 is scaled by 0.7 to 210x140 and cropped to 140x140; 200x600 becomes
    // 140x420 and then 140x140. 100x300 is already narrow enough, so it keeps its width and only
    // loses height, giving 100x140.
    for (const Case& c : {Case{300, 200, "140x140"}, Case{100, 100, "100x100"}, Case{100, 300, "100x140"},
                          Case{200, 600, "140x140"}}) {
        auto picture = imaging::Bitmap::filled(c.width, c.height, 10, 200, 10, 255);
        auto scaled = KiteApiScaledPicture(picture, imaging::Orientation::Up, 140, 140);
        ASSERT_TRUE(scaled) << c.width << "x" << c.height;
        EXPECT_EQ(python(kJpegSize, *imaging::JpegEncoder::encode(*scaled, 0.8)), c.expected)
            << c.width << "x" << c.height;
    }
    // No picture, or a negative target width, gives no result.
    EXPECT_FALSE(KiteApiScaledPicture(std::nullopt, imaging::Orientation::Up, 140, 140));
    EXPECT_FALSE(KiteApiScaledPicture(imaging::Bitmap::filled(10, 10, 0, 0, 0, 255), imaging::Orientation::Up,
                                      -1, 140));
}

TEST_F(KiteSharePreviewTest, DrawingTurnsByTheOrientation) {
    // Left half red, right half blue: turned by π the right side shows red.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // Columns 0 and 1 get red 255 and blue 0, columns 2 and 3 the reverse, with four bytes
            // per pixel.
            std::uint8_t red = x < 2 ? 255 : 0;
            pixels.insert(pixels.end(), {red, 0, static_cast<std::uint8_t>(255 - red), 255});
        }
    auto source = *imaging::Bitmap::withPixels(4, 2, pixels);
    auto up = imaging::BitmapDrawing::drawRotated(source, 4, 2, 4, 2, imaging::Orientation::Up);
    auto down = imaging::BitmapDrawing::drawRotated(source, 4, 2, 4, 2, imaging::Orientation::DownMirrored);
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->pixels()[0], 255);
    EXPECT_EQ(down->pixels()[0], 0);
    // Offset 3 * 4 is the red byte of the last pixel in the first row. Both rows are alike, so
    // these checks see the swap of left and right only.
    EXPECT_EQ(down->pixels()[3 * 4], 255);
    auto crop = imaging::BitmapDrawing::cropped(source, 2, 0, 2, 2);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixels()[0], 0);
    // Starting at column 3 with width 2 would need column 4 of a picture with columns 0 to 3. Such
    // a rectangle is refused, not trimmed.
    EXPECT_FALSE(imaging::BitmapDrawing::cropped(source, 3, 0, 2, 2));
}

TEST_F(KiteSharePreviewTest, UploadSendsAJpegOfTheFittedPictureAndTakesItsAddress) {
    support::TestHttpServer server;
    server.route(KiteApiTaskUploadURLObjectPreviewData::kPath, [](const support::TestHttpRequest&) {
        return support::TestHttpReply::text("{\"result\":{\"url\":\"http://img.kite.example/p/1.jpg\"}}",
                                            "application/json");
    });
    core::Settings::setOverride(KiteHosts::kConnectCGIHostSetting, core::Value(server.origin()));
    auto png = imaging::PngEncoder::encode(*imaging::Bitmap::filled(300, 200, 1, 2, 3, 255));
    auto news = KiteApiNewsObject::objectWithURL("http://h.example/1", "T", "D", *png);
    auto message = KiteApiMessage::messageWithObject(news);
    auto task = std::make_shared<KiteApiTaskUploadURLObjectPreviewData>(message);
    task->postOnMainThread();
    // The test gives up its reference straight after posting, yet the address still arrives, so a
    // running task must not depend on its caller to stay alive.
    task.reset();
    EXPECT_TRUE(support::spinMainUntil([&] { return news->previewImageURL.has_value(); }, 10));
    EXPECT_EQ(news->previewImageURL, "http://img.kite.example/p/1.jpg");
    ASSERT_TRUE(server.lastRequest());
    const std::string body = server.lastRequest()->body;
    EXPECT_NE(body.find("name=\"share_image\""), std::string::npos);
    // These three bytes open a JPEG. Whatever follows the picture in the form body is passed along
    // too, which does no harm because the Python program stops at the frame header.
    std::size_t jpeg = body.find("\xFF\xD8\xFF");
    ASSERT_NE(jpeg, std::string::npos);
    EXPECT_EQ(python(kJpegSize, core::bytesFromString(body.substr(jpeg))), "140x140");
    // The fixture's TearDown does not remove this override, and the server it points to ends with
    // the test.
    core::Settings::clearOverride(KiteHosts::kConnectCGIHostSetting);
    support::spinMainFor(0.05);
}

TEST_F(KiteSharePreviewTest, UploadDropsBytesThatAreNoPicture) {
    auto news =
        KiteApiNewsObject::objectWithURL("http://h.example/1", "T", "D", core::bytesFromString("no picture"));
    auto task =
        std::make_shared<KiteApiTaskUploadURLObjectPreviewData>(KiteApiMessage::messageWithObject(news));
    task->postOnMainThread();
    task.reset();
    ui::test::settle();
    // Undecodable preview bytes are removed from the news object itself, and the task gives its
    // slot back instead of blocking the next one.
    EXPECT_FALSE(news->previewImageData);
    EXPECT_FALSE(KiteApiTask::slotTaken());
}

} // namespace
} // namespace lirvo::testing
