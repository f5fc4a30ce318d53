/*
 * Checks how OpenApi hands a login or a story to the Kite or Kitezone application and what it does
 * with the reply. A typical test registers the facade, installs an application and sets its
 * answer, then starts a hand-over, which leaves an archived record on a pasteboard and opens a
 * URL. pump() lets the application act and its reply URL come back, after which the facade's
 * session fields, the delegate's calls and the URL answers are compared. OpenApi, the pasteboards
 * and the installed applications are reached through static calls, so state carries over between
 * steps and the order inside a test matters.
 */
#include "KiteHandOverTestSupport.h"

#include "core/KeyedArchiver.h"
#include "core/Log.h"
#include "core/Url.h"

namespace lirvo::testing {
namespace {

using SignOn = kite::KiteConnectDesk::SignOnAnswer;

// The hand-over joins these with a comma: the round-trip test expects the scope
// "get_user_info,add_share", so a change here must be made there too.
const std::vector<std::string> kOpenApiPermissions{"get_user_info", "add_share"};

// Both helpers work through OpenApi's static state, so they speak only of the most recent
// hand-over. A test that needs the record of an earlier one must read it before starting the next.
class OpenApiTest : public KiteHandOverTest {
protected:
    // The login hand-over as the facade starts it.
    bool handOver(const std::shared_ptr<HeronLoginDelegate>& delegate, bool firstCall = true) {
        // firstCall decides which application is tried first: true prefers Kite, false prefers
        // Kitezone. The other one is the fallback when the preferred one cannot take the login.
        return OpenApi::authorizeWithPermission(kOpenApiPermissions, delegate, firstCall);
    }
    // The record the last hand-over left for the other application.
    static std::optional<core::Bytes> handedRecord() {
        // The name has two forms. If it begins with kGeneralTypePrefix it is an item type on the
        // general board; otherwise it names a board of its own, where the record lies under
        // kNamedItemType. rfind with position 0 matches only at the start, so it serves as a
        // prefix test.
        const std::string& name = OpenApi::lastPasteboardName();
        if (name.rfind(OpenApi::kGeneralTypePrefix, 0) == 0)
            return device::Pasteboard::generalPasteboard()->dataForPasteboardType(name);
        // A board that does not exist gives no record, which callers can tell apart from a record
        // of zero bytes.
        auto board = device::Pasteboard::pasteboardWithName(name, false);
        return board ? board->dataForPasteboardType(OpenApi::kNamedItemType) : std::nullopt;
    }
};

// Which application the login goes to, and over which board.
TEST_F(OpenApiTest, TargetChoice) {
    // The lists for the general board and the named board differ in what the application declares.
    // For Kite the difference is mkiteopensdkapiV2: without it, Kite gets no login on 7.0, yet it
    // still gets one on 6.1 over a named board.
    const std::vector<std::string> kiteGeneral{"mkite", "mkiteOpensdkSSoLogin", "mkiteopensdkapiV2"};
    const std::vector<std::string> kiteNamed{"mkite", "mkiteOpensdkSSoLogin"};
    const std::vector<std::string> zoneGeneral = kitezone::KitezoneApp::allSchemes();
    const std::vector<std::string> zoneNamed{"mkitezone", "mkitezoneopensdk", "mkitezoneopensdkapi"};
    const std::vector<std::string> none;
    // Templates for the opened URL. Each row appends 1 for the general board or 0 for a named one,
    // and <board> is filled in after the hand-over. The 0 before the question mark in zoneUrl is
    // the login command; a story has 1 there.
    const std::string kiteUrl = "mkiteOpensdkSSoLogin://SSoLogin/heron100392817/<board>?generalpastboard=";
    const std::string zoneUrl = "mkitezoneopensdkapi://kzapp/heron100392817/<board>/0?generalpastboard=";
    struct Row {
        const char* name;
        const char* system;
        bool firstCall;
        std::vector<std::string> kiteSchemes;
        std::vector<std::string> zoneSchemes;
        std::string opened; // empty: NO
    };
    // Two choices meet here: the order of preference, and whether the application supports the
    // board the system version calls for. In the fifth row the first call prefers Kite, but on 7.0
    // Kite's list lacks the general board, so the login falls to Kitezone with generalpastboard=1.
    // The same Kite list on 6.1 is enough, and the URL ends in 0.
    const std::vector<Row> rows = {
        {"7.0, not first: Kitezone first", "7.0", false, kiteGeneral, zoneGeneral, zoneUrl + "1"},
        {"7.0, first call: Kite first", "7.0", true, kiteGeneral, zoneGeneral, kiteUrl + "1"},
        {"7.0, not first, Kite only", "7.0", false, kiteGeneral, none, kiteUrl + "1"},
        {"7.0, not first, Kite without the general board", "7.0", false, kiteNamed, none, ""},
        {"7.0, first call, Kite without the general board", "7.0", true, kiteNamed, zoneGeneral,
         zoneUrl + "1"},
        {"7.0, first call, neither on the general board", "7.0", true, kiteNamed, zoneNamed, ""},
        {"7.0, an old Kitezone only", "7.0", false, none, {"mkitezone", "mkitezoneopensdk"}, ""},
        {"6.1, not first: Kitezone, named board", "6.1", false, kiteNamed, zoneNamed, zoneUrl + "0"},
        {"6.1, first call: Kite, named board", "6.1", true, kiteNamed, zoneNamed, kiteUrl + "0"},
        {"6.1, first call without Kite: Kitezone", "6.1", true, none, zoneNamed, zoneUrl + "0"},
        {"nothing installed", "7.0", true, none, none, ""},
    };
    registerFacade();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui::test::useSystemVersion(row.system);
        // Both are removed first so that no schemes of the previous row remain. An empty list in a
        // row then means that the application is not installed at all.
        kite->uninstall();
        kitezone->uninstall();
        if (!row.kiteSchemes.empty()) {
            kite->useSchemes(row.kiteSchemes);
            kite->install();
        }
        if (!row.zoneSchemes.empty()) {
            kitezone->useSchemes(row.zoneSchemes);
            kitezone->install();
        }
        // The list of opened URLs grows over all rows, so a refused hand-over is shown by an
        // unchanged count, not by an empty list.
        const std::size_t before = device::InstalledApps::openedURLs().size();
        const bool opened = handOver(std::make_shared<LoginRecorder>(), row.firstCall);
        EXPECT_EQ(opened, !row.opened.empty());
        if (row.opened.empty()) {
            EXPECT_EQ(device::InstalledApps::openedURLs().size(), before);
            continue;
        }
        std::string expected = row.opened;
        // The board's name is known only once the hand-over has been made, so the template is
        // filled now. 7 is the length of "<board>", and the name is escaped because the URL
        // carries it that way.
        expected.replace(expected.find("<board>"), 7,
                         core::Url::escapeWholeURL(OpenApi::lastPasteboardName()));
        EXPECT_EQ(lastOpened(), expected);
        pump();
    }

