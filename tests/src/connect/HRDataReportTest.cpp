#include "KitePolicyTestSupport.h"

#include "connect/HRDataReport.h"
#include "connect/MHA.h"
#include "connect/MHAConfig.h"

namespace lirvo::testing {
namespace {

using kiteweb::ConnectEndpoints;

class HRDataReportTest : public KitePolicyTestBase {
protected:
    kiteweb::KiteLoggedRequest waitForReport(std::size_t count) {
        EXPECT_TRUE(server.waitForRequests(ConnectEndpoints::kReportPath, count, 10));
        const auto logged = server.requests(ConnectEndpoints::kReportPath);
        return logged.empty() ? kiteweb::KiteLoggedRequest{} : logged.back();
    }
};

TEST_F(HRDataReportTest, ReportsCarryTheActionAndTheVersion) {
    // A non-zero first argument answers YES and sends nothing: the count
    // below is that of the later reports only.
    EXPECT_TRUE(HRDataReport::reportData(1, core::Value("10653"), std::string("100392817")));
    EXPECT_TRUE(HRDataReport::reportDataWithTime(1, core::Value("10656"), std::string("100392817"), 5));

    EXPECT_TRUE(HRDataReport::reportData(0, core::Value("10653"), std::string("100392817")));
    kiteweb::KiteLoggedRequest report = waitForReport(1);
    EXPECT_EQ(report.method, "GET");
    EXPECT_EQ(report.rawQuery, "strValue=100392817&nValue=10653&qver=ios.SDK.1.8&tag=0");

    EXPECT_TRUE(HRDataReport::reportDataWithTime(0, core::Value("10656"), std::string("100392817"), 2.9,
                                                 std::string("ios.SDK.2.0")));
    report = waitForReport(2);
    EXPECT_EQ(report.param("elt"), "2");
    EXPECT_EQ(report.param("qver"), "ios.SDK.2.0");

    // An action that is no string is not sent.
    EXPECT_FALSE(HRDataReport::reportData(0, core::Value(10653), std::string("100392817")));
    EXPECT_FALSE(HRDataReport::reportBonuliDataWithTime(core::Value(), std::string("100392817"), 1));
    EXPECT_TRUE(HRDataReport::reportData(0, core::Value("10784"), std::string("100392817")));
    EXPECT_EQ(waitForReport(3).param("nValue"), "10784");
    EXPECT_EQ(server.requestCount(ConnectEndpoints::kReportPath), 3u);
}

// With reporting off nothing reaches the engine or the collector, but the
// api report still asks the policy to refresh.
TEST_F(HRDataReportTest, ReportingOffRecordsNothing) {
    network = flags::kWiFi;
    core::Value policy = ConfigManager::defaults();
    policy.set("DataReportEnable", false);
    storePolicy(policy); // stamped 1970: due for a refresh
    server.replaceReply(ConnectEndpoints::kPolicyPath, R"({"ret": 1})");

    HRDataReport::mhaStart("100392817");
    HRDataReport::mhaReportApi("share/add_share");
    HRDataReport::mhaSetAccount("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
    ASSERT_TRUE(server.waitForRequests(ConnectEndpoints::kPolicyPath, 1, 10));
    ASSERT_TRUE(support::spinMainUntil([] { return !ConfigManager::GetInstance().requestInFlight(); }, 10));
    // (The store is not asked: asking would make it.)
    EXPECT_FALSE(core::FileSystem::exists(MHAStore::databasePath()));
    EXPECT_EQ(collector.batchCount(), 0u);
    EXPECT_EQ(MHAConfig::getInstance().appkey(), std::nullopt);
}

// With reporting on, the start keys the engine for the layer and each api is
// recorded as "requireApi" with its path.
TEST_F(HRDataReportTest, ReportingOnStartsTheEngineForTheLayer) {
    network = flags::kNone;
    HRDataReport::mhaStart("100392817");
    EXPECT_EQ(MHAConfig::getInstance().appkey(), std::optional<std::string>("KCA100392817"));
    EXPECT_EQ(MHAConfig::getInstance().channel(), "KiteConnect");
    EXPECT_EQ(MHAConfig::getInstance().sendPeriodMinutes(), 1440u);
    HRDataReport::mhaReportApi("share/add_share");
    drain(true);
    EXPECT_TRUE(
        python("import sqlite3,sys\n"
               "rows=[r[0] for r in sqlite3.connect(sys.argv[1]).execute('select content from events')]\n"
               "print(any('requireApi' in r and 'share/add_share' in r for r in rows))\n",
               MHAStore::databasePath()) == "True");
}

} // namespace
} // namespace lirvo::testing
