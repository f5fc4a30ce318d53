/*
 * Drives LirvoVersionManager against a scripted HTTP service and checks both what goes out on the
 * wire and what the delegate hears back. A case obtains a manager from shared() or
 * createWithDelegate(), starts a job with checkVersionUpdate() or getMyLoaction(), and spins the
 * main run loop until a report has arrived or runningJobs() is back to zero. Jobs work in the
 * background and report on the main thread, so a result must not be read before that spinning. The
 * shared instance, keychain, reachability provider and settings belong to the whole process, which
 * is why the fixture prepares them for each test.
 */
#include "ServiceTestSupport.h"

#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/RunLoop.h"
#include "device/DeviceFacts.h"
#include "device/Keychain.h"
#include "foundation/http/HTTPRequest.h"
#include "net/NetworkReachability.h"
#include "service/LirvoVersionManager.h"
#include "service/SystemObject.h"
#include "support/ManualClock.h"

#include <atomic>
#include <regex>

namespace lirvo::testing {
namespace {

using core::Value;
using device::DeviceFacts;

const std::string kStatisticsPath = LirvoVersionManager::kStatisticsPath;
const std::string kCheckPath = LirvoVersionManager::kCheckUpdatePath;
// Written out here, so the location tests fail if the manager asks another path. The two paths
// above follow the manager's own constants instead.
const std::string kPlacePath = "/v20/getAddressByLatLng.php";

// What the manager told its delegate, and whether on the main thread.
class RecordingDelegate final : public LirvoVersionManagerDelegate {
public:
    // One checkVersionFinish call as a value to compare whole. Tests build it by position, so the
    // field order matters: true, false, address, "m", "2.2", true reads as an update, not
    // enforced, its address, message and version, reported on the main thread.
    struct Version {
        bool needUpdate;
        bool enforceUpdate;
        std::string url, msg, ver;
        bool onMain;
        // Compares onMain along with the rest, so an expected value that ends in true also checks
        // the thread of the report.
        bool operator==(const Version&) const = default;
    };

    void checkVersionFinish(bool needUpdate, bool isEnforceUpdate, const std::string& updateUrl,
                            const std::string& updateMsg, const std::string& versions) override {
        // The parameter versions hides the member of the same name, so the list needs this->,
        // while the plain name inside the braces is the reported text.
        this->versions.push_back(
            {needUpdate, isEnforceUpdate, updateUrl, updateMsg, versions, core::RunLoop::isMainThread()});
    }
    void getMyLoactionFinish(const Value& result) override {
        places.push_back(result);
        // Stays false once a single report has come on another thread; a later good one cannot
        // hide it.
        placesOnMain = placesOnMain && core::RunLoop::isMainThread();
    }

    // These lists have no lock. The tests read them on the main thread, which is also where the
    // reports are expected.
    std::vector<Version> versions;
    std::vector<Value> places;
    bool placesOnMain{true};
};

// A delegate that answers neither operation.
class SilentDelegate final : public LirvoVersionManagerDelegate {};

class LirvoVersionManagerTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        device::Keychain::setDefaultKeychain(device::Keychain::createInMemory());
        // The provider reads the flag at each question, so a test switches the network on or off
        // by assigning reachable, even between two calls on one manager.
        net::NetworkReachability::setFlagProvider(
            [this](const net::NetworkReachability::Target&) -> std::optional<std::uint32_t> {
                return reachable ? net::ReachabilityFlag::kReachable : 0u;
            });
        // Fixed device facts make the statistics form predictable: 320 by 568 points at scale 2
        // must be reported as 640x1136, and machine iPhone5,2 as iPhone 5 (GSM+CDMA).
        core::Settings::setOverride(DeviceFacts::kMachineKey, Value("iPhone5,2"));
        core::Settings::setOverride(DeviceFacts::kSystemVersionKey, Value("6.1.4"));
        core::Settings::setOverride(DeviceFacts::kScreenWidthKey, Value(320));
        core::Settings::setOverride(DeviceFacts::kScreenHeightKey, Value(568));
        core::Settings::setOverride(DeviceFacts::kScreenScaleKey, Value(2));
        core::Settings::setOverride(DeviceFacts::kCarrierNameKey, Value("白鹭通信"));
    }
    // The order matters: jobs are waited for and joined first, and only then are the shared
    // instance, the flag provider and the keychain taken away, since a running job may still use
    // them.
    void TearDown() override {
        // Every job has ended and its thread is gone before the next test.
        EXPECT_TRUE(support::spinMainUntil([] { return LirvoVersionManager::runningJobs() == 0; }, 10));
        LirvoVersionManager::joinJobs();
        LirvoVersionManager::resetSharedForTesting();
        // The provider captured this fixture and must not stay installed after the fixture is
        // destroyed.
        net::NetworkReachability::setFlagProvider({});
        device::Keychain::setDefaultKeychain(nullptr);
        ServiceTest::TearDown();
    }