    // Kite takes logins only: a story goes nowhere.
    kite->useSchemes(kiteGeneral);
    // The last row left nothing installed and the system at 7.0, so Kite has to be installed
    // again, with the schemes for the general board.
    kite->install();
    // The two calls differ only in the command, so the refusal is due to kStory and not to the
    // other arguments or to Kite being unavailable.
    EXPECT_FALSE(OpenApi::openKiteWithCommand(OpenApi::kStory, "", core::Value::dictionary()));
    EXPECT_TRUE(OpenApi::openKiteWithCommand(OpenApi::kLogin, "", core::Value::dictionary()));
}

TEST_F(OpenApiTest, NoHandOverWithoutAFacadeOrItsAppId) {
    // Kite is ready to take a login in both halves, so each refusal below comes from this app's
    // side: first no facade is registered, then the facade has no app id.
    kite->enableSignOn(true);
    kite->install();
    EXPECT_FALSE(handOver(std::make_shared<LoginRecorder>()));
    registerFacade();
    facade->id = "";
    // The capture has to exist before the hand-over, or the message it should hold would already
    // have gone by.
    core::Log::Capture log;
    EXPECT_FALSE(handOver(std::make_shared<LoginRecorder>()));
    EXPECT_TRUE(log.contains(OpenApi::kMissingNameLog));
    EXPECT_TRUE(device::InstalledApps::openedURLs().empty());
}

// The whole round trip with Kite, over its named board and over the general one.
TEST_F(OpenApiTest, LoginRoundTripWithKite) {
    for (const bool general : {false, true}) {
        SCOPED_TRACE(general ? "general board" : "named board");
        // Below 7.0 the named board is used when Kite lacks the general one.
        ui::test::useSystemVersion(general ? "7.0" : "6.1");
        // Each pass needs a fresh layer and a fresh facade. The facade of the first pass already
        // holds OPENID1 and TOKEN1, and with it the second pass would succeed even if its reply
        // set nothing.
        HeronOAuth::resetForTesting();
        facade = std::make_shared<FacadeDouble>();
        registerFacade();
        kite->enableSignOn(general);
        kite->install();
        kite->answerLoginsWith(SignOn::accept("OPENID1", "TOKEN1", "7200", "ENCRY1"));
        auto delegate = std::make_shared<LoginRecorder>();
        ASSERT_TRUE(handOver(delegate));
        EXPECT_TRUE(OpenApi::isLoginPending());

        // What Kite finds on the board, read by python's plistlib.
        std::optional<core::Bytes> record = handedRecord();
        ASSERT_TRUE(record);
        // An independent reader checks the format, so an error shared by this program's own
        // archiver and unarchiver would not hide. The app id is expected twice, as app_id and as
        // client_id.
        EXPECT_EQ(
            python(std::string(kArchiveReader) +
                       "r = dic(ref(a['$top']['root']))\n"
                       "print(r['app_id'], r['client_id'], r['response_type'], r['scope'], r['app_name'])\n",
                   *record),
            "100392817 100392817 token get_user_info,add_share Lirvo");

        pump();
        EXPECT_EQ(delegate->calls, std::vector<std::string>{"heronDidLogin"});
        EXPECT_EQ(facade->open, "OPENID1");
        EXPECT_EQ(facade->token, "TOKEN1");
        // The exact comparison works because the test's clock stands still between the reply and
        // this line: "7200" becomes now plus two hours.
        EXPECT_EQ(facade->expiry, clock.now().addingTimeInterval(7200));
        EXPECT_EQ(facade->encryToken, "ENCRY1");
        EXPECT_FALSE(OpenApi::isLoginPending());
        // The token record does not stay behind.
        std::optional<core::Bytes> left = handedRecord();
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->empty());
        ASSERT_EQ(kite->logins().size(), 1u);
        EXPECT_EQ(kite->logins()[0].general, general);
        // The reply names the board it used, 1 or 0, and must match the board of the request. The
        // recorder writes each URL with its answer after a colon.
        EXPECT_EQ(urls->answers.back(), std::string("heron100392817://kzapp/SSoLogin/0?generalpastboard=") +
                                            (general ? "1" : "0") + ": YES");
        // logins() keeps what a Kite object has received, so a new object is needed for the next
        // pass to count exactly one login.
        kite = std::make_shared<kite::KiteApp>();
    }
}

