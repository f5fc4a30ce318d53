// Requests going to Robin and answers coming back: the boards, the URLs, the
// branches when Robin is missing or old, the registration list, the helpers.
#include "RobinTestSupport.h"

#include "core/Digest.h"
#include "core/KeyedArchiver.h"
#include "core/Log.h"
#include "device/Uuid.h"
#include "social/RBAuthorizeRequest.h"
#include "social/RBAuthorizeWebView.h"
#include "social/RBProvideMessageForRobinRequest.h"
#include "social/RBProvideMessageForRobinResponse.h"
#include "social/RBSendMessageToRobinRequest.h"
#include "social/RBSendMessageToRobinResponse.h"
#include "social/RobinSDK3rdApp.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/ViewTree.h"

using core::Bytes;
using core::Value;
using namespace lirvo;
using namespace lirvo::testing;

namespace {

std::shared_ptr<RBSendMessageToRobinRequest> robinTextRequest(const std::string& text) {
    auto message = RBMessageObject::message();
    message->text = text;
    return RBSendMessageToRobinRequest::requestWithMessage(message);
}

// What the Robin app leaves for this app: a response's items on its board.
void putResponse(const RBBaseResponse& response, bool before7) {
    // The optional is dereferenced unchecked, so the response has to be one that can be turned
    // into items.
    std::vector<device::PasteboardItem> items = *response.transferObjectsForPasteboard();
    // The same split as in the app: before 7 each object has a board named after it, created here
    // by the true; from 7 on everything passes through the general board.
    auto board = before7 ? device::Pasteboard::pasteboardWithName(response.pasteboardName(), true)
                         : device::Pasteboard::generalPasteboard();
    board->setItems(items);
}

// The URL carries only the identity and the version; the answer itself waits on the board.
std::string answerUrl(const std::string& responseID) {
    return std::string("rb") + kRobinKey + "://response?id=" + responseID + "&sdkversion=2.2";
}

using RobinTransferTest = RobinTest;

} // namespace

TEST_F(RobinTransferTest, ASendAtSystem7LeavesFourItemsOnTheGeneralBoard) {
    // The "&" and the Chinese text would need escaping in a URL. They come back unchanged below
    // because the text travels in the archive.
    auto request = robinTextRequest("青禾之舍 & more");
    request->setUserInfo(Value::dictionary({{"hotel", "1024"}}));
    ASSERT_TRUE(RobinSDK::sendRequest(request));

    // The user info is an item of its own and not part of the transfer object, whose full content
    // is compared next.
    EXPECT_EQ(itemTypes(general()),
              (std::vector<std::string>{"transferObject", "userInfo", "app", "sdkVersion"}));
    EXPECT_EQ(
        plistlibArchive(item(general(), "transferObject")),
        "{\"__class\": \"RBSendMessageToRobinRequest\", \"message\": {\"__class\": \"RBMessageObject\", "
        "\"text\": \"青禾之舍 & more\"}, \"requestID\": \"" +
            request->requestID() + "\"}");
    EXPECT_EQ(plistlibArchive(item(general(), "userInfo")), "{\"hotel\": \"1024\"}");
    const std::string app = plistlibArchive(item(general(), "app"));
    EXPECT_NE(app.find("\"appKey\": \"381920457\""), std::string::npos) << app;
    EXPECT_NE(app.find("\"name\": \"Lirvo\""), std::string::npos) << app;
    // Unlike the other three items, the version is plain text and not an archive.
    EXPECT_EQ(core::stringFromBytes(item(general(), "sdkVersion")), "2.2");
    EXPECT_EQ(opened(), (std::vector<std::string>{"robinsdk://request?id=" + request->requestID() +
                                                  "&sdkversion=2.2"}));
    // At 7.0 no board named for the request may be left beside the general one.
    EXPECT_FALSE(named(request->pasteboardName()));
}

