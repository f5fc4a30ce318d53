#include "SqliteShell.h"

#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/UserDefaults.h"
#include "storage/DAOBase.h"
#include "storage/DataFactory.h"
#include "storage/DataUpgrade.h"
#include "storage/Database.h"
#include "storage/HotelContactModel.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "uitest/Alerts.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

using core::FileSystem;
using core::UserDefaults;
using core::Value;
using lirvo::Database;
using lirvo::DataFactory;
using lirvo::DataUpgrade;
using storagetest::sqliteShell;

namespace {

// The tables as earlier versions of the client created them.
const std::string kLegacyTables =
    "CREATE TABLE IF NOT EXISTS myOrder (ID INTEGER PRIMARY KEY,OrderId TEXT,Timestap TEXT);\n"
    "CREATE TABLE IF NOT EXISTS hotelCollect (ID INTEGER PRIMARY KEY, HotelId TEXT, HotelName TEXT, "
    "HotelAddress "
    "TEXT, HotelPicture TEXT, Hotel_X TEXT, Hotel_Y TEXT, HotelCbd TEXT, HotelXingji TEXT, HotelMinJiage "
    "TEXT, "
    "HotelCityId TEXT, hotelCityName TEXT, HotelDFHaoping TEXT, HotelLng HXET, HotelLat TEXT, HotelBaiduLat "
    "TEXT, "
    "HotelBaiduLng TEXT, HotelFanxian TEXT);\n"
    "CREATE TABLE IF NOT EXISTS commonGuest (ID INTEGER PRIMARY KEY,Name TEXT,Phone TEXT);\n";

class DataUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        lirvo::DAOBase::clearCreateHistory(); // each test has a new file: its tables are made again
        auto factory = DataFactory::shardDataFactory();
        ASSERT_TRUE(factory->CreateDataBase());
        factory->CreateTable();
    }
    void TearDown() override { DataFactory::resetSharedForTesting(); }

    std::string legacy(const std::string& sql) { return sqliteShell(legacyPath, sql); }
    std::string local(const std::string& sql) { return sqliteShell(DataFactory::databasePath(), sql); }

    support::TempHome home;
    const std::string legacyPath = FileSystem::documentsDirectory() + "/dataBase.sqlite3";
};

} // namespace

TEST_F(DataUpgradeTest, CarriesGuestsAndFavouritesOverOnceInReverseOrder) {
    legacy(
        kLegacyTables +
        "INSERT INTO commonGuest (Name,Phone) VALUES ('A','10020000001'),('B',NULL),('C','10020000003');\n"
        "INSERT INTO hotelCollect (HotelId,HotelName,HotelAddress,HotelPicture,Hotel_X,Hotel_Y,HotelCbd,"
        "HotelXingji,HotelMinJiage,HotelCityId,hotelCityName,HotelDFHaoping,HotelLng,HotelLat,HotelBaiduLat,"
        "HotelBaiduLng,HotelFanxian) VALUES "
        "('H1','Lakeside','1 Lake Rd','/p/h1.jpg','x','y','West Lake','4','398','33','Hangzhou','95%',"
        "'120.15','30.25','30.26','120.16','20'),"
        "('H2',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,121.4737,'31.23',NULL,NULL,NULL);\n"
        "INSERT INTO myOrder (OrderId,Timestap) VALUES ('O1','1705248000.000000');");
    // The odd declared type of HotelLng has numeric affinity: both values are stored as numbers.
    ASSERT_EQ(legacy("SELECT typeof(HotelLng) FROM hotelCollect;"), "real\nreal\n");
    const auto legacyBytes = FileSystem::readFile(legacyPath);

    // A guest already kept in the new table is carried over again as another row.
    lirvo::HotelContactModel kept;
    kept.name = "A";
    kept.phone = "10020000001";
    DataFactory::shardDataFactory()->insertToDB(kept, DataFactory::kHotelContact);

    DataUpgrade{};

    EXPECT_EQ(local("SELECT rowid, name, quote(phone) FROM HotelContact;"),
              "1|A|'10020000001'\n2|C|'10020000003'\n3|B|''\n4|A|'10020000001'\n");
    EXPECT_EQ(
        local("SELECT rowid, hotelId, hotelName, hotelAddress, hotelMinPicture, hotelPicture, hotelEsdName, "
              "hotelXingji, hotelPrice, hotelEcityId, hotelCityName, hotelLng, hotelLat, hotelBdLat, "
              "hotelBdLng, hotelFanXian, quote(hotelScores), quote(hotelEareaName) FROM HotelDetail;"),
        "1|H2||||||||||121.4737|31.23||||''|''\n"
        "2|H1|Lakeside|1 Lake Rd|/p/h1.jpg|/p/h1.jpg|West "
        "Lake|4|398|33|Hangzhou|120.15|30.25|30.26|120.16|20|''|''\n");
    EXPECT_EQ(local("SELECT count(*) FROM HotelOrder;"), "0\n");
    EXPECT_EQ(FileSystem::readFile(legacyPath), legacyBytes);
    // The carry's own record holds how many rows it carried: three guests, two favourites.
    EXPECT_EQ(local("SELECT carried FROM \"DataUpgrade\";"), "5\n");

    // The mark is on disk at once, not only when the defaults are next written.
    const Value saved = core::PropertyList::readFile(UserDefaults::standardPath());
    EXPECT_EQ(saved["DataUpgraded"], Value(true));

    // A later start carries nothing over, whatever the old file holds by then.
    legacy("INSERT INTO commonGuest (Name,Phone) VALUES ('D','10020000004');");
    UserDefaults::resetStandardForTesting();
    DataUpgrade{};
    EXPECT_EQ(local("SELECT count(*) FROM HotelContact; SELECT count(*) FROM HotelDetail;"), "4\n2\n");
}