TEST_F(OpenApiTest, ExpiryOfTheSession) {
    struct Row {
        const char* name;
        std::optional<std::string> expiresIn;
        core::Date expected;
    };
    const core::Date now = clock.now();
    // "0" and "soon" both lead to kDistantFuture, while a missing value is a case of its own: 30 *
    // 86400 = 2592000 seconds from now. Treating a missing value as zero would turn a 30-day
    // session into an endless one.
    const std::vector<Row> rows = {
        {"seconds", "7200", now.addingTimeInterval(7200)},
        {"zero: never ends", "0", OpenApi::kDistantFuture},
        {"not a number: never ends", "soon", OpenApi::kDistantFuture},
        {"missing: 30 days", std::nullopt, now.addingTimeInterval(30 * 86400)},
    };
    registerFacade();
    kitezone->install();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kitezone->answerLoginsWith(SignOn::accept("OPENID2", "TOKEN2", row.expiresIn, "ENCRY2"));
        auto delegate = std::make_shared<LoginRecorder>();
        // Only Kitezone is installed and it is asked first, so these expiry rules are checked on
        // Kitezone's replies, while the round trip above covers Kite's.
        ASSERT_TRUE(handOver(delegate, false));
        pump();
        EXPECT_EQ(delegate->calls, std::vector<std::string>{"heronDidLogin"});
        EXPECT_EQ(facade->expiry, row.expected);
    }
}

