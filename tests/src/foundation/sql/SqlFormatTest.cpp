/*
 * Tests how a printf-like format turns into SQL with question marks plus a list of values to bind.
 * Two table-driven tests call extractSqlFormat directly, one for the accepted formats and one for
 * the refused ones. The last test goes through a real database, to show that the values reach
 * SQLite as bindings and not as pasted text.
 */
#include "foundation/sql/SqlDatabase.h"
#include "foundation/sql/SqlFormatArgument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::Value;
using lirvo::SqlFormatArgument;

namespace {

TEST(SqlFormat, PlaceholdersBecomeBoundValues) {
    struct Case {
        const char* format;
        std::vector<SqlFormatArgument> arguments;
        const char* sql;
        std::vector<Value> values;
    };
    // Widths follow the format and not the argument: 4294967301 is 2^32 + 5, so %d keeps 5; %hi
    // turns 70000 into 70000 - 65536 = 4464; %llu stores 2^64 - 1 as the signed -1. The %u, %U,
    // %hi, %hu and %lu values arrive as text. %g narrows 0.1 to a float first, so it differs from
    // %f. Unsupported letters stay in the SQL without their percent sign.
    const std::vector<Case> cases = {
        {"select %@", {Value("x")}, "select ?", {Value("x")}},
        {"select %d, %i, %D", {1, -2, 3}, "select ?, ?, ?", {Value(1), Value(-2), Value(3)}},
        {"select %d", {4294967301LL}, "select ?", {Value(5)}}, // an int is 32 bits
        {"select %lld, %qi, %ld",
         {4294967301LL, -1, 7},
         "select ?, ?, ?",
         {Value(4294967301LL), Value(-1), Value(7)}},
        {"select %llu, %qu", {18446744073709551615ULL, 1u}, "select ?, ?", {Value(-1), Value(1)}},
        {"select %u, %U, %hi, %hu, %lu",
         {4294967295u, 5u, 70000, -1, 9u},
         "select ?, ?, ?, ?, ?",
         {Value("4294967295"), Value("5"), Value("4464"), Value("65535"), Value("9")}},
        {"select %c", {'A'}, "select ?", {Value("A")}},
        {"select %s, %s", {"O'Brien", nullptr}, "select ?, ?", {Value("O'Brien"), Value()}},
        {"select %f, %g", {0.1, 0.1}, "select ?, ?", {Value(0.1), Value(static_cast<double>(0.1f))}},
        {"like '10%%'", {}, "like '10%'", {}},
        {"%x %hx %qx %lx %llx %", {}, "x hx qx lx llx ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::string sql;
        std::vector<Value> values;
        ASSERT_TRUE(lirvo::extractSqlFormat(c.format, c.arguments, sql, values));
        EXPECT_EQ(sql, c.sql);
        // This must stop the test on a mismatch, since the loop below indexes both lists by the
        // size of one.
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The type has its own check, so text "5" cannot pass for the integer 5 however Value
            // compares them.
            EXPECT_EQ(values[i].type(), c.values[i].type()) << i;
            EXPECT_EQ(values[i], c.values[i]) << i;
        }
    }
}

// Covers too few arguments and arguments of the wrong kind. A null is refused for %f, although the
// table above accepts it for %s as a NULL value.
TEST(SqlFormat, MissingOrMismatchedArgumentsAreRefused) {
    struct Case {
        const char* format;
        std::vector<SqlFormatArgument> arguments;
    };
    for (const Case& c : std::vector<Case>{{"select %d, %d", {1}},
                                           {"select %@", {}},
                                           {"select %s", {42}},
                                           {"select %d", {"text"}},
                                           {"select %f", {nullptr}}}) {
        SCOPED_TRACE(c.format);
        std::string sql;
        std::vector<Value> values;
        EXPECT_FALSE(lirvo::extractSqlFormat(c.format, c.arguments, sql, values));
    }
}

TEST(SqlFormat, FormattedStatementsRunWithTheirValuesBound) {
    lirvo::SqlDatabase db(std::nullopt);
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("create table t (a, b, c)"));
    // Pasted into the SQL, this text would close the literal and drop the table. Bound, it is
    // stored character for character.
    ASSERT_TRUE(db.executeUpdateWithFormat("insert into t values (%d, %s, %@)", 5, "x'); drop table t; --",
                                           Value(core::Bytes{1})));
    EXPECT_FALSE(db.executeUpdateWithFormat("insert into t values (%d, %s, %@)", 5));
    // The columns have no declared type, so SQLite converts nothing and typeof reports the type
    // that was bound. A single row also shows that the refused insert added none.
    auto rs = db.executeQueryWithFormat("select typeof(a), b, typeof(c) from t where a = %d", 5);
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->stringForColumnIndex(0), "integer");
    EXPECT_EQ(rs->stringForColumnIndex(1), "x'); drop table t; --");
    EXPECT_EQ(rs->stringForColumnIndex(2), "blob");
    EXPECT_FALSE(rs->next());
    EXPECT_EQ(db.executeQueryWithFormat("select %d"), nullptr);
}

} // namespace