    // Runs a version check of the shared instance and waits for its report.
    RecordingDelegate::Version check(const std::shared_ptr<RecordingDelegate>& delegate) {
        // Counted before the check starts, so that a report left from an earlier check cannot
        // satisfy the wait.
        const std::size_t before = delegate->versions.size();
        LirvoVersionManager::shared(delegate)->checkVersionUpdate();
        EXPECT_TRUE(waitFor([&] { return delegate->versions.size() > before; }));
        // If no report ever came, back() on the empty list would be undefined. The blank Version
        // returned instead has onMain false, so it cannot equal an expected value that ends in
        // true.
        return delegate->versions.empty() ? RecordingDelegate::Version{} : delegate->versions.back();
    }

    // Waits by spinning the main loop rather than by sleeping, so reports meant for the main
    // thread can be delivered meanwhile. False means that jobs were still running when the limit
    // ran out.
    static bool jobsEnded() {
        return support::spinMainUntil([] { return LirvoVersionManager::runningJobs() == 0; }, 10);
    }

    // Takes Values, not strings, because a coordinate may be given as text or as a number and the
    // tests use both.
    static Value position(Value lat, Value lng) { return Value::dictionary({{"lat", lat}, {"lng", lng}}); }

    // Atomic because the provider may be asked on a job's thread while the test assigns it on the
    // main thread.
    std::atomic<bool> reachable{true};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(LirvoVersionManagerTest, CheckRunsInTheBackgroundAfterTheStatisticsAndReportsOnTheMainThread) {
    // Holding this reply stops the job between its two requests, where the test can see that one
    // job is running and that the version check has not been sent.
    server.holdReplies(kStatisticsPath);
    LirvoVersionManager::shared(delegate)->checkVersionUpdate();
    // The call returned while the service still holds the statistics reply.
    ASSERT_TRUE(server.waitForRequests(kStatisticsPath, 1, 5));
    EXPECT_EQ(LirvoVersionManager::runningJobs(), 1u);
    EXPECT_EQ(server.requestCount(kCheckPath), 0u);
    // Gives a report that comes too early the chance to be delivered; without spinning, the empty
    // list below would prove nothing.
    support::spinMainFor(0.05);
    EXPECT_TRUE(delegate->versions.empty());

    server.releaseReplies(kStatisticsPath);
    ASSERT_TRUE(waitFor([&] { return !delegate->versions.empty(); }));
    // The stand-in's latest version is this one: no update, and no texts even
    // though the reply carries a message and a version.
    EXPECT_EQ(delegate->versions,
              (std::vector<RecordingDelegate::Version>{{false, false, "", "", "", true}}));

    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, kStatisticsPath);
    EXPECT_EQ(sent[1].path, kCheckPath);
    EXPECT_EQ(sent[1].method, "GET");
    EXPECT_EQ(sent[1].rawQuery, "version=2.1.1&os_name=iphone");