TEST_F(OpenApiTest, CancelAndSilence) {
    registerFacade();
    kite->enableSignOn(true);
    kite->install();
    kite->answerLoginsWith(SignOn::cancel());
    auto delegate = std::make_shared<LoginRecorder>();
    ASSERT_TRUE(handOver(delegate));
    pump();
    // YES marks a login the user cancelled. A reply that is incomplete is reported with NO, so the
    // delegate can tell the two apart.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"heronDidNotLogin: YES"});
    EXPECT_FALSE(facade->token);
    EXPECT_FALSE(facade->open);

    // The user says nothing: the login waits, with no time limit.
    kite->answerLoginsWith(SignOn::silence());
    // A new recorder is used because the first one already holds the cancel call, and the check
    // below needs an empty list.
    auto waiting = std::make_shared<LoginRecorder>();
    ASSERT_TRUE(handOver(waiting));
    pump();
    // A whole day passes on the clock, and UI time is moved on separately, so a limit kept by
    // either would end the wait and show up here.
    clock.advance(86400);
    ui::test::advance(1);
    EXPECT_TRUE(waiting->calls.empty());
    EXPECT_TRUE(OpenApi::isLoginPending());
}

// A reply that lacks the token sets what it has and reports a failed login:
// the session's token and expiry stay as they were (no 30-day default
// without a token), and a reply with only a token gets the default expiry.
TEST_F(OpenApiTest, APartialReplyIsAFailedLogin) {
    struct Row {
        const char* name;
        core::Value reply;
        std::optional<std::string> open, token;
        std::optional<core::Date> expiry;
    };
    // The old expiry is one hour ahead, which differs from both the default and the 60 seconds of
    // the last row. The final value therefore tells which rule set it.
    const core::Date before = clock.now().addingTimeInterval(3600);
    const core::Date defaulted = clock.now().addingTimeInterval(OpenApi::kDefaultExpirySeconds);
    // A login succeeds only with both an open id and a token. In the second row NEWTOKEN is stored
    // and the expiry becomes the default, but OLDOPEN stays and the delegate still hears NO. In
    // the third row "60" moves the expiry although no token came with it.
    const std::vector<Row> rows = {
        {"open id only", core::Value::dictionary({{"openid", core::Value("OPENIDP")}}), "OPENIDP", "OLDTOKEN",
         before},
        {"token only", core::Value::dictionary({{"access_token", core::Value("NEWTOKEN")}}), "OLDOPEN",
         "NEWTOKEN", defaulted},
        {"expiry only", core::Value::dictionary({{"expires_in", core::Value("60")}}), "OLDOPEN", "OLDTOKEN",
         clock.now().addingTimeInterval(60)},
    };
    registerFacade();
    kite->enableSignOn(true);
    kite->install();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row overwrites part of the session, so the old values are put back before each
        // one.
        facade->open = "OLDOPEN";
        facade->token = "OLDTOKEN";
        facade->expiry = before;
        auto delegate = std::make_shared<LoginRecorder>();
        ASSERT_TRUE(handOver(delegate));
        // The first pump() brings the request to Kite, so that logins().back() is the login of
        // this row. The second one carries the hand-built reply back.
        pump();
        kite::KiteConnectDesk::reply(*kite, kite->logins().back(), row.reply, "SSoLogin");
        pump();
        EXPECT_EQ(delegate->calls, std::vector<std::string>{"heronDidNotLogin: NO"});
        EXPECT_EQ(facade->open, row.open);
        EXPECT_EQ(facade->token, row.token);
        EXPECT_EQ(facade->expiry, row.expiry);
    }
}

