/*
 * Runs DataFactory against a real SQLite file in a temporary home and checks the result twice:
 * through the models it returns, and by running SQL on the same file through sqliteShell. The
 * fixture clears the create history, takes the shared factory, creates the file and then its
 * tables, and drops the shared factory after the test. The tests then cover the schema, inserts,
 * searches, updates and deletes, a search callback that calls back into the factory, and
 * Classtypes without a table. The last test works without the fixture, since it needs a path at
 * which no database was made.
 */
#include "SqliteShell.h"

#include "core/FileSystem.h"
#include "core/RunLoop.h"
#include "storage/DAOBase.h"
#include "storage/DataFactory.h"
#include "storage/HotelContactModel.h"
#include "storage/HotelDetailModel.h"
#include "storage/HotelMessageModel.h"
#include "storage/HotelOrderModel.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::FileSystem;
using core::Value;
using lirvo::DAOBase;
using lirvo::DataFactory;
using lirvo::HotelContactModel;
using lirvo::HotelDetailModel;
using lirvo::HotelMessageModel;
using lirvo::HotelOrderModel;
using storagetest::sqliteShell;

namespace {

struct TableColumns {
    std::string table;
    std::vector<std::string> columns;
};

// Order counts here, for tables as well as columns: the first test joins these entries into one
// text and compares it with the whole schema listing, so a swapped pair fails just as a missing
// column does.
const std::vector<TableColumns> kTables = {
    {"HotelDetail",
     {"hotelId",      "hotelName",      "hotelMinPicture",   "hotelPicture", "hotelEsdName", "hotelEareaName",
      "hotelPrice",   "hotelLng",       "hotelLat",          "hotelBdLng",   "hotelBdLat",   "hotelScores",
      "hotelEcityId", "hotelCityName",  "hotelJuLi",         "hotelFanXian", "hotelWifi",    "hotelCarpark",
      "hotelXingji",  "hotelShortName", "hotelcommentTotle", "hotelAddress", "hotelZx"}},
    {"HotelContact", {"name", "phone"}},
    {"HotelOrder", {"orderId", "orderstatus", "hotelName", "z_price", "jiangJin", "startTime", "endTime"}},
    {"HotelMessage", {"mid", "title", "orderid", "timer"}},
};

class DataFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        lirvo::DAOBase::clearCreateHistory(); // each test has a new file: its tables are made again
        factory = DataFactory::shardDataFactory();
        // True here means that the database still has to be made: the home is new and has no file
        // yet. Once the file exists the answer turns to false, which the first test checks.
        ASSERT_TRUE(factory->IsDataBase());
        ASSERT_TRUE(factory->CreateDataBase());
        factory->CreateTable();
    }
    // Runs before the fixture's members are destroyed, so the shared factory is let go while the
    // temporary home still exists.
    void TearDown() override { DataFactory::resetSharedForTesting(); }

    std::string shell(const std::string& sql) { return sqliteShell(DataFactory::databasePath(), sql); }

    // Gathers the models of one search from offset 0 and casts them to the expected type. A model
    // of another type becomes a null pointer in the result, not a missing entry. The callback
    // writes to locals by reference, so this relies on searchWhere calling it before it returns.
    template <typename Model>
    std::vector<std::shared_ptr<Model>> search(const Value& where, lirvo::SqlConstant order, int count,
                                               std::int32_t classtype) {
        std::vector<std::shared_ptr<Model>> found;
        int calls = 0;
        factory->searchWhere(where, order, 0, count, classtype, [&](const DAOBase::ModelList& models) {
            for (const auto& model : models)
                found.push_back(std::dynamic_pointer_cast<Model>(model));
            ++calls;
        });
        // The callback must come exactly once, also when nothing matches or the classtype has no
        // table; callers that expect an empty result depend on this to tell it from a search that
        // never answered.
        EXPECT_EQ(calls, 1);
        return found;
    }

    HotelContactModel guest(const std::string& name, const std::string& phone) {
        HotelContactModel model;
        model.name = name;
        model.phone = phone;
        return model;
    }

    // Declared before the factory, so it is destroyed after it.
    support::TempHome home;
    std::shared_ptr<DataFactory> factory;
};

} // namespace