    const booking::LoggedRequest& report = sent[0];
    EXPECT_EQ(report.method, "POST");
    // Compares the names as a sequence, so the order of the form's fields is checked as well as
    // their presence.
    EXPECT_EQ(report.form.names(),
              (std::vector<std::string>{"os", "code", "qudao", "imma", "p_version", "pinpai", "xinghao",
                                        "fenbian", "xitong", "banben", "way", "Operators"}));
    // Supplies the identifier and version the client itself would report. For those two the test
    // shows agreement only, so the identifier's shape is checked separately below.
    const SystemObject facts;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"os", "ios"},
        {"code", Constants::requestCode({"ios"})},
        {"qudao", "182"},
        {"imma", facts.getUniqueIdentifier()},
        {"p_version", facts.getAppVersion()},
        {"pinpai", "Apple"},
        {"xinghao", "iPhone 5 (GSM+CDMA)"},
        {"fenbian", "640x1136"},
        {"xitong", "ios"},
        {"banben", "6.1.4"},
        {"way", "WiFi"},
        {"Operators", "白鹭通信"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(report.form.value(name), value) << name;
    // Eight upper-case hex digits, three groups of four and one of twelve, joined by hyphens: the
    // usual text form of a UUID.
    EXPECT_TRUE(
        std::regex_match(report.form.value("imma"), std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
    server.withState([](booking::ServiceState& state) { EXPECT_EQ(state.statistics.size(), 1u); });
}

// The report and the check announce the version the bundle carries.
TEST_F(LirvoVersionManagerTest, ReportAndCheckAnnounceTheBundleVersion) {
    const std::string bundle = home.path() + "/bundle";
    ASSERT_TRUE(core::FileSystem::createDirectories(bundle));
    ASSERT_TRUE(core::PropertyList::writeFile(
        bundle + "/Info.plist",
        Value::dictionary({{"CFBundleIdentifier", "com.lirvo.client.test"}, {"CFBundleVersion", "3.0.4"}}),
        core::PropertyList::Format::Xml));
    core::FileSystem::setBundleDirectory(bundle);
    check(delegate);
    // Put back before the ASSERT below, which leaves the test at once when it fails and would skip
    // this step.
    core::FileSystem::setBundleDirectory("");
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].form.value("p_version"), "3.0.4");
    EXPECT_EQ(sent[1].rawQuery, "version=3.0.4&os_name=iphone");
}

TEST_F(LirvoVersionManagerTest, VersionAnswersBecomeTheFiveResults) {
    const std::string storePage = "http://127.0.0.1:9/store/lirvo";
    // A recognisable store page address, so that the fallback can be told apart from an address
    // that came with the reply.
    core::Settings::setOverride(LirvoVersionManager::kStorePageAddressKey, Value(storePage));
    using V = RecordingDelegate::Version;
    const V none{false, false, "", "", "", true};
    struct Case {
        const char* why;
        std::string reply; // empty: the connection is dropped
        V expected;
    };
    // The rows also vary the type of the flags: a number 1, a text "1" and a true all count as
    // yes. Any reply that is not a usable yes ends in the same blank result, still reported and
    // still on the main thread.
    const std::vector<Case> cases = {
        {"newer and mandatory",
         R"({"isok":1,"result":{"isnew":1,"down_url":"http://d.example/x","ismustbe":1,"msg":"新版本","ver":"2.2.0"}})",
         {true, true, "http://d.example/x", "新版本", "2.2.0", true}},
        {"no address: the store page",
         R"({"isok":"1","result":{"isnew":"1","ismustbe":"0","msg":"m","ver":"2.2"}})",
         {true, false, storePage, "m", "2.2", true}},
        {"null address: the store page",
         R"({"isok":1,"result":{"isnew":true,"down_url":null}})",
         {true, false, storePage, "", "", true}},
        {"not newer hides the texts",
         R"({"isok":1,"result":{"isnew":0,"down_url":"u","ismustbe":1,"msg":"m","ver":"v"}})", none},
        {"isok 0", R"({"isok":0,"result":{"isnew":1,"down_url":"u"}})", none},
        {"result not an object", R"({"isok":1,"result":[1]})", none},
        {"not JSON", "<html>502</html>", none},
        {"connection dropped", "", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.reply.empty())
            server.dropConnection(kCheckPath, 2); // the engine tries once more on a new connection
        else
            server.replaceReply(kCheckPath, c.reply, 1);
        // Taken before the check and held through it. check() asks shared() again and gets this
        // same instance, but after the check shared() would give a new one without the results
        // read below.
        std::shared_ptr<LirvoVersionManager> manager = LirvoVersionManager::shared(delegate);
        EXPECT_EQ(check(delegate), c.expected);
        ASSERT_TRUE(jobsEnded());
        EXPECT_EQ(manager->needUpdate(), c.expected.needUpdate);
        EXPECT_EQ(manager->enforceUpdate(), c.expected.enforceUpdate);
        EXPECT_EQ(manager->updateUrl(), c.expected.url);
        EXPECT_EQ(manager->updateMsg(), c.expected.msg);
        EXPECT_EQ(manager->updateVers(), c.expected.ver);
    }
    // Eight cases make nine requests, because the dropped connection is tried twice.
    EXPECT_EQ(server.requestCount(kCheckPath), cases.size() + 1);
}