// While a login waits, the general board still holds this app's own request.
// Any application may open the reply URL then: the record it makes the app
// read is no reply (the request's keys, or none of a reply's), so the session
// stays as it was, nobody is told, the request stays on the board and the
// real reply still completes the login.
TEST_F(OpenApiTest, AForgedReplyLeavesTheSessionAsItWas) {
    const std::string forged = "heron100392817://kzapp/x/0?generalpastboard=1";
    // The item on the general board from which a reply is read. This app's own request waits under
    // it too, which is why the content has to tell the two apart.
    const std::string item = std::string(OpenApi::kGeneralTypePrefix) + kAppScheme;
    struct Row {
        const char* name;
        std::optional<core::Value> planted; // none: the request as the app left it
    };
    // A record counts as a reply only if it has a reply key and no request key. In the last row
    // access_token alone would qualify, but response_type belongs to a request, so EVIL must not
    // reach the session.
    const std::vector<Row> rows = {
        {"the app's own request", std::nullopt},
        {"an empty record", core::Value::dictionary()},
        {"no reply key", core::Value::dictionary({{"state", core::Value("x")}})},
        {"a reply key beside the request's",
         core::Value::dictionary(
             {{"access_token", core::Value("EVIL")}, {"response_type", core::Value("token")}})},
    };
    registerFacade();
    kite->enableSignOn(true);
    kite->install();
    // A real login comes first so that the session has known values. "Unchanged" would prove
    // little on an empty session.
    kite->answerLoginsWith(SignOn::accept("OPENID6", "TOKEN6", "7200", "ENCRY6"));
    ASSERT_TRUE(handOver(std::make_shared<LoginRecorder>()));
    pump();
    ASSERT_EQ(facade->token, "TOKEN6");
    const core::Date expiry = clock.now().addingTimeInterval(7200);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kite->answerLoginsWith(SignOn::silence());
        auto delegate = std::make_shared<LoginRecorder>();
        ASSERT_TRUE(handOver(delegate));
        pump();
        // Planted only after pump(), when Kite has already received the request. Writing earlier
        // would replace what Kite is meant to read.
        if (row.planted)
            device::Pasteboard::generalPasteboard()->setData(
                *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(*row.planted)), item);
        // Taken after planting, so it is the exact record the forged URL leads to. The comparison
        // further down shows that an ignored record is left alone, whereas an accepted reply is
        // emptied.
        const std::optional<core::Bytes> lying = handedRecord();
        EXPECT_TRUE(kite->openURL(forged));
        pump();
        // YES means only that the layer consumed the URL. It says nothing about a login, so the
        // session and the delegate are checked separately.
        EXPECT_EQ(urls->answers.back(), forged + ": YES");
        EXPECT_EQ(facade->open, "OPENID6");
        EXPECT_EQ(facade->token, "TOKEN6");
        EXPECT_EQ(facade->expiry, expiry);
        EXPECT_EQ(facade->encryToken, "ENCRY6");
        EXPECT_TRUE(delegate->calls.empty());
        EXPECT_TRUE(OpenApi::isLoginPending());
        EXPECT_EQ(handedRecord(), lying);

        // The real reply still completes the login.
        kite::KiteConnectDesk::reply(
            *kite, kite->logins().back(),
            kite::KiteConnectDesk::loginReply(SignOn::accept("OPENID6", "TOKEN6", "7200", "ENCRY6")),
            "SSoLogin");
        pump();
        EXPECT_EQ(delegate->calls, std::vector<std::string>{"heronDidLogin"});
        EXPECT_FALSE(OpenApi::isLoginPending());
    }
}

