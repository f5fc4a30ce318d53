/*
 * Pins down what a result set answers for the columns of its current row: typed getters, lookup by
 * name or index, and whole-row dictionaries. The fixture opens a new database with one known row
 * for each test, and firstRow() runs a query and steps onto its first row. Reading needs that
 * step: before the first next() and after the last one there is no row, and the tests check the
 * null answers given there.
 */
#include "foundation/sql/SqlDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using core::Value;
using lirvo::SqlDatabase;
using lirvo::SqlResultSet;

namespace {

// The single row has one column for each kind of value, with a NULL in Note. The tests rely on
// these exact values and on the column order, where Id is index 0 and Note index 4.
class SqlResultSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(
            db.executeUpdate("create table t (Id integer, Name text, Price real, Photo blob, Note text)"));
        ASSERT_TRUE(db.executeUpdate("insert into t values (?, ?, ?, ?, ?)", 7, "Qinghe 青禾", 288.5,
                                     core::Bytes{0, 1, 2}, nullptr));
    }

    // The result set on its first row, or null.
    std::shared_ptr<SqlResultSet> firstRow(const char* sql) {
        // Null covers both a failed query and a query without rows, so the callers need one check
        // before they use the result.
        auto rs = db.executeQuery(sql);
        return rs && rs->next() ? rs : nullptr;
    }

    SqlDatabase db{std::nullopt};
};

// Every getter on a NULL column, and on a name the row does not have, gives
// the empty answer of its type instead of reading anything.
TEST_F(SqlResultSetTest, GettersOnNullAndUnknownColumns) {
    auto rs = firstRow("select * from t");
    ASSERT_NE(rs, nullptr);
    // The first two names reach the NULL column, whatever their case, and the third reaches no
    // column. All three must give the same answers, so a caller cannot tell them apart by the
    // getters; columnIndexForName can, with -1.
    for (const char* name : {"Note", "note", "no_such_column"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rs->intForColumn(name), 0);
        EXPECT_EQ(rs->longForColumn(name), 0);
        EXPECT_EQ(rs->longLongIntForColumn(name), 0);
        EXPECT_EQ(rs->unsignedLongLongIntForColumn(name), 0u);
        EXPECT_FALSE(rs->boolForColumn(name));
        EXPECT_EQ(rs->doubleForColumn(name), 0.0);
        EXPECT_EQ(rs->stringForColumn(name), std::nullopt);
        EXPECT_EQ(rs->dateForColumn(name), std::nullopt);
        EXPECT_EQ(rs->dataForColumn(name), std::nullopt);
        EXPECT_EQ(rs->dataNoCopyForColumn(name), std::nullopt);
        EXPECT_EQ(rs->UTF8StringForColumnName(name), nullptr);
        EXPECT_TRUE(rs->columnIsNull(name));
        EXPECT_TRUE(rs->objectForColumnName(name).isNull());
        EXPECT_TRUE((*rs)[name].isNull());
    }
    EXPECT_EQ(rs->columnIndexForName("no_such_column"), -1);
    // Valid indexes run from 0 to 4, so 5 is the first one past the end.
    for (int index : {-1, 5, 99}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(rs->stringForColumnIndex(index), std::nullopt);
        EXPECT_EQ(rs->intForColumnIndex(index), 0);
        EXPECT_TRUE((*rs)[index].isNull());
    }
    // Asking about a column that is not there leaves no error on the connection.
    EXPECT_TRUE(rs->hasAnotherRow());
}

