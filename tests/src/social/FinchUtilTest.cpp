/*
 * Compares four URL argument helpers with python's urllib, pins the URLs and version answers of
 * the Finch interface, and checks the thumbnail a media message makes from an image. The cases
 * share the FinchTest fixture, whose dir() and python() let a test write its inputs as JSON, run a
 * script on them and parse the printed result. The version checks build up phone state step by
 * step, so those lines depend on their order.
 */
#include "FinchTestSupport.h"

#include "social/FNMediaMessage.h"
#include "social/URLArguments.h"
#include "support/EscapeSamples.h"
#include "ui/Image.h"

#include <nlohmann/json.hpp>

using core::Bytes;
using namespace lirvo;
using namespace lirvo::testing;
namespace args = lirvo::url_arguments;

namespace {
using FinchUtilTest = FinchTest;
}

// Each helper against python's urllib on the same inputs: escaping is
// `quote` with the helper's set left alone, unescaping `unquote_plus`.
TEST_F(FinchUtilTest, URLArgumentHelpersAgreeWithPython) {
    const std::vector<std::string> inputs = {
        "",
        "plain",
        "a b+c",
        "青禾之舍 人民广场",
        "!*'();:@&=+$,/?%#[]",
        "\"<>\\^`{|}~-_.",
        "%20%2b%E9%85%92",
        "100%",
        "%zz%4",
        "tab\there\nline",
        "\\x41\\X42\\x4",
        "a=b&c=d?e#f",
    };
    // The samples travel in a JSON file, so their quotes, backslashes, tabs and line ends need no
    // quoting for the shell or for python.
    nlohmann::json list = inputs;
    const std::string file = dir().file("inputs.json");
    std::ofstream(file) << list.dump();
    // Each output row has four strings in the order of the helpers checked below. The last turns
    // "\x" or "\X" into "%" before decoding: "\x41\X42\x4" becomes "%41%42%4" and then "AB%4", as
    // unquote leaves an incomplete escape alone.
    const std::string program =
        "import json,re,sys\n"
        "from urllib.parse import quote, unquote, unquote_plus\n"
        "out = []\n"
        "for s in json.load(open(sys.argv[1])):\n"
        "    out.append([quote(s, safe=''), quote(s, safe=\"!#$%&'()*+,/:;=?@[]\"), unquote_plus(s),\n"
        "                unquote(re.sub(r'\\\\[xX]', '%', s.replace('+', ' ')))])\n"
        "print(json.dumps(out))\n";
    const nlohmann::json expected = nlohmann::json::parse(python(program, file));
    // The loop indexes a const json array, which does not check its bounds, so a short answer has
    // to stop the test here.
    ASSERT_EQ(expected.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& s = inputs[i];
        EXPECT_EQ(args::url_stringByEscapingForURLArgument(s), expected[i][0].get<std::string>()) << s;
        EXPECT_EQ(args::url_stringByEscapingForURLArgumentOnly(s), expected[i][1].get<std::string>()) << s;
        EXPECT_EQ(args::url_stringByUnescapingFromURLArgument(s), expected[i][2].get<std::string>()) << s;
        EXPECT_EQ(args::url_stringByEncodeByJsonAndUrlEncode(s), expected[i][3].get<std::string>()) << s;
    }
    EXPECT_EQ(args::url_stringByUnescapingFromURLArgument("a+b%20c"), "a b c");
}