TEST_F(RobinTransferTest, BeforeSystem7TheBoardIsNamedForTheIdentity) {
    useSystem("6.1");
    auto request = robinTextRequest("x");
    ASSERT_TRUE(RobinSDK::sendRequest(request));
    // Python works out the digest, so the board name is compared with a value that does not come
    // from the app's own MD5 code.
    const std::string md5 = python("import hashlib, sys\n"
                                   "print(hashlib.md5(open(sys.argv[1], 'rb').read()).hexdigest().upper())\n",
                                   core::bytesFromString(request->requestID()));
    auto board = named("robinsdk_request_" + md5);
    ASSERT_TRUE(board);
    // A persistent board outlives the app that made it, so Robin can still read it if this app is
    // ended meanwhile.
    EXPECT_TRUE(board->isPersistent());
    // No user info was set on this request, so that item is left out rather than written empty.
    EXPECT_EQ(itemTypes(board), (std::vector<std::string>{"transferObject", "app", "sdkVersion"}));
    EXPECT_EQ(general()->numberOfItems(), 0u);
}

// The answer is read, handed over with the request's user info, and its
// boards are gone; at 7.0 the user info comes from the cache, before 7 from
// the request's own board.
TEST_F(RobinTransferTest, AnAnswerCarriesTheRequestsUserInfo) {
    for (const char* system : {"7.0", "6.1"}) {
        SCOPED_TRACE(system);
        useSystem(system);
        const bool before7 = std::string(system) == "6.1";
        // The recorder serves both rounds; without this the second would find two responses.
        recorder->responses.clear();
        auto request = robinTextRequest("x");
        request->setUserInfo(Value::dictionary({{"from", "detail"}}));
        ASSERT_TRUE(RobinSDK::sendRequest(request));

        RBSendMessageToRobinResponse response;
        // The answer names its request, and by this identity the user info is found again. The
        // answer's own items do not contain it.
        response.requestID = request->requestID();
        putResponse(response, before7);
        EXPECT_TRUE(RobinSDK::handleOpenURL(answerUrl(response.responseID()), recorder));
        ASSERT_EQ(recorder->responses.size(), 1u);
        EXPECT_EQ(recorder->responses[0]->className(), "RBSendMessageToRobinResponse");
        EXPECT_EQ(recorder->responses[0]->requestUserInfo, Value::dictionary({{"from", "detail"}}));
        EXPECT_EQ(recorder->responses[0]->statusCode, 0);
        // Before 7 two boards have to disappear, the answer's and the request's, which was kept
        // until now for its user info. At 7.0 the general board is emptied instead, and the cache
        // no longer has an entry because handling the answer took it out.
        if (before7) {
            EXPECT_FALSE(named(response.pasteboardName()));
            EXPECT_FALSE(named(request->pasteboardName()));
        } else {
            EXPECT_EQ(general()->numberOfItems(), 0u);
            EXPECT_TRUE(RobinSDK::takeCachedRequestUserInfo(request->requestID()).isNull());
        }
    }
}

