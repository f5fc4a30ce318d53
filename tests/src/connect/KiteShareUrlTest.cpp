/*
 * Checks the translation between share messages and the URLs exchanged with Kite, in both
 * directions. KiteOpenApiUtility supplies the Base64 for text values, KiteApiURLEncoder and
 * KiteApiURLDecoder build and split the URLs, and the converter combines them with its own checks
 * on the object. A message that breaks a limit gives no URL and leaves a reason in the log.
 * Preview pictures stay out of the URL and travel over the pasteboard, so converting a message
 * also writes there, and reading one depends on what was put there before.
 */
#include "KiteShareTestSupport.h"

#include "connect/KiteApiCommonContentObject.h"
#include "connect/KiteApiImageObject.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiMessageAndUrlConverter.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiPayObject.h"
#include "connect/KiteApiResultObject.h"
#include "connect/KiteApiTextObject.h"
#include "connect/KiteApiURLDecoder.h"
#include "connect/KiteApiURLEncoder.h"
#include "connect/KiteOpenApiUtility.h"
#include "core/Log.h"

namespace lirvo::testing {
namespace {

using KiteShareUrlTest = KiteShareTest;
using Converter = KiteApiMessageAndUrlConverter;

// Has all that a news share needs to pass the converter's checks: a link, a title and a preview
// picture that isn't empty.
std::shared_ptr<KiteApiNewsObject> news(std::string title = "T") {
    return KiteApiNewsObject::objectWithURL("http://h.example/hotel/1", std::move(title), "D",
                                            core::Bytes{1});
}

TEST_F(KiteShareUrlTest, Base64WithItsOwnDecodingRules) {
    EXPECT_EQ(KiteOpenApiUtility::base64EncodedStringWithUTF8String("abc"), "YWJj");
    // The bits 11111111 11111110 split into 63, 63 and 56, which are /, / and 4, with one = to
    // fill up. It shows that the standard alphabet is used, not the URL variant with - and _.
    EXPECT_EQ(KiteOpenApiUtility::base64EncodedStringWithData({0xff, 0xfe}), "//4=");
    EXPECT_FALSE(KiteOpenApiUtility::base64EncodedStringWithUTF8String(std::nullopt));
    // Spaces, line breaks and tabs between the characters are skipped. Padding that was left off
    // is not made up for, so three characters give nothing at all.
    EXPECT_EQ(KiteOpenApiUtility::dataWithBase64EncodedString("Y W\nJ\tj"), core::bytesFromString("abc"));
    EXPECT_FALSE(KiteOpenApiUtility::dataWithBase64EncodedString("YWJ"));
    EXPECT_FALSE(KiteOpenApiUtility::dataWithBase64EncodedString("***"));
    EXPECT_EQ(KiteOpenApiUtility::dataWithBase64EncodedString("//4="), (core::Bytes{0xff, 0xfe}));
    EXPECT_EQ(KiteOpenApiUtility::dataWithBase64EncodedString("YQ=="), core::bytesFromString("a"));
    EXPECT_EQ(KiteOpenApiUtility::UTF8StringWithBase64String(
                  *KiteOpenApiUtility::base64EncodedStringWithUTF8String("上海外滩酒店")),
              "上海外滩酒店");
    // Bytes that are no UTF-8 give no text.
    EXPECT_EQ(KiteOpenApiUtility::dataWithBase64EncodedString("/w=="), (core::Bytes{0xff}));
    // The Base64 itself is valid and decodes to the byte 0xff, but that byte can't occur in UTF-8,
    // so only the text form fails.
    EXPECT_EQ(KiteOpenApiUtility::UTF8StringWithBase64String("/w=="), std::nullopt);
    // Decodes to the single byte 0xC0, which could only begin a two-byte form of a character that
    // fits into one byte. UTF-8 forbids that.
    EXPECT_EQ(KiteOpenApiUtility::UTF8StringWithBase64String("wM=="), std::nullopt); // an overlong form
}

TEST_F(KiteShareUrlTest, EncoderAndDecoder) {
    EXPECT_FALSE(KiteApiURLEncoder::urlWithScheme("", "h", "/p", core::Value::dictionary()));
    // An empty dictionary leaves out the question mark as well.
    EXPECT_EQ(KiteApiURLEncoder::urlWithScheme("mkiteapi", "share", "/to_fri", core::Value::dictionary()),
              "mkiteapi://share/to_fri");
    // Values are written as they are, without percent-escapes. Callers have to pass text that
    // can't break the query, which is what the Base64 is for.
    EXPECT_EQ(KiteApiURLEncoder::urlWithScheme("mkiteapi", "share", "/to_fri",
                                               core::Value::dictionary({{"a", core::Value("x+/=")}})),
              "mkiteapi://share/to_fri?a=x+/=");
    // Covers the odd cases of a query in one URL. A repeated name keeps its last value, so a is 2;
    // b has no = and is dropped; c= is kept as an empty text. Only the first = separates name from
    // value, so d is "p=q", and Base64 padding survives for the same reason.
    auto decoder = KiteApiURLDecoder::decoderWithUrl("heron1://response_from_kite/x?a=1&b&c=&a=2&d=p=q");
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->scheme, "heron1");
    EXPECT_EQ(decoder->host, "response_from_kite");
    EXPECT_EQ(decoder->path, "/x");
    EXPECT_EQ(decoder->queryItem().get("a").asString(), "2");
    EXPECT_FALSE(decoder->queryItem().contains("b"));
    EXPECT_EQ(decoder->queryItem().get("c").asString(), "");
    EXPECT_EQ(decoder->queryItem().get("d").asString(), "p=q");
    EXPECT_FALSE(KiteApiURLDecoder::decoderWithUrl(std::nullopt));
}

// Every refusal in its order, with its log line (lengths in UTF-16 units).
TEST_F(KiteShareUrlTest, RefusalsInOrderWithTheirLogText) {
    // These are 128 UTF-16 units but 384 bytes in UTF-8. The title passes a limit of 128 only if
    // units are counted, so a check on the byte length would fail here.
    const std::string cjk128 = [] {
        std::string s;
        for (int i = 0; i < 128; ++i)
            s += "酒";
        return s;
    }();
    auto text = [](std::optional<std::string> t) { return KiteApiTextObject::objectWithText(std::move(t)); };
    // The parameters let a case leave out the link or the title or choose the preview size, so
    // that one check at a time can be triggered.
    auto link = [](std::string url, std::optional<std::string> title, std::size_t preview) {
        return KiteApiNewsObject::objectWithURL(std::move(url), std::move(title), "D",
                                                core::Bytes(preview, 1));
    };
    auto image = [](std::size_t size, std::size_t preview) {
        return KiteApiExtendObject::objectWithData<KiteApiImageObject>(core::Bytes(size, 1),
                                                                       core::Bytes(preview, 2), "T", "D");
    };
    struct Case {
        const char* name;
        KiteApiObjectPtr object;
        const char* log; // nullptr: passes
    };
    // Changes the object it is given and returns it, so each case needs an object of its own.
    auto withTitle = [](KiteApiObjectPtr object, std::string title) {
        object->title = std::move(title);
        return object;
    };
    auto withDescription = [](KiteApiObjectPtr object, std::string description) {
        object->description = std::move(description);
        return object;
    };
    // Limits are tested in pairs, the last length that passes and the first that doesn't. The
    // link's fixed part is 17 characters long, so 512 - 17 letters make exactly 512. 1048577 and
    // 5242881 are one byte over 1 MiB and 5 MiB. The oversized preview case has no link and no
    // title either, yet the log must name the preview, which fixes the order of the checks: size
    // first, then the fields.
    const std::vector<Case> cases{
        {"no payload", nullptr, "param error: object is nil"},
        {"title 128 CJK", withTitle(text("x"), cjk128), nullptr},
        {"title 129", withTitle(text("x"), std::string(129, 't')), "param error: title is too long"},
        {"description 512", withDescription(text("x"), std::string(512, 'd')), nullptr},
        {"description 513", withDescription(text("x"), std::string(513, 'd')),
         "param error: description is too long"},
        {"empty text", text(""), "param error: text is nil"},
        {"text 1536", text(std::string(1536, 'x')), nullptr},
        {"text 1537", text(std::string(1537, 'x')), "param error: text is too long"},
        {"preview over 1 MiB first", link("", std::nullopt, 1048577),
         "param error: preview image data is too big"},
        {"news without title", link("http://h.example/", std::nullopt, 1), "param error: title is nil"},
        {"news without link", link("", "T", 1), "param error: url is nil"},
        {"link 512", link("http://h.example/" + std::string(512 - 17, 'a'), "T", 1), nullptr},
        {"link 513", link("http://h.example/" + std::string(513 - 17, 'a'), "T", 1),
         "param error: url is too long"},
        {"image empty", image(0, 1), "param error: image data is nil"},
        {"image too big", image(5242881, 1), "param error: image data is too big"},
        {"extend empty", KiteApiExtendObject::objectWithData(core::Bytes{}, std::nullopt, "T", "D"),
         "param error: data is nil"},
        {"pay without order", KiteApiPayObject::objectWithOrderNo(""), "param error: PayID is nil"},
        {"common without preview",
         KiteApiCommonContentObject::objectWithLayoutType(1, std::vector<std::string>{"a"}, std::nullopt,
                                                          std::nullopt),
         "param error: image data is nil"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that a log line from an earlier case can't satisfy a
        // later one.
        core::Log::Capture log;
        auto url = Converter::urlWithMessage(KiteApiMessage::messageWithObject(c.object));
        if (c.log) {
            EXPECT_FALSE(url) << c.name;
            // The prefix ties the message to the converter's source file, so renaming that file or
            // logging the refusal from elsewhere breaks these cases.
            EXPECT_TRUE(log.contains(std::string("-KITEAPI- KiteApiMessageAndUrlConverter.cpp:")) &&
                        log.contains(c.log))
                << c.name << ": " << log.text();
        } else {
            EXPECT_TRUE(url) << c.name << ": " << log.text();
        }
    }
}

TEST_F(KiteShareUrlTest, NewsAndTextQueries) {
    // The converter takes callback_name and openId from the datastore, not from the message, so
    // both have to be set before the URL is made.
    KiteApiDatastore::instance().scheme = "heron100392817";
    KiteApiDatastore::instance().openId = "OPEN1";
    auto url = Converter::urlWithMessage(KiteApiMessage::messageWithObject(news("上海酒店"), 4));
    ASSERT_TRUE(url);
    // A news share goes to the general share address of Kite; only the payment at the end of this
    // test uses a scheme of its own.
    EXPECT_EQ(url->rfind("mkiteapi://share/to_fri?", 0), 0u) << *url;
    auto decoder = KiteApiURLDecoder::decoderWithUrl(url);
    const core::Value& q = decoder->queryItem();
    EXPECT_EQ(q.get("file_type").asString(), "news");
    EXPECT_EQ(q.get("src_type").asString(), "app");
    EXPECT_EQ(q.get("callback_name").asString(), "heron100392817");
    EXPECT_EQ(q.get("objectlocation").asString(), "pasteboard");
    EXPECT_EQ(q.get("messagetype").asString(), "responsefromapp");
    EXPECT_EQ(q.get("openId").asString(), "OPEN1");
    EXPECT_FALSE(q.contains("generalpastboard"));
    EXPECT_EQ(KiteOpenApiUtility::UTF8StringWithBase64String(q.get("title").asString()), "上海酒店");
    EXPECT_EQ(KiteOpenApiUtility::UTF8StringWithBase64String(q.get("url").asString()),
              "http://h.example/hotel/1");
    // The preview picture arrives on the board as a side effect of urlWithMessage; no separate
    // call stores it.
    EXPECT_EQ(KiteApiDatastore::instance().getApiLargeData().get("previewimagedata").asData(),
              core::Bytes{1});

    auto textUrl =
        Converter::urlWithMessage(KiteApiMessage::messageWithObject(KiteApiTextObject::objectWithText("hi")));
    core::Value t = KiteApiURLDecoder::decoderWithUrl(textUrl)->queryItem();
    EXPECT_EQ(t.get("file_type").asString(), "text");
    // Text travels as Base64 in file_data: the two bytes of "hi" give a, G and k plus one = as
    // padding. Unlike the news share above, which was made with type 4, this message with its
    // default type carries no messagetype.
    EXPECT_EQ(t.get("file_data").asString(), "aGk=");
    EXPECT_FALSE(t.contains("messagetype"));

    auto payUrl = Converter::urlWithMessage(
        KiteApiMessage::messageWithObject(KiteApiPayObject::objectWithOrderNo("N1")));
    EXPECT_EQ(payUrl->rfind("mkiteapiwallet://wallet/pay?", 0), 0u);
    // The order number is put into the query as plain text, while title and link above are Base64.
    EXPECT_EQ(KiteApiURLDecoder::decoderWithUrl(payUrl)->queryItem().get("order_no").asString(), "N1");
}

TEST_F(KiteShareUrlTest, ReadsKiteRequestsAndAnswers) {
    // An answer URL with neither path nor query gives no message, and neither does a host the
    // converter doesn't know.
    EXPECT_FALSE(Converter::messageWithUrl("heron1://response_from_kite"));
    EXPECT_FALSE(Converter::messageWithUrl("heron1://elsewhere?a=1"));
    // A pick request becomes type 3 and carries no object, so code that handles it has to expect a
    // null object.
    auto pick = Converter::messageWithUrl("heron1://request_from_kite/pick?a=1");
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->type, 3u);
    EXPECT_FALSE(pick->object);

    // Plays Kite's part by laying the picture on the board. It has to happen before the URL is
    // read, because messageWithUrl fetches the preview from there while it builds the object.
    Converter::setPasteBoardPrevImageData(core::Bytes{5, 6}, std::nullopt);
    auto view = Converter::messageWithUrl("heron1://request_from_kite/view?file_type=news&title=" +
                                          *KiteOpenApiUtility::base64EncodedStringWithUTF8String("标题") +
                                          "&url=aHR0cDovL2guZXhhbXBsZS8=");
    ASSERT_TRUE(view);
    // A view request is type 1 and does carry an object, whose kind follows from file_type.
    EXPECT_EQ(view->type, 1u);
    auto link = std::dynamic_pointer_cast<KiteApiNewsObject>(view->object);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->title, "标题");
    EXPECT_EQ(link->url, "http://h.example/");
    EXPECT_EQ(link->previewImageData, (core::Bytes{5, 6}));