TEST_F(SqlResultSetTest, GettersConvertEachColumn) {
    auto rs = firstRow("select * from t");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->columnCount(), 5);
    EXPECT_EQ(rs->intForColumn("ID"), 7);
    EXPECT_EQ(rs->stringForColumn("id"), "7");
    EXPECT_EQ(rs->stringForColumn("NAME"), "Qinghe 青禾");
    EXPECT_STREQ(rs->UTF8StringForColumnName("name"), "Qinghe 青禾");
    EXPECT_DOUBLE_EQ(rs->doubleForColumn("price"), 288.5);
    // The fraction is cut, not rounded up: 288.5 gives 288.
    EXPECT_EQ(rs->intForColumn("price"), 288);
    // A date is read from the number as seconds since 1970, with the half second kept.
    EXPECT_EQ(rs->dateForColumn("price")->timeIntervalSince1970(), 288.5);
    EXPECT_EQ(rs->dataForColumn("photo"), (core::Bytes{0, 1, 2}));
    EXPECT_EQ(rs->dataNoCopyForColumn("photo")->size(), 3u);
    EXPECT_TRUE(rs->boolForColumn("id"));
    EXPECT_FALSE(rs->columnIsNull("name"));

    EXPECT_EQ(rs->objectForColumnName("id"), Value(7));
    // The object getter keeps the stored type, unlike stringForColumn, which gave "7" for this
    // same column.
    EXPECT_TRUE(rs->objectForColumnName("id").isInteger());
    EXPECT_TRUE(rs->objectForColumnName("price").isDouble());
    EXPECT_EQ(rs->objectForColumnName("photo"), Value(core::Bytes{0, 1, 2}));
    EXPECT_EQ((*rs)[1], Value("Qinghe 青禾"));
    EXPECT_EQ(rs->columnNameForIndex(1), "Name");
}

TEST_F(SqlResultSetTest, WideIntegersAndEmptyValues) {
    // 4294967301 is 2^32 + 5, so a getter of 32 bits sees 5. The 64 bits of -1 read as unsigned
    // are 2^64 - 1.
    auto rs = firstRow("select 4294967301 as big, -1 as minus, '' as \"empty\", x'' as \"nothing\"");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->longLongIntForColumn("big"), 4294967301LL);
    EXPECT_EQ(rs->longForColumn("big"), 5); // cut to 32 bits
    EXPECT_EQ(rs->unsignedLongLongIntForColumn("minus"), 18446744073709551615ULL);
    // Empty text and an empty blob are values, not NULL.
    EXPECT_EQ(rs->stringForColumn("empty"), "");
    // Stops the test here if the optional is empty, because the next line dereferences it.
    ASSERT_TRUE(rs->dataForColumn("nothing").has_value());
    EXPECT_TRUE(rs->dataForColumn("nothing")->empty());
    EXPECT_FALSE(rs->columnIsNull("nothing"));
}

TEST_F(SqlResultSetTest, RowDictionariesAndNameMap) {
    // Dup and dup differ in case alone, which makes them one name for lookups but two for a
    // dictionary that keeps the case.
    auto rs = firstRow("select Id, Name, 1 as Dup, 2 as dup, Note from t");
    ASSERT_NE(rs, nullptr);
    // A later column of the same name wins the lookup by name.
    EXPECT_EQ(rs->intForColumn("DUP"), 2);
    EXPECT_EQ(rs->columnNameToIndexMap().at("dup"), 3);

    // Names keep their case here, so both entries survive with 1 and 2. resultDict() below lowers
    // the names, the two fall together, and the later value 2 remains.
    Value kept = rs->resultDictionary();
    EXPECT_EQ(kept.keys(), (std::vector<std::string>{"Id", "Name", "Dup", "dup"})); // NULL has no entry
    EXPECT_EQ(kept["Dup"], Value(1));
    Value lowered = rs->resultDict();
    EXPECT_EQ(lowered.keys(), (std::vector<std::string>{"id", "name", "dup"}));
    EXPECT_EQ(lowered["dup"], Value(2));

    // Note is filled beforehand, so that a NULL column overwriting it would be noticed.
    Value object = Value::dictionary({{"Note", "unchanged"}});
    rs->kvcMagic(object);
    EXPECT_EQ(object["Id"], Value("7")); // every column as its text
    EXPECT_EQ(object["Name"], Value("Qinghe 青禾"));
    EXPECT_EQ(object["Note"], Value("unchanged")); // NULL columns are left alone

    EXPECT_FALSE(rs->next());
    EXPECT_TRUE(rs->resultDictionary().isNull());
    EXPECT_TRUE(rs->resultDict().isNull());
}

TEST_F(SqlResultSetTest, RowsBeforeTheFirstStepHaveNoData) {
    // No next() on purpose: the query is prepared but stands on no row. Reading it too early must
    // give empty answers and leave the connection without an error.
    auto rs = db.executeQuery("select * from t");
    ASSERT_NE(rs, nullptr);
    EXPECT_TRUE(rs->resultDictionary().isNull());
    EXPECT_EQ(rs->stringForColumn("name"), std::nullopt);
    EXPECT_EQ(rs->query(), "select * from t");
    EXPECT_EQ(db.lastErrorCode(), SQLITE_OK);
}

} // namespace