TEST_F(RobinTransferTest, URLsThatAreNotAnswersOrCarryNothingReadable) {
    struct Row {
        std::string url;
        bool handled;
    };
    // Only the scheme decides the result: anything but "rb" and the registered key gives false, so
    // another handler may try the URL. With the right scheme the URL counts as handled, even if
    // the id is missing, the board holds nothing for it or the host is unknown.
    const Row rows[] = {
        {"fn8a2c6e0b4d9f1357://platformId=finch", false},
        {"rb999://response?id=1", false},
        {std::string("rb") + kRobinKey + "://response?sdkversion=2.2", true},
        {std::string("rb") + kRobinKey + "://response?id=nothing-there", true},
        {std::string("rb") + kRobinKey + "://request?id=nothing-there", true},
        {std::string("rb") + kRobinKey + "://other?id=1", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RobinSDK::handleOpenURL(row.url, recorder), row.handled) << row.url;
    EXPECT_TRUE(recorder->responses.empty());
    EXPECT_TRUE(recorder->requests.empty());
}

// An answer without "sdkversion" is read as 2.1; the object still arrives.
TEST_F(RobinTransferTest, AnAnswerWithoutVersionIsRead) {
    // The response also has no requestID, so an answer that belongs to no known request is still
    // delivered.
    RBSendMessageToRobinResponse response;
    putResponse(response, false);
    EXPECT_TRUE(RobinSDK::handleOpenURL(
        std::string("rb") + kRobinKey + "://response?id=" + response.responseID(), recorder));
    EXPECT_EQ(recorder->responses.size(), 1u);
}

// Answers another app could leave: a class off the accepted list, bytes cut
// short, an identity that is not the one named. Taken (YES), nothing called.
TEST_F(RobinTransferTest, HostileAnswersAreTakenWithoutACall) {
    // Encodes a complete archive under a class name the reader does not accept, so the refusal is
    // due to the class and not to damaged bytes.
    class Stranger final : public core::Coding {
    public:
        std::vector<std::string> classChain() const override { return {"RBEvilPayload"}; }
        void encodeWithCoder(core::KeyedArchiver& coder) const override {
            coder.encodeObject(Value("x"), "x");
        }
    };
    RBSendMessageToRobinResponse response;
    // With an app set, the items include an "app" entry, which the last part of this test
    // replaces.
    response.app = RobinSDK3rdApp::currentApp();
    const std::string id = response.responseID();
    std::vector<device::PasteboardItem> items = *response.transferObjectsForPasteboard();
    struct Row {
        const char* name;
        Bytes transferObject;
    };
    // An item is a list of type and bytes pairs, so this is the content of "transferObject". It is
    // kept because each row overwrites it and the last part needs it again.
    const Bytes good = items[0][0].second;
    // Each row goes wrong in one way. "another identity" is a complete response whose own ID
    // differs from the one in the URL; "no class" has the right ID but nothing to say which type
    // to build.
    const Row rows[] = {
        {"foreign class",
         *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(std::make_shared<Stranger>()))},
        {"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"not an archive", core::bytesFromString("hello")},
        {"another identity", *RBDataTransferObject::archive(RBSendMessageToRobinResponse().dictionary())},
        {"no class", *RBDataTransferObject::archive(Value::dictionary({{"responseID", id}}))},
    };
    for (const Row& row : rows) {
        items[0][0].second = row.transferObject;
        // Written anew for each row, because handling an answer empties the general board.
        general()->setItems(items);
        EXPECT_TRUE(RobinSDK::handleOpenURL(answerUrl(id), recorder)) << row.name;
        EXPECT_TRUE(recorder->responses.empty()) << row.name;
    }
    // A damaged "app" item only counts as missing.
    items[0][0].second = good;
    // The position depends on the order in which the items are written, so it is checked before
    // the bytes are replaced.
    ASSERT_EQ(items[1][0].first, "app");
    items[1][0].second = core::bytesFromString("bplist00garbage");
    general()->setItems(items);
    EXPECT_TRUE(RobinSDK::handleOpenURL(answerUrl(id), recorder));
    ASSERT_EQ(recorder->responses.size(), 1u);
    // The response arrives, but with no app, as the damaged item could not be read.
    EXPECT_FALSE(recorder->responses[0]->app);
}

// What happens to a send as Robin is there, old or missing.
TEST_F(RobinTransferTest, BranchesWhenRobinIsMissingOrOld) {
    // Missing, and the offer not allowed: NO, nothing shown.
    robinIs(false, false);
    auto quiet = robinTextRequest("x");
    // The flag belongs to the single request, so the next one, which leaves it alone, gets the
    // offer again.
    quiet->shouldOpenRobinAppInstallPageIfNotInstalled = false;
    EXPECT_FALSE(RobinSDK::sendRequest(quiet));
    EXPECT_TRUE(ui::test::alerts().empty());
    // Transfer object, app and version: the items are written before the app finds out whether
    // Robin can be opened.
    EXPECT_EQ(itemTypes(general()).size(), 3u); // the board stays written

    // Missing: the offer; declined, a -4 answer through the URL entry.
    auto declined = robinTextRequest("x");
    // True although nothing has reached Robin: the request was accepted and its outcome follows as
    // an answer.
    EXPECT_TRUE(RobinSDK::sendRequest(declined));
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, "未安装知更客户端，\n是否现在去下载？");
    EXPECT_EQ(ui::test::alerts()[0].buttons, (std::vector<std::string>{"以后再说", "现在下载"}));
    ASSERT_TRUE(ui::test::pressAlertButton("以后再说"));
    EXPECT_TRUE(recorder->responses.empty()); // on a later turn
    ui::test::settle();
    ASSERT_EQ(recorder->responses.size(), 1u);
    EXPECT_EQ(recorder->responses[0]->statusCode, -4);
    // The answer is made inside this app, yet it names the request, so the receiver can treat it
    // like one from Robin.
    EXPECT_EQ(recorder->responses[0]->requestID, std::optional<std::string>(declined->requestID()));
    EXPECT_EQ(recorder->responses[0]->className(), "RBSendMessageToRobinResponse");
    ASSERT_EQ(entry->arrived.size(), 1u);
    // The URL contains a response ID made during the send, so only the part naming the source is
    // compared.
    EXPECT_EQ(entry->arrived[0].substr(entry->arrived[0].rfind(" from ")), " from com.robin.microblog");

    // Accepted: the download page, the board removed.
    useSystem("6.1");
    // System 6.1 is used because the board then has a name of its own, and its removal can be seen
    // by looking it up.
    auto accepted = robinTextRequest("x");
    EXPECT_TRUE(RobinSDK::sendRequest(accepted));
    ASSERT_TRUE(named(accepted->pasteboardName()));
    ASSERT_TRUE(ui::test::pressAlertButton("现在下载"));
    EXPECT_EQ(opened().back(), "http://m.robin.example/download/iphone");
    EXPECT_FALSE(named(accepted->pasteboardName()));
    useSystem("7.0");

    // Only "larkrobin": a -99 answer through the URL entry, Robin as source.
    robinIs(true, false);
    // The declined offer left one response and one URL behind, which would upset the counts below.
    recorder->responses.clear();
    entry->arrived.clear();
    auto old = robinTextRequest("x");
    EXPECT_TRUE(RobinSDK::sendRequest(old));
    // The answer is delivered on a later turn, so the pending work has to run before the recorder
    // is looked at.
    ui::test::settle();
    ASSERT_EQ(recorder->responses.size(), 1u);
    EXPECT_EQ(recorder->responses[0]->statusCode, -99);
    EXPECT_EQ(recorder->responses[0]->requestID, std::optional<std::string>(old->requestID()));
    ASSERT_EQ(entry->arrived.size(), 1u);
    EXPECT_EQ(entry->arrived[0],
              answerUrl(recorder->responses[0]->responseID()) + " from com.robin.microblog");

    // An authorise request goes to the web authorisation instead.
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
    // The authorisation view is searched for in this window, so it has to be the key window before
    // the request is sent.
    window->makeKeyAndVisible();
    auto authorize = std::make_shared<RBAuthorizeRequest>();
    authorize->redirectURI = "http://www.lirvo.example/robin";
    EXPECT_TRUE(RobinSDK::sendRequest(authorize));
    auto webViews = ui::test::findViews<RBAuthorizeWebView>(*window);
    ASSERT_EQ(webViews.size(), 1u);
    // The pointers are compared: the view holds the very request that was sent and not a copy.
    EXPECT_EQ(webViews[0]->authorizeRequest(), authorize);
    webViews[0]->hide();

    // No key registered: NO and nothing written.
    RobinSDK::resetForTesting();
    // Emptied by hand, so that any item found after the refused send must come from it.
    general()->setItems({});
    // Robin is made fully available, which leaves the missing key as the only reason to refuse.
    robinIs(true, true);
    const std::size_t openings = opened().size();
    EXPECT_FALSE(RobinSDK::sendRequest(robinTextRequest("x")));
    EXPECT_EQ(general()->numberOfItems(), 0u);
    EXPECT_EQ(opened().size(), openings);
    // Nor does an object that fails its checks go anywhere.
    ASSERT_TRUE(RobinSDK::registerApp(std::string(kRobinKey)));
    // 300 narrow letters count as 300 / 2 = 150 words, over the limit of 140.
    EXPECT_FALSE(RobinSDK::sendRequest(robinTextRequest(std::string(300, 'a'))));
    EXPECT_EQ(general()->numberOfItems(), 0u);
}

