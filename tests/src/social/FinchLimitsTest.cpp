/*
 * Pins down which requests FNApi::sendReq accepts, with sizes at a limit and one past it. The
 * builders produce a valid request and let a case change one thing, so a refusal can be traced to
 * that change. The main test runs its table on fresh boards and a fresh application, and checks
 * that an accepted request leaves a command and opens one URL while a refused one leaves neither.
 * A second test shows that a refusal does not use up the held account.
 */
#include "FinchTestSupport.h"

#include "imaging/Bitmap.h"
#include "imaging/PngEncoder.h"
#include "social/FNAppExtendObject.h"
#include "social/FNImageObject.h"
#include "social/FNMusicObject.h"
#include "social/FNWebpageObject.h"
#include "social/SendMessageToFNReq.h"
#include "ui/Image.h"

#include <functional>

using core::Bytes;
using core::Value;
using namespace lirvo;
using namespace lirvo::testing;

namespace {

// A picture padded with trailing bytes to the size asked for: it still decodes.
Bytes pictureOfSize(std::size_t size) {
    // The size asked for must be at least that of the encoded 8 by 8 picture, because resize would
    // otherwise cut the PNG short instead of padding it.
    std::optional<imaging::Bitmap> bitmap = imaging::Bitmap::filled(8, 8, 200, 40, 40, 255);
    Bytes png = *imaging::PngEncoder::encode(*bitmap);
    png.resize(size, 0);
    return png;
}

std::shared_ptr<FNObject> page(const std::string& url = "http://m.lirvo.example/hotel/1") {
    auto object = FNWebpageObject::object();
    object->webpageUrl = url;
    return object;
}

// The optional keeps "no text" apart from "empty text"; the table has a case for both, and both
// are refused.
std::shared_ptr<SendMessageToFNReq> text(std::optional<std::string> body) {
    auto request = std::make_shared<SendMessageToFNReq>();
    request->bText = true;
    request->text = std::move(body);
    return request;
}

// The page is set before fill runs, so a case about a title or thumbnail has a valid media object,
// and a case about the object can replace it.
std::shared_ptr<SendMessageToFNReq> media(const std::function<void(FNMediaMessage&)>& fill) {
    auto message = FNMediaMessage::message();
    message->mediaObject = page();
    fill(*message);
    auto request = std::make_shared<SendMessageToFNReq>();
    request->message = message;
    return request;
}

// A string as a media object: the root kind, but none of the seven.
class StringObject final : public FNObject {
public:
    std::string value{"http://m.lirvo.example/"};
};

using FinchLimitsTest = FinchTest;

} // namespace