    // Base64 of bytes that are no UTF-8 never becomes a title or a description.
    auto garbled = Converter::messageWithUrl("heron1://request_from_kite/view?file_type=news&title=/"
                                             "w==&description=gICA&url=aHR0cDovL2guZXhhbXBsZS8=");
    // One bad value costs only that field, not the whole message. The title is the lone byte 0xff,
    // and the description "gICA" decodes to three times 0x80, a byte that may only follow a
    // leading one.
    ASSERT_TRUE(garbled);
    ASSERT_TRUE(garbled->object);
    EXPECT_EQ(garbled->object->title, std::nullopt);
    EXPECT_EQ(garbled->object->description, std::nullopt);
    // The same rule holds for answers: the result object is still there and only its description
    // is unset.
    auto garbledAnswer =
        Converter::messageWithUrl("heron1://response_from_kite/x?error=-2&error_description=/w==");
    ASSERT_TRUE(garbledAnswer);
    EXPECT_EQ(std::dynamic_pointer_cast<KiteApiResultObject>(garbledAnswer->object)->errorDescription,
              std::nullopt);

    auto answer =
        Converter::messageWithUrl("heron1://response_from_kite/x?error=-2&error_description=" +
                                  *KiteOpenApiUtility::base64EncodedStringWithUTF8String("用户取消"));
    ASSERT_TRUE(answer);
    // Answers become type 6 with a result object. The error code stays the text it was in the URL,
    // "-2" and not a number, while the description is decoded from Base64.
    EXPECT_EQ(answer->type, 6u);
    auto result = std::dynamic_pointer_cast<KiteApiResultObject>(answer->object);
    EXPECT_EQ(result->error, "-2");
    EXPECT_EQ(result->errorDescription, "用户取消");
    // Information the URL does not contain stays unset, so it can be told apart from an empty
    // value.
    EXPECT_FALSE(result->extendInfo);
}

} // namespace
} // namespace lirvo::testing