// The share panel went away before the -99 answer arrived: nothing is called.
TEST_F(RobinTransferTest, AReceiverReleasedBeforeTheAnswerIsNotCalled) {
    // An old Robin makes the app answer itself on a later turn, which leaves time to release the
    // receiver in between.
    robinIs(true, false);
    // The fixture holds the recorder strongly and the URL entry only weakly. If weak has expired
    // after the reset, neither the SDK nor the waiting answer kept the receiver alive.
    std::weak_ptr<RobinRecorder> weak = recorder;
    EXPECT_TRUE(RobinSDK::sendRequest(robinTextRequest("x")));
    recorder.reset();
    ui::test::settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(entry->arrived.size(), 1u);
    EXPECT_EQ(general()->numberOfItems(), 0u); // read and removed all the same
}

// One entry per key: the same key again replaces it, another goes in front.
TEST_F(RobinTransferTest, TheRegisteredAppsBoardKeepsOneEntryPerKey) {
    // The boards move from memory to a folder so that the stored property list can be read from
    // outside. The registration made in SetUp stayed in memory, so the key is registered anew, and
    // a second time to show that its entry is replaced.
    support::TempDir folder;
    ASSERT_TRUE(device::PasteboardServer::useFolder(folder.path()));
    ASSERT_TRUE(RobinSDK::registerApp(std::string(kRobinKey)));
    ASSERT_TRUE(RobinSDK::registerApp(std::string(kRobinKey)));
    RobinSDK3rdApp other;
    other.appKey = "100200300";
    other.name = "Other";
    ASSERT_TRUE(RobinSDK::registerAppWithApp(other));
    EXPECT_FALSE(RobinSDK::registerApp(std::nullopt));

    const std::string board = folder.path() + "/Pasteboards/robinsdk_registed_apps/Board.plist";
    const std::string out = python("import plistlib, sys\n"
                                   "b = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                   "print(b['persistent'], [item for item in b['items']])\n",
                                   *core::FileSystem::readFile(board));
    // Each item prints as the list of its types, and the type is the app's key. The key registered
    // last stands first.
    EXPECT_EQ(out, "True [['100200300'], ['381920457']]");
    // This is the board and hides the fixture's URL entry of the same name for the rest of the
    // test.
    auto entry = named("robinsdk_registed_apps");
    ASSERT_TRUE(entry);
    const std::string app = plistlibArchive(item(entry, kRobinKey));
    EXPECT_NE(app.find("\"bundleID\": \"com.lirvo.client\""), std::string::npos) << app;
    // Bytes print as "<N bytes>", so the match up to "<" shows that an icon is there without
    // fixing its size.
    EXPECT_NE(app.find("\"iconData\": \"<"), std::string::npos) << app;
}