TEST_F(FinchLimitsTest, ARefusedSendWritesNothingAndOpensNothing) {
    const std::string chars10240(10240, 'a');
    struct Case {
        const char* what;
        std::shared_ptr<SendMessageToFNReq> request;
        bool sent;
    };
    // Length is counted in UTF-16 units. 10239 letters plus an emoji outside the basic plane make
    // 10239 + 2 = 10241 units, one too many, although they are only 10240 code points.
    const std::vector<Case> cases = {
        {"text of 10240", text(chars10240), true},
        {"text of 10240 in Chinese", text([] {
             // This character takes three bytes in UTF-8, so the text is 30720 bytes long and
             // still passes: a check on std::string::size() would refuse it.
             std::string s;
             for (int i = 0; i < 10240; ++i)
                 s += "酒";
             return s;
         }()),
         true},
        {"text of 10241", text(chars10240 + "a"), false},
        {"text of 10240 UTF-16 units plus one astral", text(std::string(10239, 'a') + "😀"), false},
        {"empty text", text(std::string()), false},
        {"no text", text(std::nullopt), false},
        {"title of 512", media([](FNMediaMessage& m) { m.title = std::string(512, 't'); }), true},
        {"title of 513", media([](FNMediaMessage& m) { m.title = std::string(513, 't'); }), false},
        {"thumbnail of 32768", media([](FNMediaMessage& m) { m.thumbData = pictureOfSize(32768); }), true},
        {"thumbnail of 32769", media([](FNMediaMessage& m) { m.thumbData = pictureOfSize(32769); }), false},
        {"thumbnail that is no picture",
         media([](FNMediaMessage& m) { m.thumbData = core::bytesFromString("not a picture"); }), false},
        {"page without URL", media([](FNMediaMessage& m) { m.mediaObject = FNWebpageObject::object(); }),
         false},
        {"music with a low-band URL only", media([](FNMediaMessage& m) {
             // The low-band address alone does not make music sendable.
             auto music = FNMusicObject::object();
             music->musicLowBandUrl = "http://x.example/low";
             m.mediaObject = music;
         }),
         false},
        {"app-extend with only extInfo", media([](FNMediaMessage& m) {
             // In contrast to the page and music cases, extInfo is enough here without a URL or
             // file data.
             auto ext = FNAppExtendObject::object();
             ext->extInfo = "hotel=1024";
             m.mediaObject = ext;
         }),
         true},
        {"image data of 10 MiB", media([](FNMediaMessage& m) {
             // 10 * 1024 * 1024 = 10485760 is the largest size accepted. The bytes are all 7 and
             // form no picture, so image data, unlike a thumbnail, is not required to decode.
             auto image = FNImageObject::object();
             image->imageData = Bytes(10485760, 7);
             m.mediaObject = image;
         }),
         true},
        {"image data of 10 MiB and one byte", media([](FNMediaMessage& m) {
             auto image = FNImageObject::object();
             image->imageData = Bytes(10485761, 7);
             m.mediaObject = image;
         }),
         false},
        {"a string as media object",
         media([](FNMediaMessage& m) { m.mediaObject = std::make_shared<StringObject>(); }), false},
        {"no media object", media([](FNMediaMessage& m) { m.mediaObject = nullptr; }), false},
        {"URL of 10241", media([](FNMediaMessage& m) { m.mediaObject = page(std::string(10241, 'u')); }),
         false},
        {"description of 1025", media([](FNMediaMessage& m) { m.description = std::string(1025, 'd'); }),
         false},
        {"tag of 64", media([](FNMediaMessage& m) { m.mediaTagName = std::string(64, 'g'); }), true},
        {"tag of 65", media([](FNMediaMessage& m) { m.mediaTagName = std::string(65, 'g'); }), false},
    };
    // Guards the thumbnail cases: if the padded picture did not decode, the refusal at 32769 bytes
    // would say nothing about size.
    ASSERT_TRUE(ui::Image::imageWithData(pictureOfSize(32768)));
    for (const Case& c : cases) {
        // Boards and opened URLs start afresh, so one case cannot satisfy the checks of the next.
        // FNApi is not reset, which keeps the registration from SetUp. The scheme is made openable
        // again after the application reset, as in SetUp.
        device::PasteboardServer::useMemory();
        ui::Application::resetForTesting();
        ui::Application::shared().setCanOpenScheme("finchapp", true);
        EXPECT_EQ(FNApi::sendReq(c.request.get()), c.sent) << c.what;
        if (c.sent) {
            EXPECT_EQ(opened(), std::vector<std::string>{"finchapp://app/fn8a2c6e0b4d9f1357/sendreq/?"})
                << c.what;
            EXPECT_TRUE(decoded(general())[kAppId].isDictionary()) << c.what;
        } else {
            EXPECT_TRUE(opened().empty()) << c.what;
            // On a fresh board, nullopt means that nothing was written, not even an empty item.
            EXPECT_FALSE(content(general())) << c.what;
        }
    }
}

// A refused send keeps the held account for the next one.
TEST_F(FinchLimitsTest, ARefusedSendKeepsTheHeldAccount) {
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "0"}, {"account", "friend_7"}}));
    ASSERT_TRUE(
        FNApi::handleOpenURL("fn8a2c6e0b4d9f1357://platformId=finch", std::make_shared<FNApiDelegate>()));
    // One character over the limit is enough for the refusal, and the account must survive it.
    EXPECT_FALSE(FNApi::sendReq(text(std::string(10241, 'a')).get()));
    EXPECT_EQ(FNApi::heldConversationAccount(), std::optional<std::string>("friend_7"));
}
