// The objects the app and the Robin app exchange: counting, checks,
// directions and the dictionary form.
#include "social/RBAuthorizeRequest.h"
#include "social/RBAuthorizeResponse.h"
#include "social/RBMusicObject.h"
#include "social/RBProvideMessageForRobinRequest.h"
#include "social/RBProvideMessageForRobinResponse.h"
#include "social/RBSendMessageToRobinRequest.h"
#include "social/RBSendMessageToRobinResponse.h"
#include "social/RBVideoObject.h"
#include "social/RBWebpageObject.h"
#include "social/RobinText.h"

#include <gtest/gtest.h>

#include <functional>

using core::Value;
using namespace lirvo;

namespace {

// The count is of copies, not bytes: repeat("酒", 140) is 140 characters but 420 bytes of UTF-8.
std::string repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A web page that passes validate() as it stands. Each call builds a new one, so a row can spoil
// its page without touching another row's.
std::shared_ptr<RBWebpageObject> webpage() {
    auto page = RBWebpageObject::object();
    page->objectID = "hotel-1024";
    page->title = "青禾之舍";
    page->webpageUrl = "http://www.lirvo.example/hotel/1024";
    return page;
}

// The filler is no real picture, yet messages with it pass below: the image rule looks at the
// number of bytes and not at whether they decode.
std::shared_ptr<RBImageObject> image(std::size_t bytes) {
    auto picture = RBImageObject::object();
    picture->imageData = core::Bytes(bytes, 0x5A);
    return picture;
}

} // namespace

TEST(RobinMessagesTest, WordCountHalvesNarrowAndBlankUnits) {
    struct Row {
        std::string text;
        std::size_t count;
    };
    // Units above 127 count one each; narrow units and blanks are added up, halved and rounded up.
    // "ab c" has three letters and one blank, so 4 / 2 = 2, and "abc" gives 3 / 2 rounded up, also
    // 2. Text of nothing but blanks is a case of its own: four of them give 0, not 2.
    const Row rows[] = {
        {"", 0},
        {"  \t ", 0},
        {"abc", 2},
        {"ab c", 2},
        {"a", 1},
        {repeat("酒", 140), 140},
        {repeat("a", 280), 140},
        {"酒店 ab", 4},          // 2 wide + ceil((1 blank + 2 narrow) / 2)
        {"\xe3\x80\x80", 1},     // a full-width space is wide
        {"\xf0\x9f\x98\x80", 2}, // one emoji: two UTF-16 units above 127
        {"\n\n", 1},             // line ends are narrow, not blanks
    };
    for (const Row& row : rows)
        EXPECT_EQ(robin_text::rb_wordCount(row.text), row.count) << row.text;
}