TEST_F(DataFactoryTest, FirstStartCreatesTheFourTables) {
    const std::string path = DataFactory::databasePath();
    EXPECT_EQ(path, FileSystem::documentsDirectory() + "/DataBase/lirvo.db");
    EXPECT_TRUE(FileSystem::exists(path));
    EXPECT_FALSE(factory->IsDataBase());

    std::string schema;
    std::string plainCreate;
    std::string tableInfo;
    for (const TableColumns& t : kTables) {
        std::string quoted;
        std::string plain;
        for (const std::string& column : t.columns) {
            // The separator depends on whether the text is still empty. For HotelContact the two
            // strings become "name" text,"phone" text with the quotes, and name text,phone text
            // without them.
            quoted += (quoted.empty() ? "\"" : ",\"") + column + "\" text";
            plain += (plain.empty() ? "" : ",") + column + " text";
        }
        schema += "CREATE TABLE IF NOT EXISTS \"" + t.table + "\"(" + quoted + ");\n";
        plainCreate += "CREATE TABLE IF NOT EXISTS " + t.table + "(" + plain + ");\n";
        tableInfo += "PRAGMA table_info(" + t.table + ");\n";
    }
    EXPECT_EQ(shell(".schema"), schema);
    EXPECT_EQ(shell("SELECT count(*) FROM HotelDetail; SELECT count(*) FROM HotelContact; "
                    "SELECT count(*) FROM HotelOrder; SELECT count(*) FROM HotelMessage;"),
              "0\n0\n0\n0\n");

    // Column for column the same tables as the unquoted statements make.
    const std::string reference = home.path() + "/reference.db";
    sqliteShell(reference, plainCreate);
    // table_info lists each column's position, name, type, null rule, default and key flag, so
    // this comparison ignores the quoting that the schema text above includes.
    EXPECT_EQ(shell(tableInfo), sqliteShell(reference, tableInfo));
}

TEST_F(DataFactoryTest, AFavouriteIsRemovedThroughItsHotelId) {
    HotelDetailModel favourite;
    favourite.hotelId = "1001";
    favourite.hotelName = "West Lake Inn";
    favourite.hotelMinPicture = "/pic/1001s.jpg";
    EXPECT_TRUE(factory->insertToDB(favourite, DataFactory::kHotelDetail));
    // The insert writes the new row id back into the model it was given; the first row of an empty
    // table gets 1.
    EXPECT_EQ(favourite.rowid(), 1);
    HotelDetailModel other;
    other.hotelId = "1002";
    factory->insertToDB(other, DataFactory::kHotelDetail);

    const auto found = search<HotelDetailModel>(Value::dictionary({{"hotelId", "1001"}}), {}, 100, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->hotelName, "West Lake Inn");
    EXPECT_EQ(found[0]->hotelMinPicture, "/pic/1001s.jpg");
    EXPECT_EQ(found[0]->primaryKey(), "hotelId");

    // The detail screen takes the mark off with a new model: no row id, so by "hotelId".
    HotelDetailModel unmark;
    unmark.hotelId = "1001";
    EXPECT_TRUE(factory->deleteToDB(unmark, DataFactory::kHotelDetail));
    EXPECT_TRUE(search<HotelDetailModel>(Value::dictionary({{"hotelId", "1001"}}), {}, 100, 0).empty());
    // The second favourite shows that the delete took only the matching row.
    EXPECT_EQ(shell("SELECT hotelId FROM HotelDetail;"), "1002\n");
}

TEST_F(DataFactoryTest, SearchesHandBackAPageInTheOrderAsked) {
    for (int i = 1; i <= 150; ++i) {
        HotelContactModel model = guest("guest" + std::to_string(i), std::to_string(10020000000LL + i));
        ASSERT_TRUE(factory->insertToDB(model, DataFactory::kHotelContact));
        // Row ids follow the insert order from 1, and the checks on the page below are worked out
        // from that.
        ASSERT_EQ(model.rowid(), i);
    }
    // A null Value sets no condition. With 150 rows, descending order and a limit of 100, the page
    // runs from row 150 down to row 51.
    const auto page = search<HotelContactModel>(Value(), "rowid desc", 100, DataFactory::kHotelContact);
    ASSERT_EQ(page.size(), 100u);
    for (std::size_t i = 0; i < page.size(); ++i) {
        ASSERT_TRUE(page[i]);
        // Index 0 expects row 150 and index 99 expects row 51.
        EXPECT_EQ(page[i]->rowid(), static_cast<std::int32_t>(150 - i));
        EXPECT_EQ(page[i]->name, "guest" + std::to_string(150 - i));
    }
    EXPECT_EQ(search<HotelContactModel>(Value(), {}, 15, DataFactory::kHotelContact).size(), 15u);
    // The condition matches the whole value: guest7 must not bring up guest70, whose phone would
    // end in 70.
    EXPECT_EQ(search<HotelContactModel>(Value::dictionary({{"name", "guest7"}}), {}, 100, 1).at(0)->phone,
              "10020000007");
}