// A login reply is taken only for a hand-over that waits for one: nobody can
// plant a session by opening a reply URL, and a second reply changes nothing.
TEST_F(OpenApiTest, UnaskedAndSecondRepliesChangeNothing) {
    registerFacade();
    kite->enableSignOn(true);
    kite->install();
    const std::string reply = "heron100392817://kzapp/SSoLogin/0?generalpastboard=1";
    // Writes a complete, well-formed reply without any hand-over. Nothing in the record itself is
    // a reason to refuse it, so only the lack of a waiting login can keep it out.
    auto plant = [&](const std::string& token) {
        core::Value record = core::Value::dictionary();
        record.set("openid", core::Value("PLANTED"));
        record.set("access_token", core::Value(token));
        record.set("expires_in", core::Value("7200"));
        device::Pasteboard::generalPasteboard()->setData(
            *core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(record)),
            std::string(OpenApi::kGeneralTypePrefix) + kAppScheme);
    };

    // No hand-over at all.
    plant("EVIL1");
    EXPECT_TRUE(kite->openURL(reply));
    pump();
    EXPECT_EQ(urls->answers.back(), reply + ": YES");
    EXPECT_FALSE(facade->token);

    // A completed login, then the same reply again.
    kite->answerLoginsWith(SignOn::accept("OPENID3", "TOKEN3", "7200", "ENCRY3"));
    auto delegate = std::make_shared<LoginRecorder>();
    ASSERT_TRUE(handOver(delegate));
    pump();
    ASSERT_EQ(facade->token, "TOKEN3");
    // The completed login emptied the item, so a record has to be planted again; otherwise the
    // second URL would find nothing to read. Its values differ from TOKEN3 and OPENID3, which
    // makes any overwrite visible.
    plant("EVIL2");
    EXPECT_TRUE(kite->openURL(reply));
    pump();
    EXPECT_EQ(urls->answers.back(), reply + ": YES");
    EXPECT_EQ(facade->token, "TOKEN3");
    EXPECT_EQ(facade->open, "OPENID3");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"heronDidLogin"});
}

// The registry owns the waiting delegate until the reply; clearParam ends the
// hand-over, and a late reply then reaches nobody.
TEST_F(OpenApiTest, LifetimeOfAHandOver) {
    registerFacade();
    kite->enableSignOn(true);
    kite->install();
    kite->answerLoginsWith(SignOn::accept("OPENID4", "TOKEN4", "7200", "ENCRY4"));
    auto delegate = std::make_shared<LoginRecorder>();
    std::weak_ptr<LoginRecorder> watch = delegate;
    ASSERT_TRUE(handOver(delegate));
    // The test gives up its own reference, so from here the object lives only as long as OpenApi
    // holds it. The weak pointer observes this without prolonging it.
    delegate.reset();
    EXPECT_FALSE(watch.expired()); // held while it waits
    pump();
    EXPECT_TRUE(watch.expired()); // told, then let go

    // Silence keeps the second login open, so that clearParam() has a waiting hand-over to end.
    kite->answerLoginsWith(SignOn::silence());
    auto late = std::make_shared<LoginRecorder>();
    ASSERT_TRUE(handOver(late));
    pump();
    OpenApi::clearParam();
    EXPECT_FALSE(OpenApi::isLoginPending());
    // The user finally accepts: the reply comes after the facade went away.
    kite::KiteConnectDesk::reply(
        *kite, kite->logins().back(),
        kite::KiteConnectDesk::loginReply(SignOn::accept("OPENID5", "TOKEN5", "7200", "E")), "SSoLogin");
    pump();
    EXPECT_EQ(urls->answers.back(), "heron100392817://kzapp/SSoLogin/0?generalpastboard=1: YES"); // consumed
    EXPECT_TRUE(late->calls.empty());
    // TOKEN4 comes from the first, completed login. The late TOKEN5 must not replace it, although
    // the URL that brought it was consumed.
    EXPECT_EQ(facade->token, "TOKEN4");
}

TEST_F(OpenApiTest, StoryToKitezone) {
    registerFacade();
    kitezone->install();
    core::Value fields = core::Value::dictionary();
    fields.set("retCode", core::Value(std::int64_t{0}));
    fields.set("detailRetCode", core::Value(std::int64_t{0}));
    fields.set("message", core::Value("{\"ret\":0,\"msg\":\"ok\"}"));
    kitezone->answerStoriesWith(fields);
    core::Value story = core::Value::dictionary();
    story.set("title", core::Value("曦湾度假"));
    EXPECT_TRUE(OpenApi::shareWithKitezoneWithData(story));
    // Only the part before the question mark is compared, as the choice of board is covered
    // elsewhere. The final 1 is the story command.
    EXPECT_EQ(lastOpened().substr(0, lastOpened().find('?')),
              "mkitezoneopensdkapi://kzapp/heron100392817/" +
                  core::Url::escapeWholeURL(OpenApi::lastPasteboardName()) + "/1");
    pump();
    ASSERT_EQ(kitezone->handOvers().size(), 1u);
    // The title is not ASCII, so this also shows that such text survives the archive on its way to
    // the other application.
    EXPECT_EQ(kitezone->handOvers()[0].record.get("title").stringValue(), "曦湾度假");
    // A story's answer arrives at the session object as a response and not at the login delegate,
    // and a story must not leave a login pending.
    ASSERT_EQ(session->stories.size(), 1u);
    EXPECT_EQ(session->stories[0]->message(), "{\"ret\":0,\"msg\":\"ok\"}");
    EXPECT_FALSE(OpenApi::isLoginPending());
}