TEST_F(LirvoVersionManagerTest, BusyNetworkSendsNothingAndTheCheckReportsNoUpdate) {
    std::shared_ptr<LirvoVersionManager> manager = LirvoVersionManager::createWithDelegate(delegate);
    server.replaceReply(kCheckPath, R"({"isok":1,"result":{"isnew":1,"down_url":"u","msg":"m","ver":"3"}})",
                        1);
    // This first check leaves an update on the manager, so that the second has something to clear.
    // Otherwise a false needUpdate() could be merely the starting value.
    manager->checkVersionUpdate();
    ASSERT_TRUE(waitFor([&] { return delegate->versions.size() == 1; }));
    ASSERT_TRUE(manager->needUpdate());

    // Another request of the app is on the network.
    server.holdReplies("/v20/getCitylists.php");
    std::shared_ptr<HTTPRequest> other =
        HTTPRequest::requestWithURL(server.baseAddress() + "/v20/getCitylists.php");
    other->startAsynchronous();
    // The second check must not start before the other request really occupies the network, or it
    // would go out as usual.
    ASSERT_TRUE(waitFor([] { return HTTPRequest::isNetworkInUse(); }));

    manager->checkVersionUpdate();
    ASSERT_TRUE(waitFor([&] { return delegate->versions.size() == 2; }));
    EXPECT_EQ(delegate->versions[1], (RecordingDelegate::Version{false, false, "", "", "", true}));
    EXPECT_FALSE(manager->needUpdate());
    EXPECT_EQ(manager->updateUrl(), "");
    // Both counts are still those of the first check: a busy network stops the statistics report
    // as well as the version question.
    EXPECT_EQ(server.requestCount(kStatisticsPath), 1u);
    EXPECT_EQ(server.requestCount(kCheckPath), 1u);

    server.releaseReplies("/v20/getCitylists.php");
    EXPECT_TRUE(waitFor([&] { return other->complete(); }));
}

