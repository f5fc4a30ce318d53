/*
 * Follows a request from FNApi::sendReq to the pasteboard and to the URL that opens the messenger.
 * The system version decides the board: from 7 on the general one, before that "finch_data" with
 * "finch_file" beside it. The tests read the item back, partly with Python so that the check does
 * not rest on the project's own codec, and compare the opened URLs. The last test undoes the
 * registration to show that sending and receiving both depend on it.
 */
#include "FinchTestSupport.h"

#include "social/AppCommunicate.h"
#include "social/AppCommunicateData.h"
#include "social/FNWebpageObject.h"
#include "social/SendMessageToFNReq.h"

using core::Bytes;
using core::Value;
using namespace lirvo;
using namespace lirvo::testing;

namespace {

std::shared_ptr<SendMessageToFNReq> finchTextRequest(const std::string& text) {
    auto request = std::make_shared<SendMessageToFNReq>();
    request->bText = true;
    request->text = text;
    return request;
}

// bText is left alone, so the message and its page object determine the command, which comes out
// as 1010 instead of the 1020 of a text.
std::shared_ptr<SendMessageToFNReq> pageRequest(const std::string& url) {
    auto page = FNWebpageObject::object();
    page->webpageUrl = url;
    auto message = FNMediaMessage::message();
    message->title = "青禾之舍 (人民广场店)";
    message->description = "经济型酒店";
    message->mediaObject = page;
    auto request = std::make_shared<SendMessageToFNReq>();
    request->message = message;
    request->scene = 1;
    return request;
}

using FinchSendTest = FinchTest;

} // namespace

// From system 7 the command goes to the general board, one entry under the
// app id, in a binary property list python reads back exactly.
TEST_F(FinchSendTest, ATextOnSystem7LeavesExactlyTheCommandOnTheGeneralBoard) {
    ASSERT_TRUE(FNApi::sendReq(finchTextRequest("看看这家酒店 & more").get()));

    std::optional<Bytes> item = content(general());
    ASSERT_TRUE(item);
    // The size is asserted first because the next line forms an iterator eight bytes in.
    ASSERT_GE(item->size(), 8u);
    EXPECT_EQ(std::string(item->begin(), item->begin() + 8), "bplist00");
    // plistlibJson sorts the keys, so the expectation does not depend on the order in the property
    // list. The numbers are expected as strings.
    EXPECT_EQ(plistlibJson(*item),
              "{\"fn8a2c6e0b4d9f1357\": {\"command\": \"1020\", \"result\": \"1\", \"returnFromApp\": \"0\", "
              "\"scene\": \"0\", \"sdkver\": \"1.4.2\", \"title\": \"看看这家酒店 & more\"}}");
    EXPECT_EQ(opened(), std::vector<std::string>{"finchapp://app/fn8a2c6e0b4d9f1357/sendreq/?"});
    // named() does not create a board, so null shows that the send on system 7 made neither of
    // them.
    EXPECT_FALSE(named("finch_data"));
    EXPECT_FALSE(named("finch_file"));
}

TEST_F(FinchSendTest, APageRequestWritesItsObjectTypeAndURLAndNoFileData) {
    ASSERT_TRUE(FNApi::sendReq(pageRequest("http://m.lirvo.example/hotel/1024").get()));

    EXPECT_EQ(
        plistlibJson(*content(general())),
        "{\"fn8a2c6e0b4d9f1357\": {\"command\": \"1010\", \"description\": \"经济型酒店\", "
        "\"mediaUrl\": \"http://m.lirvo.example/hotel/1024\", \"objectType\": \"5\", \"result\": \"1\", "
        "\"returnFromApp\": \"0\", \"scene\": \"1\", \"sdkver\": \"1.4.2\", \"title\": \"青禾之舍 "
        "(人民广场店)\"}}");
    const Value all = decoded(general());
    EXPECT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[kAppId].contains("fileData"));
}

// Before system 7 the commands collect on "finch_data", one entry per app,
// and the file board holds the data of the last message (here none).
TEST_F(FinchSendTest, BeforeSystem7TheCommandsCollectOnTheFinchBoards) {
    useSystem("6.1");
    ASSERT_TRUE(FNApi::sendReq(finchTextRequest("first").get()));
    // Stands in for a second app: the command is built and stored under another id without FNApi,
    // which has only one registered app.
    AppCommunicateData other;
    ASSERT_TRUE(other.ReqToData(pageRequest("http://other.example/").get()));
    ASSERT_TRUE(AppCommunicate::setAppCommunicateData(&other, std::string("fn0123456789abcdef")));

    EXPECT_FALSE(content(general()));
    const Value all = decoded(named("finch_data"));
    ASSERT_TRUE(all.isDictionary());
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all[kAppId]["command"], Value("1020"));
    EXPECT_EQ(all[kAppId]["title"], Value("first"));
    EXPECT_EQ(all["fn0123456789abcdef"]["command"], Value("1010"));
    // The file board exists with zero bytes, which is not the same as a missing item.
    EXPECT_EQ(content(named("finch_file")), Bytes());
    EXPECT_TRUE(named("finch_data")->isPersistent());
    EXPECT_TRUE(named("finch_file")->isPersistent());
    // A single URL is expected although two commands were stored: storing through AppCommunicate
    // does not open the messenger, sendReq does.
    EXPECT_EQ(opened(), std::vector<std::string>{"finchapp://app/fn8a2c6e0b4d9f1357/sendreq/?"});
}

// The system version is read as a number: 10.0 is later than 7.
TEST_F(FinchSendTest, TheSystemVersionIsComparedAsANumber) {
    // Compared as text, "10.0" would sort before "7.0" and the last row would fail.
    for (const auto& [version, iOS7] : std::vector<std::pair<std::string, bool>>{
             {"6.1", false}, {"6.1.3", false}, {"7.0", true}, {"7.0.4", true}, {"10.0", true}}) {
        useSystem(version);
        EXPECT_EQ(FinchApiUtil::isiOS7plus(), iOS7) << version;
    }
    // Only a scale of exactly 2 counts, so 3 gives false.
    for (const auto& [scale, twoX] :
         std::vector<std::pair<double, bool>>{{1, false}, {2, true}, {3, false}}) {
        useScale(scale);
        EXPECT_EQ(FinchApiUtil::is2xScreen(), twoX) << scale;
    }
}

TEST_F(FinchSendTest, NothingIsSentBeforeRegistration) {
    // Just the registration goes; the scheme stays openable, so the refusals below are due to the
    // missing app id.
    FNApi::resetForTesting();
    EXPECT_FALSE(FNApi::isFNAppInstalled());
    EXPECT_FALSE(FNApi::sendReq(finchTextRequest("x").get()));
    auto delegate = std::make_shared<RecordingDelegate>();
    // The same answer and URL are accepted once an app is registered.
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "0"}}));
    EXPECT_FALSE(FNApi::handleOpenURL("fn8a2c6e0b4d9f1357://platformId=finch", delegate));
    // Registering without an id fails and leaves no id behind.
    EXPECT_FALSE(FNApi::registerApp(std::nullopt));
    EXPECT_FALSE(FNApi::registeredAppId());
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(delegate->responses.empty());
}
