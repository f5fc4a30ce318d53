/*
 * Tests the message hand-over between the client and a simulated Kitezone application. A request
 * is an archived record placed on the general pasteboard, announced by a URL that names the board
 * and the item type; opening that URL makes the client decode the item and pass the request to the
 * session delegate. Answers return the same way under Kitezone's own scheme. Tests that send a
 * request must call pump() before reading urls->answers, session->requests or
 * kitezone->responses(). The rest call the parsing, packing and sending functions directly and
 * compare the board before and after.
 */
#include "KiteHandOverTestSupport.h"

#include "apps/KeyedArchive.h"
#include "connect/HeronApiInterface.h"
#include "connect/HeronApiResp.h"
#include "connect/HeronApiUtil.h"
#include "connect/HeronBaseMessageObj.h"
#include "connect/HeronDataMgr.h"
#include "connect/HeronMessagePack.h"
#include "connect/HeronMessageParse.h"
#include "connect/HeronTextMessageObjV1.h"
#include "connect/HeronUrlDecoder.h"
#include "core/Digest.h"
#include "core/Log.h"

namespace lirvo::testing {
namespace {

using kite::KiteConnectDesk;

// The scheme is "heron", the app id 100392817 and ".content"; openThirdApp builds the same form in
// PackingAndProbes.
constexpr const char* kMessageScheme = "heron100392817.content";

class HeronMessagesTest : public KiteHandOverTest {
protected:
    // The base fixture comes first because the later steps use what it prepares. Kitezone ends up
    // installed for every test here, so a test that needs it absent has to uninstall it, as
    // SendingAResponse does.
    void SetUp() override {
        KiteHandOverTest::SetUp();
        HeronBaseMessageObj::registerClasses();
        registerFacade();
        kitezone->install();
    }
    // The client's pasteboard type: the MD5 of its bundle identifier.
    static std::string clientType() { return core::Digest::md5Hex("com.lirvo.client"); }
    // The chain lists the archived object's class name first and its ancestors after it, nearest
    // first. ClassSubstitution varies it to see which name decoding settles on.
    static core::Value textRequest(std::vector<std::string> chain, std::int32_t platform, std::int32_t seq) {
        return KiteConnectDesk::request(std::move(chain), platform, seq,
                                        core::Value::array({KiteConnectDesk::textMessage("hello")}));
    }
    // A request of the given platform, as it reads back from an archive.
    static std::shared_ptr<HeronApiReq> decodedRequest(std::int32_t platform) {
        // Going through a real archive gives the object the decoder would produce, not one filled
        // in by hand. The sequence number is fixed at 9, and callers check the result for null
        // before using it.
        return HeronApiReq::fromArchive(
            *apps::KeyedArchive::writeRoot(KiteConnectDesk::request({"HeronApiReq"}, platform, 9)));
    }
};

TEST_F(HeronMessagesTest, UtilAndDecoder) {
    EXPECT_EQ(HeronApiUtil::md5(std::string("kHeronApiPastBoard")),
              core::Digest::md5Hex("kHeronApiPastBoard"));
    // A fixed digest pins the algorithm and the lower-case hex form; the check above only shows
    // that two functions agree.
    EXPECT_EQ(HeronApiUtil::md5(std::string("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_FALSE(HeronApiUtil::md5(std::nullopt));
    EXPECT_TRUE(HeronApiUtil::listHolds(HeronApiUtil::scheme("heronApiIdentifier"), kMessageScheme));
    // An undeclared name gives a null value, not an empty list.
    EXPECT_TRUE(HeronApiUtil::scheme("noSuchType").isNull());

    // The query covers the awkward pairs. "a" occurs twice and the later value, 2, wins; "b=x=y"
    // is cut at its first equals sign, leaving "x=y"; "c" has no equals sign and is dropped; "d="
    // stays with an empty value. The path comes back without its leading slash.
    auto decoder = HeronUrlDecoder::decoderWithUrl(std::string("s://h/p/q?a=1&b=x=y&c&a=2&d="));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->scheme(), "s");
    EXPECT_EQ(decoder->host(), "h");
    EXPECT_EQ(decoder->path(), "p/q");
    EXPECT_EQ(decoder->queryItem().get("a").stringValue(), "2");
    EXPECT_EQ(decoder->queryItem().get("b").stringValue(), "x=y");
    EXPECT_EQ(decoder->queryItem().get("d").stringValue(), "");
    EXPECT_TRUE(decoder->queryItem().get("c").isNull());
    // A lone slash counts as no path at all, not as an empty one.
    EXPECT_FALSE(HeronUrlDecoder::decoderWithUrl(std::string("s://h/"))->path());
    // Without a query the items are still a dictionary, so a lookup needs no null check first.
    EXPECT_TRUE(HeronUrlDecoder::decoderWithUrl(std::string("s://h"))->queryItem().isDictionary());
    EXPECT_FALSE(HeronUrlDecoder::decoderWithUrl(std::nullopt));
}

// Which URLs are message URLs of this application.
TEST_F(HeronMessagesTest, MessageUrlsRecognised) {
    const std::string query = "?kPastboardName=x&kPastboardType=y";
    struct Row {
        std::string url;
        bool recognised;
    };
    // Scheme, host and path must all match. The host is spelled kHeroReqContent for requests and
    // responses alike, and the path tells the two apart. The last row uses the scheme on which
    // Kitezone receives its answers, which the client must not claim.
    const std::vector<Row> rows = {
        {std::string(kMessageScheme) + "://kHeroReqContent/kHeronReqContent" + query, true},
        {std::string(kMessageScheme) + "://kHeroReqContent/kHeronRespContent" + query, true},
        {std::string(kMessageScheme) + "://kHeronReqContent/kHeronReqContent" + query,
         false}, // host with the n
        {std::string(kMessageScheme) + "://kHeroReqContent/other" + query, false},
        {std::string(kAppScheme) + "://kHeroReqContent/kHeronReqContent" + query, false}, // undeclared
        {"heronapi.kitezone.reqContent://kHeroReqContent/kHeronReqContent" + query, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        // Both entry points must give the same verdict, since either may be asked about an
        // incoming URL.
        EXPECT_EQ(HeronApiInterface::canOpenURL(row.url), row.recognised);
        EXPECT_EQ(HeronOAuth::CanHandleOpenURL(row.url), row.recognised);
    }
    // Not recognised: nothing is read off the board.
    device::Pasteboard::generalPasteboard()->setData(core::bytesFromString("keep"), "y");
    // The query names type "y", the item just stored. Parsing empties what it reads, so "keep"
    // survives only if the URL is rejected before the board is touched.
    EXPECT_FALSE(HeronMessageParse::parseHeronMessage(std::string(kMessageScheme) +
                                                      "://kHeronReqContent/kHeronReqContent" + query));
    EXPECT_EQ(device::Pasteboard::generalPasteboard()->dataForPasteboardType("y"),
              core::bytesFromString("keep"));
}

// A request is read once: the second opening of the same URL finds the item emptied.
TEST_F(HeronMessagesTest, ARequestIsHandledOnce) {
    const std::string url = kitezone->sendRequest(textRequest({"HeronApiReq"}, 1, 7));
    pump();
    EXPECT_EQ(urls->answers.back(), url + ": YES");
    // The session delegate does not take requests: nothing is answered.
    EXPECT_TRUE(kitezone->responses().empty());
    const auto item = device::Pasteboard::generalPasteboard()->dataForPasteboardType(
        core::Digest::md5Hex(kitezone::KitezoneApp::kBundleIdentifier));
    // The item still exists but holds zero bytes: reading clears the content and leaves the type
    // in place.
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->empty());

    core::Log::Capture log;
    // openURL reports that the URL was delivered, which is separate from the client's own answer;
    // that arrives after pump() and is NO because an empty item cannot be decoded.
    EXPECT_TRUE(kitezone->openURL(url));
    pump();
    EXPECT_EQ(urls->answers.back(), url + ": NO");
    EXPECT_TRUE(log.contains(HeronMessageParse::kDecodeFailedLog));
}

// The sender's own subclasses read as the nearest record class; nothing
// outside the record classes is made, even a class the program knows.
TEST_F(HeronMessagesTest, ClassSubstitution) {
    // The delegate must accept requests here, or session->requests would stay empty for the
    // decodable rows too.
    session->takesRequests = true;
    struct Row {
        const char* name;
        std::vector<std::string> chain;
        bool decoded;
    };
    // Decoding walks the chain until it meets a record class. For KZHeronApiReqV2 the first name
    // is unknown and the second, HeronApiReq, is used; KZRequest and KZBase lead nowhere.
    const std::vector<Row> rows = {
        {"the record class", {"HeronApiReq"}, true},
        {"a subclass of its own", {"KZHeronApiReqV2", "HeronApiReq"}, true},
        {"no record class", {"KZRequest", "KZBase"}, false},
        {"a known class that is no record", {"APIResponse"}, false},
    };
    // Registration gives the last row its meaning: APIResponse is then refused for not being a
    // record class, not merely for being unknown.
    APIResponse::registerClass();
    // Rows use sequence numbers 21 to 24, so the nSeq check ties a received request to its own
    // row.
    std::int32_t seq = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        session->requests.clear();
        core::Log::Capture log;
        const std::string url = kitezone->sendRequest(textRequest(row.chain, 1, ++seq));
        pump();
        EXPECT_EQ(urls->answers.back(), url + (row.decoded ? ": YES" : ": NO"));
        EXPECT_EQ(log.contains(HeronMessageParse::kDecodeFailedLog), !row.decoded);
        if (!row.decoded) {
            EXPECT_TRUE(session->requests.empty());
            continue;
        }
        ASSERT_EQ(session->requests.size(), 1u);
        const auto& request = session->requests[0];
        EXPECT_EQ(request->nSeq(), seq);
        EXPECT_EQ(request->nPlatform(), 1);
        EXPECT_EQ(request->sAppID(), "100392817");
        ASSERT_EQ(request->arrMessage().size(), 1u);
        // The list holds base pointers; the cast shows that the nested message was rebuilt as its
        // own class.
        auto text = std::dynamic_pointer_cast<HeronTextMessageObjV1>(request->arrMessage()[0]);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->sText(), "hello");
    }
}

// A delegate that declines a request makes one answer with code -1.
TEST_F(HeronMessagesTest, ADeclinedRequestIsAnswered) {
    // An explicit false differs from leaving the delegate untouched: in ARequestIsHandledOnce the
    // untouched one leads to no answer.
    session->takesRequests = false;
    const std::string url = kitezone->sendRequest(textRequest({"HeronApiReq"}, 1, 31));
    pump();
    EXPECT_EQ(urls->answers.back(), url + ": YES");
    ASSERT_EQ(kitezone->responses().size(), 1u);
    const auto& response = kitezone->responses()[0];
    EXPECT_EQ(response.retCode(), -1);
    EXPECT_EQ(response.type, clientType());
    EXPECT_EQ(response.url,
              "heronapi.kitezone.reqContent://kHeroReqContent/kHeronRespContent?kPastboardName=" +
                  std::string(device::Pasteboard::kGeneralPasteboardName) +
                  "&kPastboardType=" + clientType());
    // Python reads the same off the board.
    const auto item = device::Pasteboard::generalPasteboard()->dataForPasteboardType(clientType());
    ASSERT_TRUE(item);
    // The script follows the archive's references from the top object to the response and then to
    // objReq. The original request travels inside the answer, so its sequence number 31 and
    // platform 1 can be matched by the receiver.
    EXPECT_EQ(python(std::string(kArchiveReader) +
                         "r = ref(a['$top']['object'])\n"
                         "q = ref(r['objReq'])\n"
                         "print(ref(r['$class'])['$classname'], r['nRetCode'], q['nSeq'], "
                         "q['nPlatform'])\n",
                     *item),
              "HeronApiResp -1 31 1");

    // A delegate that takes it: no answer.
    session->takesRequests = true;
    // The count stays at one, the answer to request 31.
    kitezone->sendRequest(textRequest({"HeronApiReq"}, 1, 32));
    pump();
    EXPECT_EQ(kitezone->responses().size(), 1u);
}

TEST_F(HeronMessagesTest, SendingAResponse) {
    auto board = device::Pasteboard::generalPasteboard();
    struct Row {
        const char* name;
        std::vector<std::string> zoneSchemes; // empty: not installed
        std::int32_t platform;
        int code;
        bool written;
    };
    // Only platform 1 is sent; 0 and 2 are refused even with Kitezone fully installed. The last
    // row installs Kitezone with a scheme that shows its presence but not the message interface,
    // which yields a code of its own.
    const std::vector<Row> rows = {
        {"sent", kitezone::KitezoneApp::allSchemes(), 1, HeronApiInterface::kSent, true},
        {"the Kite application's request", kitezone::KitezoneApp::allSchemes(), 0,
         HeronApiInterface::kOpenRefused, false},
        {"another platform", kitezone::KitezoneApp::allSchemes(), 2, HeronApiInterface::kOpenRefused, false},
        {"Kitezone missing", {}, 1, HeronApiInterface::kKitezoneMissing, false},
        {"Kitezone without the interface", {"mkitezone"}, 1, HeronApiInterface::kKitezoneWithoutApi, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removing Kitezone first keeps one row's schemes from leaking into the next.
        kitezone->uninstall();
        if (!row.zoneSchemes.empty()) {
            kitezone->useSchemes(row.zoneSchemes);
            kitezone->install();
        }
        // Stands for something the user copied. A send that fails must leave it alone, which the
        // comparison at the end of the loop checks.
        board->setData(core::bytesFromString("user's copy"), "public.utf8-plain-text");
        auto request = decodedRequest(row.platform);
        ASSERT_TRUE(request);
        EXPECT_EQ(HeronApiInterface::sendRespMessageToHeronApp(HeronApiResp::respFromReq(request)), row.code);
        EXPECT_EQ(board->string() != "user's copy", row.written);
    }
    EXPECT_EQ(HeronApiInterface::sendRespMessageToHeronApp(nullptr), HeronApiInterface::kNoResponse);

    // A plain message whose name is too long makes the list invalid.
    kitezone->useSchemes(kitezone::KitezoneApp::allSchemes());
    auto request = decodedRequest(1);
    auto message = std::make_shared<HeronBaseMessageObj>(0);
    // One character over the limit kMi, the shortest name that fails.
    message->setSName(std::string(HeronBaseMessageObj::kMi + 1, 'n'));
    request->setArrMessage({message});
    EXPECT_EQ(HeronApiInterface::sendRespMessageToHeronApp(HeronApiResp::respFromReq(request)),
              HeronApiInterface::kInvalidMessage);
    EXPECT_FALSE(HeronMessagePack::messageVaild(request));
    // A message class has its own test and passes here.
    auto text = std::make_shared<HeronTextMessageObjV1>();
    text->setSName(std::string(HeronBaseMessageObj::kMi + 1, 'n'));
    request->setArrMessage({text});
    EXPECT_TRUE(HeronMessagePack::messageVaild(request));
}

TEST_F(HeronMessagesTest, PackingAndProbes) {
    const core::Bytes data = core::bytesFromString("record");
    // The falsy result does not mean that nothing was stored: the bytes are on the board under the
    // client's type, and the next call replaces them.
    EXPECT_FALSE(HeronMessagePack::packHeronRespMessage(data, 0));
    EXPECT_EQ(device::Pasteboard::generalPasteboard()->dataForPasteboardType(clientType()), data);
    EXPECT_FALSE(HeronMessagePack::packHeronReqMessage(core::bytesFromString("other"), std::string("1")));
    EXPECT_EQ(device::Pasteboard::generalPasteboard()->dataForPasteboardType(clientType()),
              core::bytesFromString("other"));
    EXPECT_FALSE(HeronMessagePack::dataWithHeronReqMessage(std::make_shared<HeronTextMessageObjV1>()));

    // Of the platforms tried, only 1 reports an installed application, matching the rows of
    // SendingAResponse.
    EXPECT_TRUE(HeronApiInterface::isHeronAppInstall(1));
    EXPECT_TRUE(HeronApiInterface::isHeronAppSupportHeronApi(1));
    EXPECT_FALSE(HeronApiInterface::isHeronAppInstall(0));
    EXPECT_FALSE(HeronApiInterface::isHeronAppInstall(2));
    EXPECT_EQ(HeronApiInterface::sendRespMessaageToThirdApp(nullptr, std::nullopt), 2);
    EXPECT_FALSE(HeronApiInterface::getHeronAppInstallUrl(1));
    HeronApiInterface::openThirdApp(std::string("100392817"));
    EXPECT_EQ(lastOpened(), "heron100392817.content://");
    // The id is kept in the shared data centre, where other code can read it back.
    HeronApiInterface::registApp(std::string("100392817"));
    EXPECT_EQ(HeronDataMgr::dataCenter().appId(), "100392817");
}

} // namespace
} // namespace lirvo::testing
