/*
 * Sends shares through KiteApi to a simulated Kite application and checks the result codes, what
 * Kite receives and what happens when Kite can't take the share. A send may hand the share over
 * through the URL and a pasteboard, fetch a preview picture first, or fall back to a web page in
 * the browser. Hand-over and page opening happen on later turns of the main loop, so tests settle
 * before they count shares or pages. Time-outs run on the manual clock, while the preview
 * downloads go through a real local server. The last test follows the web page's return URL back
 * to the delegate.
 */
#include "KiteShareTestSupport.h"

#include "connect/KiteApi.h"
#include "connect/KiteApiInterface.h"
#include "connect/KiteApiInterfaceDelegate.h"
#include "connect/KiteApiMessage.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiTask.h"
#include "connect/KiteApiTextObject.h"
#include "connect/KiteBaseReq.h"
#include "connect/KiteBaseResp.h"
#include "core/DateFormat.h"
#include "core/Log.h"
#include "core/Url.h"
#include "device/Browser.h"
#include "device/InstalledApps.h"
#include "device/Pasteboard.h"
#include "imaging/Bitmap.h"
#include "imaging/PngEncoder.h"
#include "kite/KiteApp.h"
#include "phone/InterAppWorld.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TestHttpServer.h"

#include <future>

namespace lirvo::testing {
namespace {

constexpr const char* kAppId = "100392817";
// This scheme turns up again as callback_name in the share URL and as the scheme of the URLs that
// return to the application.
constexpr const char* kScheme = "heron100392817";

// The same size has to give the same bytes on each call: the server routes take Content-Length
// from one call and the body from another, and a test compares the received size with a further
// call.
std::string png(int width, int height) {
    auto bytes = imaging::PngEncoder::encode(*imaging::Bitmap::filled(width, height, 200, 30, 30, 255));
    return core::stringFromBytes(*bytes);
}

// Per test: Asia/Shanghai under the manual clock, system 7.0, Kite installed
// with its full set of schemes, the application registered with it.
class KiteShareSendTest : public KiteShareTest {
protected:
    void SetUp() override {
        // This comes first because it resets KiteApiDatastore, and the application id and scheme
        // registered below would be lost if it ran after them.
        KiteShareTest::SetUp();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
        phone::InterAppWorld::Options options;
        options.appSwitching = false;
        ASSERT_TRUE(phone::InterAppWorld::setUp(options));
        kite = std::make_shared<kite::KiteApp>();
        kite->install();
        KiteApi::registerKiteConnectAppId(kAppId);
        KiteApi::registerPluginWithId(kScheme);
        server.route("/preview.png", [](const support::TestHttpRequest&) {
            return support::TestHttpReply::rawBytes(
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                std::to_string(png(30, 20).size()) + "\r\n\r\n" + png(30, 20));
        });
        // The handler blocks until a test or TearDown fulfils the promise. That keeps the download
        // open for as long as a test needs while the main loop goes on running.
        server.route("/held.png", [this](const support::TestHttpRequest&) {
            release.wait();
            return support::TestHttpReply::rawBytes(
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(png(30, 20).size()) + "\r\n\r\n" +
                png(30, 20));
        });
    }
    void TearDown() override {
        // A handler still waiting in the /held.png route is let go before anything is taken down.
        // Setting a promise twice throws, so a test that releases the download itself has to leave
        // a fresh promise here.
        releaser.set_value();
        ui::test::settle();
        phone::InterAppWorld::tearDown();
        KiteShareTest::TearDown();
    }

    std::shared_ptr<KiteApiMessage> newsWithPreviewURL(const std::string& path) {
        auto news = KiteApiNewsObject::objectWithPreviewURL("http://h.example/hotel/7", "上海外滩酒店",
                                                            "近外滩", server.url(path));
        return KiteApiMessage::messageWithObject(news);
    }
    int send(KiteApiObjectPtr object, std::uint32_t type = 5) {
        return KiteApi::sendMessage(KiteApiMessage::messageWithObject(std::move(object), type));
    }
    // Settles first, because a share reaches Kite only after the send call has returned. The count
    // runs from the start of the test and is not reset between calls.
    std::size_t sharesReceived() {
        ui::test::settle();
        return kite->shares().size();
    }