TEST_F(DataFactoryTest, OrdersAreFoundWithTheLowerCaseKeyAndUpdatedByRowId) {
    HotelOrderModel order;
    order.orderId = "A100";
    order.orderstatus = "0";
    order.hotelName = "Lakeside";
    order.z_price = "398";
    order.startTime = "2024-01-15";
    order.endTime = "2024-01-16";
    factory->insertToDB(order, DataFactory::kHotelOrder);
    // Copied after the first insert, yet it must get a row of its own: the listing at the end
    // expects row ids 1 and 2.
    HotelOrderModel other = order;
    other.orderId = "A200";
    factory->insertToDB(other, DataFactory::kHotelOrder);

    // The order detail asks with "orderid"; SQLite matches names without regard to case.
    auto found =
        search<HotelOrderModel>(Value::dictionary({{"orderid", "A100"}}), {}, 100, DataFactory::kHotelOrder);
    ASSERT_EQ(found.size(), 1u);
    found[0]->orderstatus = "3";
    EXPECT_TRUE(factory->updateToDB(*found[0], DataFactory::kHotelOrder));
    // Only row 1 may show the new status; row 2 shares its hotel name, price and dates and must
    // keep 0.
    EXPECT_EQ(shell("SELECT rowid, orderId, orderstatus, z_price FROM HotelOrder;"),
              "1|A100|3|398\n2|A200|0|398\n");
}

TEST_F(DataFactoryTest, MessagesKeepAMissingIdAsEmptyTextAndGoByTheirTime) {
    for (const char* timer : {"1705248000", "1705249000", "1705250000"}) {
        HotelMessageModel message;
        message.title = std::string("Order confirmed ") + timer;
        message.orderid = "A100";
        message.timer = timer;
        factory->insertToDB(message, DataFactory::kHotelMessage);
    }
    // quote() tells empty text, shown as '', from NULL. DISTINCT folds the three rows into one
    // line, so a single differing row would add another.
    EXPECT_EQ(shell("SELECT DISTINCT quote(mid) FROM HotelMessage;"), "''\n");

    // The column is text, so the sort compares characters. That agrees with the order in time
    // because all three values have ten digits.
    const auto newest = search<HotelMessageModel>(Value(), "timer desc", 100, DataFactory::kHotelMessage);
    ASSERT_EQ(newest.size(), 3u);
    EXPECT_EQ(newest[0]->timer, "1705250000");
    EXPECT_EQ(newest[0]->mid, "");

    EXPECT_TRUE(
        factory->deleteWhereData(Value::dictionary({{"timer", "1705249000"}}), DataFactory::kHotelMessage));
    EXPECT_EQ(shell("SELECT timer FROM HotelMessage;"), "1705248000\n1705250000\n");
    // A condition without any key is refused; emptying a table goes through clearTableData
    // instead.
    EXPECT_FALSE(factory->deleteWhereData(Value::dictionary(), DataFactory::kHotelMessage));
    EXPECT_TRUE(factory->clearTableData(DataFactory::kHotelMessage));
    EXPECT_EQ(shell("SELECT count(*) FROM HotelMessage;"), "0\n");
}