// Where the layer sends an incoming URL, in order.
TEST_F(OpenApiTest, HandleOpenURLOrder) {
    registerFacade();
    kitezone->install();
    struct Row {
        const char* name;
        std::string url;
        bool facadeAnswer;
        bool handled;
        bool facadeAsked;
    };
    // Of the URLs with this app's scheme and the host kzapp, only those with three components are
    // taken as replies: kzapp/SSoLogin/0 counts as three, kzapp/0 as two. In the first two rows
    // the facade would answer false, so the expected true must come from the layer itself. In the
    // others the result is whatever the facade answers.
    const std::vector<Row> rows = {
        {"reply with three components", "heron100392817://kzapp/SSoLogin/0", false, true, false},
        {"reply of an unknown command", "heron100392817://kzapp/SSoLogin/7", false, true, false},
        {"two components: the facade's", "heron100392817://kzapp/0", true, true, true},
        {"four components: the facade's", "heron100392817://kzapp/a/b/0", false, false, true},
        {"another host: the facade's", "heron100392817://other/a/0", false, false, true},
        {"a foreign scheme", "lirvotestapp://kzapp/a/0", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The facade collects the URLs it is offered, so the list is emptied to show whether this
        // row's URL reached it.
        facade->offered.clear();
        facade->handles = row.facadeAnswer;
        EXPECT_EQ(HeronOAuth::HandleOpenURL(row.url), row.handled);
        EXPECT_EQ(!facade->offered.empty(), row.facadeAsked);
    }

    // A message URL goes to the message interface first.
    facade->offered.clear();
    // The application's request is sent first and its URL kept. The layer is asked whether it can
    // handle that URL before pump() delivers it, and the facade must not see it at all.
    const std::string request =
        kitezone->sendRequest(kite::KiteConnectDesk::request({"HeronApiReq"}, 1, 5, core::Value::array()));
    EXPECT_TRUE(HeronOAuth::CanHandleOpenURL(request));
    pump();
    EXPECT_EQ(urls->answers.back(), request + ": YES");
    EXPECT_TRUE(facade->offered.empty());

    // What the layer says it would take.
    facade->handles = false;
    EXPECT_TRUE(HeronOAuth::CanHandleOpenURL("heron100392817://kzapp/x/0"));
    EXPECT_FALSE(HeronOAuth::CanHandleOpenURL("lirvotestapp://kzapp/x/0"));
    OpenApi::clearParam();
    EXPECT_FALSE(HeronOAuth::CanHandleOpenURL("lirvotestapp://kzapp/x/0"));
}

TEST_F(OpenApiTest, QueryParser) {
    // Only pairs with exactly one equals sign and a key are kept, and values are percent-decoded:
    // %E6%9B%A6 becomes 曦. "a=b=c" has two signs, "=x" has no key and "flag" has no sign, so of
    // five parts two remain.
    const core::Value query = OpenApi::dictionaryByParseUrlFromSeparator(
        "heron1://kzapp/a/0?generalpastboard=1&name=%E6%9B%A6&a=b=c&=x&flag", "?");
    EXPECT_EQ(query.get("generalpastboard").stringValue(), "1");
    EXPECT_EQ(query.get("name").stringValue(), "曦");
    EXPECT_TRUE(query.get("a").isNull());
    EXPECT_EQ(query.size(), 2u);
    // Without the separator there is no query, and the result is an empty dictionary instead of
    // the whole URL being parsed.
    EXPECT_EQ(OpenApi::dictionaryByParseUrlFromSeparator("heron1://kzapp/a/0", "?").size(), 0u);
}

} // namespace
} // namespace lirvo::testing