    support::ManualClock clock;
    support::TestHttpServer server;
    std::promise<void> releaser;
    // Must stay declared after the promise, since members are initialised in declaration order and
    // this one takes its future from it. It is a shared future because several requests may wait
    // on it.
    std::shared_future<void> release{releaser.get_future().share()};
    std::shared_ptr<kite::KiteApp> kite;
};

TEST_F(KiteShareSendTest, SendResultTable) {
    auto text = [] { return KiteApiTextObject::objectWithText("住在外滩"); };
    auto news = [] {
        return KiteApiNewsObject::objectWithURL("http://h.example/hotel/7", "上海外滩酒店", "近外滩",
                                                core::Bytes{1});
    };
    // Kite missing.
    kite->uninstall();
    // With Kite not installed, a text has nowhere to go and gives 1. A news link can be shared
    // through the web page instead, so it gives 0, the same code as a share handed to Kite.
    EXPECT_EQ(send(text()), 1);
    EXPECT_EQ(send(news()), 0);
    EXPECT_EQ(device::Browser::shared()->pages().size(), 0u); // the page opens on the next turn
    ui::test::settle();
    ASSERT_EQ(device::Browser::shared()->pages().size(), 1u);
    EXPECT_EQ(device::Browser::shared()->pages()[0].url.rfind("http://openmobile.kite.example/api/check?", 0),
              0u);

    // An old Kite: "mkite" without "mkiteapi".
    kite->becomeOld();
    kite->install();
    EXPECT_EQ(send(news()), 0);
    // With an old Kite the text gives 2, not 1, so callers can tell "too old" from "not
    // installed". The news share opens a web page again, which makes two pages and still no share
    // in Kite.
    EXPECT_EQ(send(text()), 2);
    ui::test::settle();
    EXPECT_EQ(device::Browser::shared()->pages().size(), 2u);
    EXPECT_EQ(kite->shares().size(), 0u);

    // A full Kite.
    kite->useSchemes({"mkite", "mkiteapi", "mkiteapiwallet"});
    // Without a registered scheme the result is 6 even though the object is null as well. The
    // scheme is judged before the object, because the same null object gives 4 once the scheme is
    // back.
    KiteApiDatastore::instance().scheme.reset();
    EXPECT_EQ(send(nullptr, 1), 6);
    KiteApi::registerPluginWithId(kScheme);
    {
        core::Log::Capture log;
        EXPECT_EQ(send(text(), 3), 3);
        EXPECT_TRUE(log.contains("parame error: illegal message type"));
    }
    {
        core::Log::Capture log;
        EXPECT_EQ(send(nullptr), 4);
        EXPECT_TRUE(log.contains("param error: nil object"));
    }
    {
        core::Log::Capture log;
        auto long_title = news();
        // One more than the 128 units a title may have. Two log lines are expected: one names the
        // limit that was broken, the other reports the object as illegal, and the caller sees only
        // the code 5.
        long_title->title = std::string(129, 't');
        EXPECT_EQ(send(long_title), 5);
        EXPECT_TRUE(log.contains("param error: title is too long"));
        EXPECT_TRUE(log.contains("param error: illegal object param"));
    }
    EXPECT_EQ(send(news()), 0);
    // A count of one also proves that none of the refused sends above reached Kite.
    EXPECT_EQ(sharesReceived(), 1u);

    // Through the public face: only a send request of type 1.
    EXPECT_EQ(KiteApiInterface::sendReq(nullptr), -1);
    EXPECT_EQ(KiteApiInterface::sendReq(GetMessageFromKiteReq::req()), -1);
    EXPECT_EQ(KiteApiInterface::sendReq(SendMessageToKiteReq::reqWithContent(text())), 0);
    EXPECT_EQ(sharesReceived(), 2u);
}

TEST_F(KiteShareSendTest, PreviewFetchedThenSentOnce) {
    // The code 7 means the share is waiting for its preview picture. Nothing has reached Kite at
    // this point, and the share follows when the download is done.
    EXPECT_EQ(KiteApi::sendMessage(newsWithPreviewURL("/preview.png")), 7);
    EXPECT_EQ(sharesReceived(), 0u);
    ASSERT_TRUE(support::spinMainUntil([&] { return kite->shares().size() == 1; }, 10));
    EXPECT_EQ(kite->shares()[0].largeData.get("previewimagedata").asData().size(), png(30, 20).size());
    // Moves past the point where a pending fetch would time out, which the next test places
    // between 4.9 and 5.1. A time-out left running after a finished download would send the share
    // a second time.
    ui::test::advance(6);
    EXPECT_EQ(kite->shares().size(), 1u);
    EXPECT_FALSE(KiteApiTask::slotTaken());
}

TEST_F(KiteShareSendTest, HeldPreviewGoesOutWithoutPictureAtTheTimeOutAndOnlyOnce) {
    EXPECT_EQ(KiteApi::sendMessage(newsWithPreviewURL("/held.png")), 7);
    ui::test::settle();
    EXPECT_TRUE(KiteApiTask::slotTaken());
    // A second share while the first download is held goes out at once,
    // without the preview picture.
    EXPECT_EQ(KiteApi::sendMessage(newsWithPreviewURL("/held.png")), 7);
    EXPECT_EQ(sharesReceived(), 1u);
    EXPECT_FALSE(kite->shares()[0].largeData.contains("previewimagedata"));
    // Without a picture the large data is still a dictionary, not null, so Kite finds a readable
    // value on the board.
    EXPECT_TRUE(kite->shares()[0].largeData.isDictionary());

    ui::test::advance(4.9);
    EXPECT_EQ(kite->shares().size(), 1u);
    ui::test::advance(0.2);
    EXPECT_EQ(sharesReceived(), 2u);
    EXPECT_FALSE(kite->shares()[1].largeData.contains("previewimagedata"));
    // The picture arriving after the time-out sends nothing more.
    releaser.set_value();
    // TearDown sets the promise again, which would throw on the one just used. The routes keep the
    // old shared future, which is now ready, so later requests to the held route no longer block.
    releaser = std::promise<void>();
    support::spinMainFor(0.3);
    EXPECT_EQ(sharesReceived(), 2u);
    EXPECT_FALSE(KiteApiTask::slotTaken());
}

TEST_F(KiteShareSendTest, KiteReadsTheNewsShareAsPythonDoes) {
    KiteApi::registerKiteConnectOpenId("OPENID42");
    // The link contains & and =, which would break the query apart if it were put in as it is. It
    // arrives whole because title, description and link travel as Base64.
    auto news = KiteApiNewsObject::objectWithURL("http://h.example/hotel/7?a=1&b=2", "上海外滩酒店",
                                                 "近外滩・江景", core::Bytes(2048, 0x5a));
    EXPECT_EQ(send(news), 0);
    ASSERT_EQ(sharesReceived(), 1u);
    const auto& share = kite->shares()[0];
    EXPECT_EQ(share.decoded.get("title").asString(), "上海外滩酒店");
    EXPECT_EQ(share.decoded.get("url").asString(), "http://h.example/hotel/7?a=1&b=2");
    EXPECT_FALSE(share.fromGeneralBoard);
    ASSERT_EQ(share.registeredSchemes.size(), 1u);
    EXPECT_NE(share.registeredSchemes[0].find(":heron100392817"), std::string::npos);

    // The query is split by hand at & and at the first =, so Base64 padding at the end of a value
    // stays with it. No percent-decoding is done, which means the values have to be in the URL as
    // plain Base64.
    std::string program =
        "import base64,sys\n"
        "q = sys.argv[1].split('?', 1)[1]\n"
        "d = dict(p.split('=', 1) for p in q.split('&'))\n"
        "print(d['file_type'], d['callback_name'], d['openId'], d['objectlocation'],"
        " base64.b64decode(d['title']).decode(), base64.b64decode(d['description']).decode(),"
        " base64.b64decode(d['url']).decode(), 'generalpastboard' in d)\n";
    // The URL is passed to the shell inside single quotes, which keeps ? and & from being
    // interpreted; an argument with a single quote of its own would not work here.
    EXPECT_EQ(pythonWith(program, share.url), "news heron100392817 OPENID42 pasteboard 上海外滩酒店 "
                                              "近外滩・江景 http://h.example/hotel/7?a=1&b=2 False");
    auto board = device::Pasteboard::pasteboardWithName(KiteApiDatastore::kApiLargeDataBoard, false);
    ASSERT_TRUE(board);
    // The preview picture is not part of the URL. It lies on the named board as a keyed archive of
    // a dictionary with one key, and the 2048 is the length of the bytes given to the news object.
    std::string reader =
        std::string(kArchiveReader) +
        "o, d = root(open(sys.argv[1],'rb').read())\n"
        "print(cls(o, d), [ref(o, k) for k in d['NS.keys']], len(ref(o, d['NS.objects'][0])))\n";
    EXPECT_EQ(python(reader, *board->dataForPasteboardType(KiteApiDatastore::kApiLargeDataBoard)),
              "NSMutableDictionary ['previewimagedata'] 2048");
}

TEST_F(KiteShareSendTest, NewerKiteReadsTheLargeDataFromTheGeneralBoard) {
    // Switches the simulated Kite to the general pasteboard. The sender has to notice this and say
    // so with generalpastboard=1 in the query, which the share in the previous test does not
    // carry.
    kite->useGeneralBoard();
    device::Pasteboard::generalPasteboard()->setString("the user's copy");
    auto news = KiteApiNewsObject::objectWithURL("http://h.example/hotel/7", "T", "D", core::Bytes(10, 1));
    EXPECT_EQ(send(news), 0);
    ASSERT_EQ(sharesReceived(), 1u);
    const auto& share = kite->shares()[0];
    EXPECT_TRUE(share.fromGeneralBoard);
    EXPECT_EQ(share.query.get("generalpastboard").asString(), "1");
    EXPECT_EQ(share.largeData.get("previewimagedata").asData().size(), 10u);
    // As Kite expects, the share replaced the user's clipboard.
    EXPECT_FALSE(device::Pasteboard::generalPasteboard()->string());
}

// Keeps answers in order of arrival, which the web page test relies on when it checks them by
// index. That test passes it by raw pointer, so it has to live until the last URL is handled.
class RecordingKiteDelegate final : public KiteApiInterfaceDelegate {
public:
    std::vector<std::shared_ptr<KiteBaseResp>> responses;
    int requests{0};
    void onReq(const std::shared_ptr<KiteBaseReq>&) override { ++requests; }
    void onResp(const std::shared_ptr<KiteBaseResp>& resp) override { responses.push_back(resp); }
};

TEST_F(KiteShareSendTest, WebSharePageAndItsReturn) {
    kite->uninstall();
    auto news = [](std::string title) {
        return KiteApiNewsObject::objectWithPreviewURL("http://h.example/hotel/7", std::move(title),
                                                       std::string(205, 's'), "http://p.example/a.png");
    };
    std::string title45;
    // Makes 45 characters that take 135 bytes in UTF-8. The page receives 39 whole characters, so
    // the cut counts characters and does not split one in the middle.
    for (int i = 0; i < 45; ++i)
        title45 += "店";
    EXPECT_EQ(send(news(title45)), 0);
    EXPECT_EQ(send(news(std::string(40, 'a'))), 0);
    ui::test::settle();
    auto pages = device::Browser::shared()->pages();
    ASSERT_EQ(pages.size(), 2u);
    // parse_qsl undoes the percent-escapes, so the printed lengths are those of the decoded text.
    // The summary goes in with 205 characters and comes out with 199.
    std::string program =
        "import sys, urllib.parse as u\n"
        "p = u.urlsplit(sys.argv[1]); q = dict(u.parse_qsl(p.query))\n"
        "print(p.netloc, p.path, len(q['title']), len(q['summary']), q['targeturl'], q['appId'],"
        " q['page'], q['style'], q['imageUrl'], q['sdkv'], q['sdkp'])\n";
    EXPECT_EQ(
        pythonWith(program, pages[0].url),
        "openmobile.kite.example /api/check 39 199 http://h.example/hotel/7 100392817 shareindex.html 9 "
        "http://p.example/a.png 1.8 i");
    // A title of exactly 40 passes uncut, although a longer one ends up with 39. The first 44
    // characters of the output reach just past the two lengths, into the start of the target link.
    EXPECT_EQ(pythonWith(program, pages[1].url).substr(0, 44),
              "openmobile.kite.example /api/check 40 199 ht");

    KiteApiDatastore::instance().appId.reset();
    // The web page needs the application id, so without one the send fails with -1 instead of
    // opening a page.
    EXPECT_EQ(send(news("T")), -1);

    KiteApiDatastore::instance().appId = kAppId;
    RecordingKiteDelegate delegate;
    // The page puts its answer behind the #, after an empty query, so the parameters have to be
    // read from the fragment. "cancel" becomes -4 with a fixed text. "complete" takes result and
    // text from the escaped JSON in response, here 0 and "ok". An unknown result such as "odd"
    // becomes -5.
    EXPECT_TRUE(KiteApiInterface::handleOpenURL(
        "heron100392817://auth.kite.example/share?#action=shareToKite&result=cancel", &delegate));
    EXPECT_TRUE(KiteApiInterface::handleOpenURL(
        "heron100392817://auth.kite.example/share?#action=shareToKite&result=complete&response=" +
            core::Url::percentEscape("{\"ret\":0,\"msg\":\"ok\"}", ""),
        &delegate));
    EXPECT_TRUE(KiteApiInterface::handleOpenURL(
        "heron100392817://auth.kite.example/share?#action=shareToKite&result=odd", &delegate));
    // An action other than shareToKite is not handled: the call returns false and the delegate
    // hears nothing, which leaves three responses from four URLs.
    EXPECT_FALSE(KiteApiInterface::handleOpenURL(
        "heron100392817://auth.kite.example/share?#action=login&result=cancel", &delegate));
    ASSERT_EQ(delegate.responses.size(), 3u);
    EXPECT_EQ(delegate.responses[0]->type, 2);
    EXPECT_EQ(delegate.responses[0]->result, "-4");
    EXPECT_EQ(delegate.responses[0]->errorDescription, "the user give up the current operation");
    EXPECT_EQ(delegate.responses[1]->result, "0");
    EXPECT_EQ(delegate.responses[1]->errorDescription, "ok");
    EXPECT_EQ(delegate.responses[2]->result, "-5");
}

} // namespace
} // namespace lirvo::testing