TEST_F(FinchUtilTest, TheURLsOfTheInterface) {
    EXPECT_EQ(FinchApiUtil::getFinchUrl(kAppId), "finchapp://app/fn8a2c6e0b4d9f1357/");
    EXPECT_EQ(FinchApiUtil::getFinchUrl(kAppId, "sendresp/?"),
              "finchapp://app/fn8a2c6e0b4d9f1357/sendresp/?");
    EXPECT_EQ(FinchApiUtil::getAppUrl(kAppId), "fn8a2c6e0b4d9f1357://");
    EXPECT_EQ(FinchApiUtil::getAppUrlWithPlatformId(kAppId), "fn8a2c6e0b4d9f1357://platformId=finch");
    EXPECT_EQ(FNApi::getFNAppInstallUrl().rfind("http://", 0), 0u);
    EXPECT_NE(FNApi::getFNAppInstallUrl().find("/cn/app/id400318562?mt=8"), std::string::npos);
    EXPECT_EQ(FNApi::getApiVersion(), "1.4.2");
    EXPECT_TRUE(FNApi::isFNAppInstalled());
    EXPECT_FALSE(FNApi::isFNAppSupportApi());
    // The answer grows with the state: empty while "finch" cannot be opened, "1.0" once it can but
    // no board tells more, then the "version" of the binary property list under "content".
    EXPECT_EQ(FinchApiUtil::getSDKVersion(), "");
    ui::Application::shared().setCanOpenScheme("finch", true);
    EXPECT_EQ(FinchApiUtil::getSDKVersion(), "1.0");
    auto info = device::Pasteboard::pasteboardWithName("finch_sdk_infomation", true);
    info->setData(*apps::PropertyListCodec::writeBinary(core::Value::dictionary({{"version", "1.5"}})),
                  "content");
    EXPECT_EQ(FinchApiUtil::getSDKVersion(), "1.5");
}

// A hotel picture of the list (160 × 75 points at scale 2, no pixels of its
// own) makes a thumbnail the messenger takes.
TEST_F(FinchUtilTest, AHotelSizedThumbnailStaysUnderTheLimitAndDecodes) {
    auto message = FNMediaMessage::message();
    message->setThumbImage(ui::Image::drawnImage({160, 75}, 2, "hotel picture"));
    ASSERT_TRUE(message->thumbData);
    EXPECT_LT(message->thumbData->size(), 32768u);
    // 160 × 75 points at scale 2 are 320 × 150 pixels, so the limit is met without shrinking the
    // picture.
    EXPECT_EQ(ui::Image::pixelSizeOfData(*message->thumbData), std::make_pair(320, 150));
    EXPECT_TRUE(ui::Image::imageWithData(*message->thumbData));
    ASSERT_GE(message->thumbData->size(), 2u);
    // FF D8 is the start marker of a JPEG stream.
    EXPECT_EQ((*message->thumbData)[0], 0xFF);
    EXPECT_EQ((*message->thumbData)[1], 0xD8);

    // A copy, so that the comparison after the null image can notice a cleared or changed
    // thumbnail.
    const Bytes before = *message->thumbData;
    message->setThumbImage(nullptr);
    EXPECT_EQ(message->thumbData, before);
}

// Both argument escapers on the samples every escaping caller is held to: the
// argument form escapes what a query would read, the "only" form lists what
// it leaves, so "a[b]c#d~e%f" comes out of it unchanged.
TEST_F(FinchUtilTest, URLArgumentEscapingOnTheSharedSamples) {
    // A percent sign is itself escaped here, so "%41" gives "%2541" and one unescaping brings the
    // sample back.
    support::expectEscapes("url_stringByEscapingForURLArgument",
                           [](const std::string& text) -> std::optional<std::string> {
                               return args::url_stringByEscapingForURLArgument(text);
                           },
                           {"~", "%5B", "%5D", "%23", "%27", "%40", "%2541", "%25zz", "%E9%94%A6", "a%FFb",
                            "a%5Bb%5Dc%23d~e%25f"});
    support::expectEscapes("url_stringByEscapingForURLArgumentOnly",
                           [](const std::string& text) -> std::optional<std::string> {
                               return args::url_stringByEscapingForURLArgumentOnly(text);
                           },
                           {"~", "[", "]", "#", "'", "@", "%41", "%zz", "%E9%94%A6", "a%FFb", "a[b]c#d~e%f"});
}