TEST_F(DataUpgradeTest, AMissingOrUnreadableOldFileStillSetsTheMark) {
    const std::string garbage = "not a database\n";
    const std::vector<std::string> cases = {"missing", "garbage", "no tables", "folder"};
    for (const std::string& kind : cases) {
        SCOPED_TRACE(kind);
        UserDefaults::standard().removeObject(DataUpgrade::kUpgradedKey);
        if (FileSystem::exists(legacyPath))
            FileSystem::removeItem(legacyPath);
        if (kind == "garbage")
            FileSystem::writeAtomically(legacyPath, core::Bytes(garbage.begin(), garbage.end()));
        else if (kind == "no tables")
            legacy("CREATE TABLE other (x TEXT);");
        else if (kind == "folder")
            FileSystem::createDirectories(legacyPath);

        DataUpgrade{};
        EXPECT_TRUE(UserDefaults::standard().boolForKey(DataUpgrade::kUpgradedKey));
        EXPECT_EQ(local("SELECT count(*) FROM HotelContact; SELECT count(*) FROM HotelDetail;"), "0\n0\n");
        // Reading never creates or changes the old file.
        EXPECT_EQ(FileSystem::exists(legacyPath), kind != "missing");
        if (kind == "garbage") {
            EXPECT_EQ(FileSystem::readFile(legacyPath), core::Bytes(garbage.begin(), garbage.end()));
        }
    }

    // A mark of NO is a value too: the work was done.
    legacy(kLegacyTables + "INSERT INTO commonGuest (Name,Phone) VALUES ('A','1');");
    UserDefaults::standard().setBool(DataUpgrade::kUpgradedKey, false);
    DataUpgrade{};
    EXPECT_EQ(local("SELECT count(*) FROM HotelContact;"), "0\n");
}

// A launch killed (the system ends a start that takes too long) half-way
// through the carry leaves no carried row behind, and the next launch carries
// each row once. A launch that finds the carry committed but the mark never
// written (killed between the two) does not carry again.
TEST_F(DataUpgradeTest, ALaunchKilledDuringTheCarryLeavesNoRowAndTheNextCarriesEachOnce) {
    constexpr int kRows = 2000; // of each kind
    legacy(kLegacyTables + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kRows) +
           ")\n"
           "INSERT INTO commonGuest (Name,Phone) SELECT 'G' || i, '138' || i FROM n;\n"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kRows) +
           ")\n"
           "INSERT INTO hotelCollect (HotelId,HotelName) SELECT 'H' || i, 'Hotel ' || i FROM n;");
    const std::string counts = "SELECT count(*), count(DISTINCT name) FROM HotelContact; "
                               "SELECT count(*), count(DISTINCT hotelId) FROM HotelDetail;";

    // The first launch dies (SIGKILL, in a process of its own) once 3,000 rows went over.
    int status = 0;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    support::runCommand(
        "LIRVO_UPGRADE_HOME='" + home.path() + "' '" + self +
            "' --gtest_also_run_disabled_tests --gtest_filter=DataUpgradeLaunch.DISABLED_DiesHalfWay "
            ">/dev/null 2>&1",
        &status);
    EXPECT_EQ(status, 128 + SIGKILL); // the shell's word for a child killed by the signal
    EXPECT_EQ(local(counts), "0|0\n0|0\n");
    EXPECT_TRUE(UserDefaults::standard().object(DataUpgrade::kUpgradedKey).isNull());

    DataUpgrade{};
    EXPECT_EQ(local(counts), "2000|2000\n2000|2000\n");
    EXPECT_TRUE(UserDefaults::standard().boolForKey(DataUpgrade::kUpgradedKey));

    // The mark lost (the launch ended after the commit): the committed carry is
    // found and not repeated, and the mark is written.
    UserDefaults::standard().removeObject(DataUpgrade::kUpgradedKey);
    DataUpgrade{};
    EXPECT_EQ(local(counts), "2000|2000\n2000|2000\n");
    EXPECT_TRUE(UserDefaults::standard().boolForKey(DataUpgrade::kUpgradedKey));
}