TEST_F(DataFactoryTest, AnOperationStartedInsideASearchCallback) {
    ASSERT_TRUE(core::RunLoop::isMainThread());
    int outerCalls = 0;
    std::size_t innerFound = 0;
    factory->searchWhere(Value::dictionary({{"name", "Zhang"}}), {}, 0, 100, DataFactory::kHotelContact,
                         [&](const DAOBase::ModelList& models) {
                             ++outerCalls;
                             // Screens do their work here, on their own thread.
                             EXPECT_TRUE(core::RunLoop::isMainThread());
                             // Kept to compare after the insert, which must leave the factory with
                             // a different value while the outer search is still inside its
                             // callback.
                             const auto outerBinding = factory->classValues();
                             // The table starts empty, so this branch runs and the insert makes
                             // row 1.
                             if (models.empty()) {
                                 HotelContactModel zhang = guest("Zhang", "10030000000");
                                 EXPECT_TRUE(factory->insertToDB(zhang, DataFactory::kHotelContact));
                                 EXPECT_EQ(zhang.rowid(), 1);
                             }
                             EXPECT_NE(factory->classValues(), outerBinding);
                             factory->searchWhere(
                                 Value(), {}, 0, 100, DataFactory::kHotelContact,
                                 [&](const DAOBase::ModelList& inner) { innerFound = inner.size(); });
                         });
    EXPECT_EQ(outerCalls, 1);
    // Starts at 0, so 1 proves both that the nested callback ran and that it saw the row inserted
    // just before.
    EXPECT_EQ(innerFound, 1u);
    EXPECT_EQ(shell("SELECT name, phone FROM HotelContact;"), "Zhang|10030000000\n");
}

TEST_F(DataFactoryTest, AClasstypeWithoutATableIsIgnored) {
    HotelContactModel model = guest("Li", "1");
    EXPECT_EQ(factory->Factory(4), nullptr);
    EXPECT_FALSE(factory->insertToDB(model, 4));
    EXPECT_FALSE(factory->insertToDB(model, -1));
    EXPECT_FALSE(factory->deleteWhereData(Value::dictionary({{"name", "Li"}}), 9));
    EXPECT_TRUE(search<HotelContactModel>(Value(), {}, 100, 4).empty());
    // A model handed with the wrong Classtype is not stored in that table.
    EXPECT_FALSE(factory->insertToDB(model, DataFactory::kHotelOrder));
    // Row id 0 marks a model that was never stored; the refused inserts must leave it so.
    EXPECT_EQ(model.rowid(), 0);
    EXPECT_EQ(shell("SELECT count(*) FROM HotelOrder;"), "0\n");
}

TEST(DataFactoryFile, AFileThatIsNoDatabaseIsLeftAsItIs) {
    support::TempHome home;
    auto factory = DataFactory::shardDataFactory();
    const std::string path = DataFactory::databasePath();
    const std::string garbage = "this is not an SQLite file, but it is somebody's data\n";
    const core::Bytes bytes(garbage.begin(), garbage.end());
    ASSERT_TRUE(FileSystem::writeAtomically(path, bytes));

    // The answer depends on the file being there, not on its content, so this text file already
    // counts as present.
    EXPECT_FALSE(factory->IsDataBase());
    // The results of these two calls are left open; what counts is that the bytes compared below
    // are unchanged.
    factory->CreateDataBase();
    factory->CreateTable();
    HotelContactModel model;
    model.name = "Li";
    EXPECT_FALSE(factory->insertToDB(model, DataFactory::kHotelContact));
    EXPECT_EQ(model.rowid(), 0);
    int calls = 0;
    factory->searchWhere(Value(), "rowid desc", 0, 100, DataFactory::kHotelContact,
                         [&](const DAOBase::ModelList& models) {
                             EXPECT_TRUE(models.empty());
                             ++calls;
                         });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(FileSystem::readFile(path), bytes);

    // A folder where the file should be: nothing can be opened, nothing fails hard.
    ASSERT_TRUE(FileSystem::removeItem(path));
    ASSERT_TRUE(FileSystem::createDirectories(path));
    EXPECT_FALSE(factory->insertToDB(model, DataFactory::kHotelContact));
    EXPECT_FALSE(factory->updateToDB(model, DataFactory::kHotelContact));
    factory->searchWhere(Value(), {}, 0, 100, DataFactory::kHotelContact,
                         [&](const DAOBase::ModelList&) { ++calls; });
    // The counter carries on from the search above, so 2 means one more callback even though
    // nothing could be opened.
    EXPECT_EQ(calls, 2);
    DataFactory::resetSharedForTesting();
}