TEST_F(LirvoVersionManagerTest, SharedInstanceKeepsItsFirstDelegateUntilAVersionCheckEnds) {
    auto screen = std::make_shared<RecordingDelegate>();
    auto app = std::make_shared<RecordingDelegate>();
    std::shared_ptr<LirvoVersionManager> first = LirvoVersionManager::shared(screen);
    EXPECT_EQ(LirvoVersionManager::shared(app), first);
    EXPECT_EQ(first->delegate(), screen);

    // A location request leaves the shared instance in place.
    LirvoVersionManager::shared(app)->getMyLoaction(position("39.904200", "116.407400"));
    ASSERT_TRUE(waitFor([&] { return screen->places.size() == 1; }));
    // The job must be over before the comparison below, as the end of a job is the moment at which
    // the shared instance could be let go.
    ASSERT_TRUE(jobsEnded());
    EXPECT_EQ(LirvoVersionManager::shared(app), first);

    // The screen lets go while the check runs; the job keeps the instance alive
    // to the end, reports, and then nobody holds it.
    std::weak_ptr<LirvoVersionManager> weakFirst = first;
    first->checkVersionUpdate();
    first.reset();
    ASSERT_TRUE(waitFor([&] { return screen->versions.size() == 1; }));
    ASSERT_TRUE(jobsEnded());
    // The job held the last reference, so the weak pointer is sure to have expired only after its
    // thread has been joined.
    LirvoVersionManager::joinJobs();
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_TRUE(app->versions.empty());

    std::shared_ptr<LirvoVersionManager> second = LirvoVersionManager::shared(app);
    EXPECT_EQ(second->delegate(), app);

    // A delegate that is gone before the report is never called.
    auto gone = std::make_shared<RecordingDelegate>();
    std::shared_ptr<LirvoVersionManager> manager = LirvoVersionManager::createWithDelegate(gone);
    server.holdReplies(kStatisticsPath);
    manager->checkVersionUpdate();
    // Two, because counts add up over the test: the check above already sent one statistics
    // report.
    ASSERT_TRUE(server.waitForRequests(kStatisticsPath, 2, 5));
    gone.reset();
    server.releaseReplies(kStatisticsPath);
    ASSERT_TRUE(jobsEnded());
    // The check itself still runs to its end without a delegate; only the report falls away. The
    // null delegate() below shows that the manager does not keep its delegate alive.
    EXPECT_EQ(server.requestCount(kCheckPath), 2u);
    EXPECT_TRUE(manager->delegate() == nullptr);

    // A delegate that answers neither operation is fine too.
    auto silent = std::make_shared<SilentDelegate>();
    LirvoVersionManager::createWithDelegate(silent)->getMyLoaction(position("39.904200", "116.407400"));
    ASSERT_TRUE(jobsEnded());
}

TEST_F(LirvoVersionManagerTest, LocationIsAskedOnlyWhileReachableAndOnlyASuccessIsReported) {
    std::shared_ptr<LirvoVersionManager> manager = LirvoVersionManager::shared(delegate);
    manager->getMyLoaction(position("39.904200", "116.407400"));
    ASSERT_TRUE(waitFor([&] { return delegate->places.size() == 1; }));
    EXPECT_TRUE(delegate->placesOnMain);
    EXPECT_EQ(delegate->places[0]["ecityid"], Value("0101"));
    EXPECT_EQ(delegate->places[0]["name"], Value("北京"));
    ASSERT_EQ(server.requestCount(kPlacePath), 1u);
    // Coordinates given as text go out digit for digit, trailing zeros included, and the code is
    // made from the same two texts.
    EXPECT_EQ(server.requests(kPlacePath)[0].rawQuery,
              "lat=39.904200&lng=116.407400&os=ios&code=" +
                  Constants::requestCode({"39.904200", "116.407400"}));

    struct Case {
        const char* why;
        std::string reply; // empty: the connection is dropped
        bool sent;
    };
    const std::vector<Case> cases = {
        {"not reachable", "", false},
        {"isok 0", R"({"isok":0,"msg":"当前位置不在服务范围内"})", true},
        {"result not an object", R"({"isok":1,"result":"北京"})", true},
        {"not JSON", "nothing", true},
        {"connection dropped", "", true},
    };
    // Starts at 1 for the successful request above and then runs 1, 2, 3, 4, 6: nothing is sent
    // while unreachable, each bad reply costs one request and the dropped connection two.
    std::size_t asked = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reachable = c.sent;
        if (c.sent && c.reply.empty())
            server.dropConnection(kPlacePath, 2);
        else if (c.sent)
            server.replaceReply(kPlacePath, c.reply, 1);
        manager->getMyLoaction(position(39.9042, 116.4074));
        ASSERT_TRUE(jobsEnded());
        // A little more spinning, so that a wrongly delivered report would show up in the count
        // below.
        support::spinMainFor(0.02);
        asked += c.sent ? (c.reply.empty() ? 2 : 1) : 0;
        EXPECT_EQ(server.requestCount(kPlacePath), asked);
        EXPECT_EQ(delegate->places.size(), 1u);
    }
    // No location job, successful or failed, releases the shared instance, so the empty delegate
    // passed here is ignored and the same manager comes back.
    EXPECT_EQ(LirvoVersionManager::shared({}), manager);
}