// The launch the test above kills: run only in a process of its own, on
// that test's home.
TEST(DataUpgradeLaunch, DISABLED_DiesHalfWay) {
    const char* folder = std::getenv("LIRVO_UPGRADE_HOME");
    ASSERT_NE(folder, nullptr);
    FileSystem::setHome(folder);
    UserDefaults::resetStandardForTesting();
    DataFactory::resetSharedForTesting();
    DataUpgrade::setRowCarriedForTesting([](std::size_t carried) {
        if (carried == 3000)
            std::raise(SIGKILL);
    });
    DataUpgrade{};
}

TEST(LegacyDatabase, WritesBindTheirValues) {
    support::TempHome home;
    support::ManualClock clock;
    Database database;
    EXPECT_EQ(database.databataPath(), FileSystem::documentsDirectory() + "/dataBase.sqlite3");
    ASSERT_TRUE(database.creatDatabase());
    const std::string path = *database.databataPath();

    database.setType(Database::kTypeCommonGuest);
    const std::string name = "O'Neil\"); DROP TABLE commonGuest; --";
    EXPECT_EQ(database.matchGuest(Value::dictionary({{"name", name}})), 1);
    EXPECT_TRUE(database.insertGuest(Value::dictionary({{"name", name}, {"phone", "1"}})));
    EXPECT_EQ(database.matchGuest(Value::dictionary({{"name", name}})), 2);
    EXPECT_TRUE(database.insertGuest(Value::dictionary({{"name", name}, {"phone", "2"}})));
    EXPECT_TRUE(database.insertGuest(Value::dictionary({{"name", "Li"}, {"phone", "3"}})));
    const Value guests = database.readDataBase();
    EXPECT_EQ(guests, Value::array({Value::dictionary({{"name", "Li"}, {"phone", "3"}}),
                                    Value::dictionary({{"name", name}, {"phone", "2"}})}));
    EXPECT_TRUE(database.delectGroup(name));
    EXPECT_EQ(sqliteShell(path, "SELECT Name FROM commonGuest;"), "Li\n");

    // Orders older than 180 days go.
    database.setType(Database::kTypeOrder);
    EXPECT_EQ(Database::getCurrentTimestap(), "1705248000.000000");
    EXPECT_TRUE(database.insertOrderItem("old'1"));
    clock.advance(100 * 86400);
    EXPECT_TRUE(database.insertOrderItem("recent"));
    clock.advance(81 * 86400);
    EXPECT_TRUE(database.deleteOverdueOrder());
    EXPECT_EQ(sqliteShell(path, "SELECT OrderId FROM myOrder;"), "recent\n");
    EXPECT_TRUE(database.readDataBase().empty());

    database.setType(Database::kTypeHotelCollect);
    sqliteShell(path, "INSERT INTO hotelCollect (HotelId) VALUES ('H1'),('H2');");
    EXPECT_EQ(database.readHotelCollectId(), (std::vector<std::string>{"H2", "H1"}));
    EXPECT_TRUE(database.deleteAllTable());
    EXPECT_TRUE(database.readHotelCollectId().empty());
    EXPECT_EQ(database.smsDatabase(), nullptr);
}

// A favourite may be added while fewer than 20 are kept; the twentieth
// refuses with the alert.
TEST(LegacyDatabase, CollectAlertAllowsTwentyFavourites) {
    support::TempHome home;
    ui::test::resetKit();
    Database database;
    EXPECT_TRUE(database.insertCollectAlert()) << "no file: no favourites";
    ASSERT_TRUE(database.creatDatabase());
    const std::string path = *database.databataPath();
    for (int kept = 0; kept < 19; ++kept)
        sqliteShell(path, "INSERT INTO hotelCollect (HotelId) VALUES ('H" + std::to_string(kept) + "');");
    EXPECT_TRUE(database.insertCollectAlert()) << "19 kept";
    EXPECT_TRUE(ui::test::alerts().empty());

    sqliteShell(path, "INSERT INTO hotelCollect (HotelId) VALUES ('H19');");
    EXPECT_FALSE(database.insertCollectAlert()) << "20 kept";
    const auto alerts = ui::test::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "提示");
    EXPECT_EQ(alerts[0].message, "最多只能备选20家酒店");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"确定"});
    EXPECT_EQ(database.smsDatabase(), nullptr) << "closed again";
    ui::test::resetKit();
}