TEST(RobinMessagesTest, TheChecksAnswerTheFirstFailingRule) {
    using Check = std::function<std::optional<std::string>()>;
    // Builds a new message each time the check runs, so no row sees what another filled in. The
    // fill function is captured by value because the returned check outlives this call.
    auto message = [](std::function<void(RBMessageObject&)> fill) {
        return [fill] {
            RBMessageObject m;
            fill(m);
            return m.validate();
        };
    };
    // Here the object exists beforehand and is changed only when the check runs, just before
    // validate(). The change functions of the rows refer to local variables of this test, so the
    // checks must not be kept beyond it.
    auto media = [](std::shared_ptr<RBBaseMediaObject> object, std::function<void()> change) {
        return [object, change] {
            change();
            return object->validate();
        };
    };
    // One page per change, because a change stays in the object. With a single shared page, the
    // object ID removed by the first row would still be missing in the later rows and could hide
    // the rule they are meant to reach.
    auto page = webpage();
    auto page2 = webpage();
    auto page3 = webpage();
    auto page4 = webpage();
    auto page5 = webpage();
    auto page6 = webpage();
    auto page7 = webpage();
    auto music = RBMusicObject::object();
    music->objectID = "m";
    music->title = "t";
    music->musicUrl = "http://m.example/1.mp3";
    // The videoUrl stays unset, which makes it the one rule left to fail in the video row.
    auto video = RBVideoObject::object();
    video->objectID = "v";
    video->title = "t";
    struct Row {
        const char* name;
        Check check;
        std::optional<std::string> failure;
    };
    // The limits are inclusive, and the rows stand on both sides of them: 140 wide characters, 10
    // × 1024 × 1024 = 10485760 image bytes, 32768 thumbnail bytes and a scheme of 255 pass, while
    // one more of each fails. An empty failure means the object passed.
    const Row rows[] = {
        {"empty message", message([](RBMessageObject&) {}),
         "消息中文本内容、图片内容和多媒体内容必须至少有一项不能为空"},
        {"text and image", message([](RBMessageObject& m) {
             m.text = "hi";
             m.imageObject = image(10);
         }),
         std::nullopt},
        {"image and web page", message([](RBMessageObject& m) {
             // Both parts are valid alone, as the rows around this one show, so only the rule
             // against having them together can answer.
             m.imageObject = image(10);
             m.mediaObject = webpage();
         }),
         "消息中图片内容和多媒体内容不能共存"},
        {"only a web page", message([](RBMessageObject& m) { m.mediaObject = webpage(); }), std::nullopt},
        {"140 wide", message([](RBMessageObject& m) { m.text = repeat("酒", 140); }), std::nullopt},
        {"141 wide", message([](RBMessageObject& m) { m.text = repeat("酒", 141); }),
         "消息文本内容长度必须小于140个汉字"},
        {"image of 10 MiB", message([](RBMessageObject& m) { m.imageObject = image(10485760); }),
         std::nullopt},
        {"image one byte more", message([](RBMessageObject& m) { m.imageObject = image(10485761); }),
         "消息的图片内容中，图片数据不能为空并且大小不能超过10M"},
        {"image without data", message([](RBMessageObject& m) { m.imageObject = RBImageObject::object(); }),
         "消息的图片内容中，图片数据不能为空并且大小不能超过10M"},
        {"base media", media(RBBaseMediaObject::object(), [] {}),
         "不能直接发送 RBBaseMediaObject 类型的多媒体对象"},
        {"no object id", media(page, [&] { page->objectID.reset(); }),
         "多媒体对象ID不能为空且长度不能超过255"},
        {"no title", media(page2, [&] { page2->title.reset(); }), "多媒体内容中标题不能为空且长度不能大于1K"},
        {"long description", media(page3, [&] { page3->description = repeat("d", 1025); }),
         "多媒体内容中描述长度不能大于1K"},
        {"thumbnail of 32768 bytes", media(page4, [&] { page4->thumbnailData = core::Bytes(32768, 1); }),
         std::nullopt},
        {"thumbnail one byte more", media(page5, [&] { page5->thumbnailData = core::Bytes(32769, 1); }),
         "多媒体内容中缩略图大小不能大于32K"},
        {"scheme of 255", media(page6, [&] { page6->scheme = repeat("s", 255); }), std::nullopt},
        {"scheme of 256", media(page7, [&] { page7->scheme = repeat("s", 256); }),
         "多媒体点击打开第三方应用的scheme长度不能大于255"},
        {"a plain web page", media(webpage(), [] {}), std::nullopt},
        {"music with a long stream", media(music, [&] { music->musicStreamUrl = repeat("u", 256); }),
         "Music多媒体内容的musicStreamUrl长度不能超过255"},
        {"video without its URL", media(video, [] {}),
         "Video多媒体内容的videoUrl不能为空并且长度不能超过255"},
        {"send without message", [] { return RBSendMessageToRobinRequest().validate(); },
         "请求中的消息体不能为空"},
        {"provide without message", [] { return RBProvideMessageForRobinResponse().validate(); },
         "响应中的消息体不能为空"},
        {"authorise without redirect",
         [] {
             RBAuthorizeRequest r;
             return r.validate();
         },
         "认证请求中的redirectURI不能为空且长度小于1K"},
        {"authorise with a scope of 1025",
         [] {
             RBAuthorizeRequest r;
             // With the address in place, the scope is all that is wrong: 1025 is one past 1K.
             r.redirectURI = "http://x.example/";
             r.scope = repeat("s", 1025);
             return r.validate();
         },
         "认证请求中的scope长度小于1K"},
        {"authorise answer without token",
         [] {
             RBAuthorizeResponse r;
             // The user ID is given so that the missing token is the only thing to report.
             r.userID = "1";
             return r.validate();
         },
         "认证响应中的accessToken不能为空"},
        {"a -99 answer carries no content",
         [] {
             RBAuthorizeResponse r;
             // Neither userID nor accessToken is set, which the row above shows to be a failure
             // for an answer with the default status. The -99 status lifts that demand, so a
             // refusal can still be received.
             r.statusCode = -99;
             return r.validateAfterReceive();
         },
         std::nullopt},
        {"a request cannot be received",
         [] {
             RBSendMessageToRobinRequest r;
             // The message is complete, so the refusal comes from the direction of the class and
             // not from its content.
             r.message = RBMessageObject::message();
             r.message->text = "x";
             return r.validateAfterReceive();
         },
         "不允许接收此种类型的数据 RBSendMessageToRobinRequest"},
        {"an answer cannot be sent", [] { return RBSendMessageToRobinResponse().validateBeforeSend(); },
         "不允许发送此种类型的数据 RBSendMessageToRobinResponse"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.check(), row.failure) << row.name;
    // 255 characters pass, 256 fail, for a required address.
    auto edge = webpage();
    // Only the address changes between the two checks, so the failure can have no other cause.
    edge->webpageUrl = repeat("u", 255);
    EXPECT_EQ(edge->validate(), std::nullopt);
    edge->webpageUrl = repeat("u", 256);
    EXPECT_EQ(edge->validate(),
              std::optional<std::string>("Webpage多媒体内容的webpageUrl不能为空并且长度不能超过255"));
}

TEST(RobinMessagesTest, DirectionsAndAnsweringClasses) {
    struct Row {
        std::shared_ptr<RBDataTransferObject> object;
        bool sent;
        bool received;
    };
    // The plain base classes travel in neither direction. For the concrete ones, a request and its
    // answer go opposite ways: authorising and sending start in this app and their answers are
    // received, while a provide request is received and its answer is sent.
    const Row rows[] = {
        {std::make_shared<RBDataTransferObject>(), false, false},
        {std::make_shared<RBBaseRequest>(), false, false},
        {std::make_shared<RBBaseResponse>(), false, false},
        {std::make_shared<RBAuthorizeRequest>(), true, false},
        {std::make_shared<RBSendMessageToRobinRequest>(), true, false},
        {std::make_shared<RBProvideMessageForRobinRequest>(), false, true},
        {std::make_shared<RBAuthorizeResponse>(), false, true},
        {std::make_shared<RBSendMessageToRobinResponse>(), false, true},
        {std::make_shared<RBProvideMessageForRobinResponse>(), true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.object->canBeSent(), row.sent) << row.object->className();
        EXPECT_EQ(row.object->canBeReceived(), row.received) << row.object->className();
        // 36 is the length of a UUID in text form, 32 digits and 4 hyphens. No row sets it, so a
        // new object has an identity of its own from the start.
        EXPECT_EQ(row.object->objectID().size(), 36u);
        EXPECT_EQ(row.object->sdkVersion, "2.2");
    }
    RBSendMessageToRobinRequest request;
    RBSendMessageToRobinResponse answer;
    EXPECT_TRUE(request.canAssociateWithResponse(answer));
    EXPECT_FALSE(request.canAssociateWithResponse(RBAuthorizeResponse()));
    // The class alone is not enough; the app data must agree as well. Two missing apps match, an
    // app on one side only does not, equal keys do, and a bundleID present on one side breaks the
    // match again although the keys are still equal.
    answer.app = std::make_shared<RobinSDK3rdApp>();
    answer.app->appKey = "1";
    EXPECT_FALSE(request.canAssociateWithResponse(answer));
    request.app = std::make_shared<RobinSDK3rdApp>();
    request.app->appKey = "1";
    EXPECT_TRUE(request.canAssociateWithResponse(answer));
    request.app->bundleID = "com.other.example";
    EXPECT_FALSE(request.canAssociateWithResponse(answer));
    EXPECT_EQ(RBProvideMessageForRobinRequest().associateResponseClass(), "RBProvideMessageForRobinResponse");
}

TEST(RobinMessagesTest, TheDictionaryFormRebuildsTheObject) {
    auto message = RBMessageObject::message();
    message->text = "分享";
    auto music = RBMusicObject::object();
    music->objectID = "m1";
    music->title = "歌";
    music->musicUrl = "http://m.example/1.mp3";
    music->thumbnailData = core::Bytes{1, 2, 3};
    message->mediaObject = music;
    auto response = RBProvideMessageForRobinResponse::responseWithMessage(message);
    response->requestID = "R-1";
    response->statusCode = -4;

    // Nested objects become nested dictionaries, each with its own "__class", from which the way
    // back picks the type to build. A field that was never set, such as musicStreamUrl, leaves no
    // key at all.
    const Value dictionary = response->dictionary();
    EXPECT_EQ(dictionary["__class"], Value("RBProvideMessageForRobinResponse"));
    EXPECT_EQ(dictionary["statusCode"], Value(-4));
    EXPECT_EQ(dictionary["message"]["mediaObject"]["__class"], Value("RBMusicObject"));
    EXPECT_FALSE(dictionary["message"]["mediaObject"].contains("musicStreamUrl"));

    // The call is made on the base class and returns a base pointer, so the cast shows that
    // "__class" decided the concrete type.
    auto rebuilt = std::dynamic_pointer_cast<RBProvideMessageForRobinResponse>(
        RBBaseResponse::mappedObjectWithDictionary(dictionary));
    ASSERT_TRUE(rebuilt);
    // The identity is part of the dictionary; without it the rebuilt answer would carry a new one
    // and no longer fit the id in its URL.
    EXPECT_EQ(rebuilt->responseID(), response->responseID());
    EXPECT_EQ(rebuilt->requestID, std::optional<std::string>("R-1"));
    EXPECT_EQ(rebuilt->statusCode, -4);
    auto rebuiltMusic = std::dynamic_pointer_cast<RBMusicObject>(rebuilt->message->mediaObject);
    ASSERT_TRUE(rebuiltMusic);
    EXPECT_EQ(rebuiltMusic->musicUrl, music->musicUrl);
    EXPECT_EQ(rebuiltMusic->thumbnailData, music->thumbnailData);

    // A status is always written, even 0.
    EXPECT_EQ(RBBaseResponse().dictionary()["statusCode"], Value(0));
    // Names that are no class of the family give nothing.
    EXPECT_FALSE(RBBaseResponse::mappedObjectWithDictionary(Value::dictionary({{"__class", "NSObject"}})));
    // This class exists but is a request, so the response side refuses it as well.
    EXPECT_FALSE(
        RBBaseResponse::mappedObjectWithDictionary(Value::dictionary({{"__class", "RBAuthorizeRequest"}})));
    // Without "__class" there is nothing to choose a type by, even if other fields are present.
    EXPECT_FALSE(RBBaseRequest::mappedObjectWithDictionary(Value::dictionary({{"requestID", "x"}})));
    EXPECT_FALSE(RBMessageObject::messageWithDictionary(
        Value::dictionary({{"__class", "RBNoSuchMessage"}, {"text", "x"}})));
    // A known class name is not enough either: a message with no content gives nothing, and
    // neither does an image dictionary without data below.
    EXPECT_FALSE(RBMessageObject::messageWithDictionary(Value::dictionary({{"__class", "RBMessageObject"}})));
    EXPECT_FALSE(
        RBBaseMediaObject::mappedMediaObjectWithDictionary(Value::dictionary({{"__class", "RBNoMedia"}})));
    EXPECT_FALSE(RBImageObject::imageObjectWithDictionary(Value::dictionary()));
}