TEST_F(LirvoVersionManagerTest, PositionTextIsEscapedSoItCannotAddParameters) {
    // Unescaped, this latitude would end at the ampersand and bring an os parameter of its own.
    // The log must show four parameters, with the whole text back in lat and os still ios.
    LirvoVersionManager::shared(delegate)->getMyLoaction(position("39.9042&os=android", 116.4074));
    ASSERT_TRUE(jobsEnded());
    ASSERT_EQ(server.requestCount(kPlacePath), 1u);
    const booking::LoggedRequest sent = server.requests(kPlacePath)[0];
    EXPECT_EQ(sent.query.names(), (std::vector<std::string>{"lat", "lng", "os", "code"}));
    EXPECT_EQ(sent.query.value("lat"), "39.9042&os=android");
    EXPECT_EQ(sent.query.value("lng"), "116.4074");
    EXPECT_EQ(sent.query.value("os"), "ios");
    // Signed over the texts as given, so the service accepts it.
    EXPECT_EQ(sent.query.value("code"), Constants::requestCode({"39.9042&os=android", "116.4074"}));
    EXPECT_EQ(sent.status, 200);
}

TEST_F(LirvoVersionManagerTest, LocationGivesUpAfterThreeSecondsOfSilence) {
    support::ManualClock clock;
    server.holdReplies(kPlacePath);
    std::shared_ptr<LirvoVersionManager> manager = LirvoVersionManager::shared(delegate);
    struct Case {
        double silenceSeconds;
        bool reported;
    };
    // One silence just under the three-second limit and one just over it. After 2.9 seconds a
    // reply is still reported; after 3.2 it comes too late.
    for (const Case c : {Case{2.9, true}, Case{3.2, false}}) {
        SCOPED_TRACE(c.silenceSeconds);
        const std::size_t placesBefore = delegate->places.size();
        const std::size_t asked = server.requestCount(kPlacePath);
        manager->getMyLoaction(position("39.904200", "116.407400"));
        ASSERT_TRUE(server.waitForRequests(kPlacePath, asked + 1, 5));
        // The request must be on the network before the clock moves, or the advance would not
        // count as silence of this request.
        ASSERT_TRUE(waitFor([] { return HTTPRequest::isNetworkInUse(); }));
        clock.advance(c.silenceSeconds);
        support::spinMainFor(0.1);
        if (!c.reported) {
            // The reply is still held here, so only the time limit can have ended the job.
            ASSERT_TRUE(jobsEnded()); // gave up without an answer
        }
        // In the second round this reply arrives after the job gave up, and the count below shows
        // that it is not reported.
        server.releaseReplies(kPlacePath);
        ASSERT_TRUE(jobsEnded());
        support::spinMainFor(0.02);
        EXPECT_EQ(delegate->places.size(), placesBefore + (c.reported ? 1 : 0));
        // Holds again for the next round; the release after the loop undoes the last one.
        server.holdReplies(kPlacePath);
    }
    server.releaseReplies(kPlacePath);
}

} // namespace
} // namespace lirvo::testing