TEST_F(RobinTransferTest, QueryValueWithName) {
    struct Row {
        const char* name;
        const char* url;
        std::optional<std::string> value;
    };
    // The name is matched whole and without regard to case, so "ID" is found and "xid" is not, and
    // it may be given with its "=". It can stand at the start or after "?", "&" or "#", and the
    // value ends at "&" or "#". An empty value is a result; one that cannot be unescaped, such as
    // "%zz", gives nothing.
    const Row rows[] = {
        {"id", "rb1://response?id=1&x=2", "1"},
        {"id", "id=1&x", "1"},
        {"id", "rb1://response?xid=1", std::nullopt},
        {"id", "rb1://response?ID=Ab%20c#frag", "Ab c"},
        {"id=", "rb1://r?a=1#id=7&b", "7"},
        {"sdkversion", "rb1://r?id=1", std::nullopt},
        {"id", "rb1://r?id=", ""},
        {"id", "rb1://r?id=%zz", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RobinSDK::queryValueWithName(row.name, row.url), row.value) << row.url;
}

// Values are escaped as python's quote(value, safe='') escapes them.
TEST_F(RobinTransferTest, SerializeURLStringEscapesEachValue) {
    const std::string value = "a b&c=d#e/f?g+h!*'();:@$,%[]~-_.青禾";
    // The number is written as "5", and "text" has to stay before "n" for the comparison below to
    // hold, so the order given is kept and not sorted.
    const Value params = Value::dictionary({{"text", value}, {"n", 5}});
    const std::string quoted = python("import sys, urllib.parse\nprint(urllib.parse.quote(open(sys.argv[1], "
                                      "encoding='utf-8').read(), safe=''))\n",
                                      core::bytesFromString(value));
    EXPECT_EQ(RobinSDK::serializeURLString(std::string("http://h.example/p"), params),
              "http://h.example/p?text=" + quoted + "&n=5");
    // An existing query is continued with "&", and the new parameter goes in front of the
    // fragment; after "#top" it would be part of the fragment.
    EXPECT_EQ(RobinSDK::serializeURLString(std::string("http://h.example/p?a=1#top"),
                                           Value::dictionary({{"b", "2"}})),
              std::optional<std::string>("http://h.example/p?a=1&b=2#top"));
    EXPECT_EQ(RobinSDK::serializeURLString(std::nullopt, params), std::nullopt);
    // Both "&" and ";" separate pairs. A part needs exactly one "=" to count: "c" has none and
    // "d=1=2" has two, so both are dropped, while "e=" stays with an empty value.
    EXPECT_EQ(RobinSDK::queryDictionaryOfURLQuery("a=1;b=%E9%85%92&c&d=1=2&e="),
              Value::dictionary({{"a", "1"}, {"b", "酒"}, {"e", ""}}));
}

// The refusals are told in the log only in debug mode.
TEST_F(RobinTransferTest, RefusalsAreLoggedInDebugModeOnly) {
    // Drops the key registered in SetUp, so the sends below are refused for the lack of one.
    RobinSDK::resetForTesting();
    {
        // The inner block ends this capture before debug mode is switched on, so the two logs stay
        // apart.
        core::Log::Capture log;
        EXPECT_FALSE(RobinSDK::sendRequest(robinTextRequest("x")));
        EXPECT_EQ(log.text(), "");
    }
    RobinSDK::enableDebugMode(true);
    core::Log::Capture log;
    EXPECT_FALSE(RobinSDK::sendRequest(robinTextRequest("x")));
    EXPECT_TRUE(log.contains("RobinSDK send RBSendMessageToRobinRequest error : 尚未注册第三方应用，请先调用 "
                             "[RobinSDK registerApp:] 方法注册"))
        << log.text();
    // With a key registered again, the next send gets past that refusal and fails on its missing
    // message instead.
    ASSERT_TRUE(RobinSDK::registerApp(std::string(kRobinKey)));
    EXPECT_FALSE(RobinSDK::sendRequest(RBSendMessageToRobinRequest::requestWithMessage(nullptr)));
    EXPECT_TRUE(log.contains("RobinSDK send RBSendMessageToRobinRequest error : 请求中的消息体不能为空"))
        << log.text();
}

// Robin's own requests: one this app takes reaches the receiver; one it
// cannot take is answered -99 half a second later, which as documented is a
// plain response no app may send, so nothing leaves.
TEST_F(RobinTransferTest, RequestsOfRobin) {
    // The system is 7.0 here, so Robin's request is left on the general board, like an answer.
    RBProvideMessageForRobinRequest wanted;
    general()->setItems(*wanted.transferObjectsForPasteboard());
    EXPECT_TRUE(RobinSDK::handleOpenURL(std::string("rb") + kRobinKey + "://request?id=" + wanted.requestID(),
                                        recorder));
    ASSERT_EQ(recorder->requests.size(), 1u);
    EXPECT_EQ(recorder->requests[0]->className(), "RBProvideMessageForRobinRequest");

    auto message = RBMessageObject::message();
    message->text = "x";
    // This class can be sent but not received, so when it comes in from Robin the app cannot take
    // it.
    auto unwanted = RBSendMessageToRobinRequest::requestWithMessage(message);
    general()->setItems(*unwanted->transferObjectsForPasteboard());
    // Counted before the URL is handled, so that an opening made at once would be noticed as well
    // as a delayed one.
    const std::size_t openings = opened().size();
    EXPECT_TRUE(RobinSDK::handleOpenURL(
        std::string("rb") + kRobinKey + "://request?id=" + unwanted->requestID(), recorder));
    EXPECT_EQ(recorder->requests.size(), 1u);
    // 0.6 seconds take the clock past the half second of delay; with less, the check below would
    // pass before the answer was even tried.
    ui::test::advance(0.6);
    EXPECT_EQ(opened().size(), openings);

    // The answer to the wanted request goes to Robin.
    auto answer = RBProvideMessageForRobinResponse::responseWithMessage(message);
    // Links the answer to the request received above, which Robin knows by this identity.
    answer->requestID = wanted.requestID();
    EXPECT_TRUE(RobinSDK::sendResponse(answer));
    // The host is "response" and the id is the answer's own, not that of the request it belongs
    // to.
    EXPECT_EQ(opened().back(), "robinsdk://response?id=" + answer->responseID() + "&sdkversion=2.2");
}
