/*
 * Tests a single SQLite connection from opening to closing. The plain tests cover its open,
 * closed, read-only and in-memory states; the fixture's tests share a file database opened in
 * SetUp with table t. Statements are prepared, given bound values, perhaps kept in a cache, and
 * queries return result sets that end with their last row or with the database. Failures show in
 * return values, the last error or a core::Error argument. Where stored types or exact SQL matter,
 * SQLite is asked directly through typeof(), quote() or a statement trace.
 */
#include "foundation/sql/SqlDatabase.h"

#include "SqlTestSupport.h"
#include "core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::Value;
using lirvo::SqlDatabase;

namespace {

class SqlDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->executeUpdate("create table t (a, b)"));
    }

    support::TempDir dir;
    // Declared after dir, so the path exists when it is built and the connection is destroyed
    // before the directory object.
    std::shared_ptr<SqlDatabase> db = SqlDatabase::databaseWithPath(dir.file("test.db"));
};

TEST(SqlDatabaseConnection, OpensOnceClosesAlwaysAndReopens) {
    support::TempDir dir;
    SqlDatabase db(dir.file("a.db"));
    EXPECT_FALSE(db.databaseExists());
    EXPECT_TRUE(db.close()); // closed already: nothing to do

    ASSERT_TRUE(db.open());
    sqlite3* first = db.sqliteHandle();
    EXPECT_TRUE(db.open());
    EXPECT_EQ(db.sqliteHandle(), first); // no second connection
    // True means that the database is open, not that the flags were applied: the handle is the
    // same one, and SQLite fixes the access mode when a connection is opened.
    EXPECT_TRUE(db.openWithFlags(SQLITE_OPEN_READONLY));
    EXPECT_EQ(db.sqliteHandle(), first); // kept, not leaked behind a new one
    EXPECT_TRUE(db.goodConnection());

    EXPECT_TRUE(db.close());
    EXPECT_EQ(db.sqliteHandle(), nullptr);
    EXPECT_TRUE(db.close());
    EXPECT_FALSE(db.goodConnection());

    ASSERT_TRUE(db.open());
    EXPECT_TRUE(db.executeUpdate("create table x (a)"));
}

TEST(SqlDatabaseConnection, FailedOpenKeepsNoHandle) {
    support::TempDir dir;
    SqlDatabase db(dir.file("missing/folder/a.db"));
    EXPECT_FALSE(db.open());
    // SQLite usually hands out a handle even when opening fails, so the wrapper has to get rid of
    // it for this to be null.
    EXPECT_EQ(db.sqliteHandle(), nullptr);
    EXPECT_FALSE(db.databaseExists());
}

TEST(SqlDatabaseConnection, InMemoryWhenThereIsNoPath) {
    // Without a path the database lives in memory and is gone with its connection, so there is no
    // file to clean up.
    SqlDatabase db(std::nullopt);
    ASSERT_TRUE(db.open());
    EXPECT_FALSE(db.databasePath().has_value());
    EXPECT_TRUE(db.executeUpdate("create table t (a)"));
    EXPECT_EQ(db.intForQuery("select count(*) from t"), 0);
    EXPECT_TRUE(SqlDatabase::isSQLiteThreadSafe());
    EXPECT_EQ(SqlDatabase::sqliteLibVersion(), sqlite3_libversion());
}

TEST(SqlDatabaseConnection, ReadOnlyFlagsRefuseWrites) {
    support::TempDir dir;
    {
        SqlDatabase writer(dir.file("ro.db"));
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.executeUpdate("create table t (a)"));
    }
    SqlDatabase reader(dir.file("ro.db"));
    // The read-only flag comes without the create flag, so the file must already exist; the writer
    // above makes it.
    ASSERT_TRUE(reader.openWithFlags(SQLITE_OPEN_READONLY));
    EXPECT_FALSE(reader.executeUpdate("insert into t values (1)"));
    EXPECT_EQ(reader.lastErrorCode(), SQLITE_READONLY);
    // Reading still works after the refused write, and shows that it left no row.
    EXPECT_EQ(reader.intForQuery("select count(*) from t"), 0);
}

TEST(SqlDatabaseConnection, ClosedDatabaseAnswersEverythingWithFailure) {
    // Never opened, so each call below has to give its own failure value: null, false, zero or an
    // empty optional.
    SqlDatabase db(std::nullopt);
    core::Error error;
    EXPECT_EQ(db.executeQuery("select 1"), nullptr);
    EXPECT_FALSE(db.executeUpdate("create table t (a)"));
    EXPECT_FALSE(db.update("create table t (a)", &error));
    EXPECT_EQ(db.lastInsertRowId(), 0);
    EXPECT_EQ(db.changes(), 0);
    EXPECT_FALSE(db.stringForQuery("select 'x'").has_value());
    EXPECT_FALSE(db.tableExists("t"));
    EXPECT_FALSE(db.beginTransaction());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_FALSE(db.validateSQL("select 1", &error));
    EXPECT_TRUE(db.hadError());
    // There is no SQLite handle to ask for a message, so the wrapper supplies its own.
    EXPECT_EQ(db.lastErrorMessage(), SqlDatabase::kNotOpenMessage);
    EXPECT_FALSE(db.setKey("secret"));
    EXPECT_FALSE(db.rekey("secret"));
}

TEST(SqlDatabaseConnection, FlagsAreKeptAndChangeNothing) {
    SqlDatabase db(std::nullopt);
    ASSERT_TRUE(db.open());
    db.setLogsErrors(true);
    db.setCrashOnErrors(true);
    db.setTraceExecution(true);
    db.setCheckedOut(true);
    EXPECT_TRUE(db.logsErrors() && db.crashOnErrors() && db.traceExecution() && db.checkedOut());
    // Starts after logsErrors is switched on, so an empty capture shows that the flag alone makes
    // nothing appear.
    core::Log::Capture log;
    EXPECT_FALSE(db.executeUpdate("this is not sql")); // neither aborts nor logs
    EXPECT_EQ(log.text(), "");
}

// Each value goes in as the documented SQLite type, through a bound parameter.
TEST_F(SqlDatabaseTest, BindsEachValueByItsType) {
    // type is what SQLite's typeof() must report and quoted what quote() must give; a null quoted
    // skips the second check.
    struct Case {
        const char* name;
        Value value;
        const char* type;
        const char* quoted;
    };
    Value list = Value::array({1, "x"});
    const std::vector<Case> cases = {
        {"true is the integer 1", Value(true), "integer", "1"},
        {"false is the integer 0", Value(false), "integer", "0"},
        {"integer", Value(42), "integer", "42"},
        {"largest 64-bit integer", Value(9223372036854775807LL), "integer", "9223372036854775807"},
        {"double", Value(2.5), "real", "2.5"},
        {"date as seconds since 1970", Value(core::Date(1234567890.5)), "real", "1234567890.5"},
        {"string as text", Value("O'Brien\"); drop table t; --"), "text", "'O''Brien\"); drop table t; --'"},
        {"empty data is a zero-length blob", Value(core::Bytes{}), "blob", "X''"},
        {"data", Value(core::Bytes{1, 2, 255}), "blob", "X'0102FF'"},
        {"null", Value(), "null", "NULL"},
        {"decimal as its text", Value::decimal("123456789012345678901234"), "text",
         "'123456789012345678901234'"},
        {"array as its description", list, "text", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->executeUpdate("delete from t"));
        // Column a is declared without a type, so SQLite applies no conversion and typeof()
        // reports the type that was bound. In a numeric column the decimal text could have been
        // turned into a number.
        ASSERT_TRUE(db->executeUpdate("insert into t (a) values (?)", c.value));
        EXPECT_EQ(sqltest::scalar(*db, "select typeof(a) from t"), c.type);
        if (c.quoted) {
            EXPECT_EQ(sqltest::scalar(*db, "select quote(a) from t"), c.quoted);
        }
    }
    // Reads the row left by the last case, because each case deletes before it inserts. The array
    // case must therefore stay at the end of the table.
    EXPECT_EQ(sqltest::scalar(*db, "select a from t"), list.description());

    ASSERT_TRUE(db->executeUpdate("delete from t"));
    // The explicit length carries the zero byte along; built from the bare literal, the string
    // would end after "a". The hex form 61 00 62 shows that all three bytes were stored.
    ASSERT_TRUE(db->executeUpdate("insert into t (a) values (?)", std::string("a\0b", 3)));
    EXPECT_EQ(sqltest::scalar(*db, "select hex(a) from t"), "610062");
    EXPECT_TRUE(db->tableExists("t")); // the quoted text did nothing but go in
}

// SQLite keeps its own copy of bound text, so a query's values may go before
// its rows are read.
TEST_F(SqlDatabaseTest, BoundValuesMayGoBeforeTheRowsAreRead) {
    std::shared_ptr<lirvo::SqlResultSet> rs;
    {
        std::string text(4096, 'q');
        rs = db->executeQuery("select ? as v", text);
        // Overwritten after the query is created but before any row is read, so a statement still
        // pointing at this text would return z's.
        std::fill(text.begin(), text.end(), 'z');
    }
    // Fills memory with strings of the same size as the freed one, so a leftover pointer would
    // probably read n's and not the old text by luck.
    std::vector<std::string> noise(64, std::string(4096, 'n'));
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->stringForColumn("v"), std::string(4096, 'q'));
}

// Fewer values than parameters is refused before anything is bound or run;
// values beyond the parameters are ignored.
TEST_F(SqlDatabaseTest, ArgumentCountMustCoverEveryParameter) {
    struct Case {
        const char* name;
        std::vector<Value> values;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"no values", {}, false},
        {"one value short", {1}, false},
        {"exactly enough", {1, 2}, true},
        {"one extra is ignored", {3, 4, 5}, true},
    };
    for (bool cached : {false, true}) {
        db->setShouldCacheStatements(cached);
        ASSERT_TRUE(db->executeUpdate("delete from t"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cached ? ", cached" : ""));
            // Counted for each case because accepted inserts add up: the count goes 0, 0, 1 and
            // ends at 2 in each round.
            const int before = db->intForQuery("select count(*) from t");
            EXPECT_EQ(db->executeUpdateWithArgumentsInArray("insert into t (a, b) values (?, ?)", c.values),
                      c.ok);
            EXPECT_EQ(db->intForQuery("select count(*) from t"), before + (c.ok ? 1 : 0));
            // A query with too few values is refused when it is created, so the caller sees null
            // and not an empty result set.
            EXPECT_EQ(db->executeQueryWithArgumentsInArray("select ?, ?", c.values) != nullptr, c.ok);
        }
        // A cached statement refused for a missing value does not run with the old ones.
        EXPECT_EQ(sqltest::scalar(*db, "select group_concat(a || '-' || b, ',') from t"), "1-2,3-4");
    }
    // The variadic calls follow the same rule as the array versions; caching is still on from the
    // last round.
    EXPECT_FALSE(db->executeUpdate("insert into t (a, b) values (?, ?)", 1));
    EXPECT_EQ(db->executeQuery("select ?, ?", 1), nullptr);
    EXPECT_NE(db->executeQuery("select ?, ?", 1, 2), nullptr);
}

// Keys name ":key" parameters; every parameter must get exactly one value.
TEST_F(SqlDatabaseTest, NamedParametersNeedOneKeyPerParameter) {
    // The row that a = :a has to find, which is where the first case gets its "one".
    ASSERT_TRUE(db->executeUpdate("insert into t (a, b) values (1, 'one')"));
    struct Case {
        const char* name;
        const char* sql;
        Value dictionary;
        const char* result; // nullptr: refused
    };
    // Two conditions decide: there are as many keys as parameters, and each parameter finds its
    // key. {a, c} for :a and :b passes the first and fails the second. SQLite counts a repeated :a
    // as one parameter, so a single key of 2 gives 4. A bare ? has no name that a key could match.
    const std::vector<Case> cases = {
        {"one key, one parameter", "select b from t where a = :a", Value::dictionary({{"a", 1}}), "one"},
        {"two keys, one parameter", "select b from t where a = :a", Value::dictionary({{"a", 1}, {"b", 2}}),
         nullptr},
        {"no keys", "select b from t where a = :a", Value::dictionary(), nullptr},
        {"a key that names no parameter", "select b from t where a = :a", Value::dictionary({{"x", 1}}),
         nullptr},
        {"as many keys, one unknown", "select :a, :b", Value::dictionary({{"a", 1}, {"c", 2}}), nullptr},
        {"keys in another order", "select :a || :b", Value::dictionary({{"b", "B"}, {"a", "A"}}), "AB"},
        {"one name used twice", "select :a + :a", Value::dictionary({{"a", 2}}), "4"},
        {"no parameters, no keys", "select 'plain'", Value::dictionary(), "plain"},
        {"positional and named mixed", "select :a, ?", Value::dictionary({{"a", 1}}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = db->executeQueryWithParameterDictionary(c.sql, c.dictionary);
        if (!c.result) {
            EXPECT_EQ(rs, nullptr);
            continue;
        }
        ASSERT_NE(rs, nullptr);
        ASSERT_TRUE(rs->next());
        EXPECT_EQ(rs->stringForColumnIndex(0), c.result);
    }
    EXPECT_FALSE(db->executeUpdateWithParameterDictionary("insert into t (a, b) values (:a, :b)",
                                                          Value::dictionary({{"a", 2}})));
    EXPECT_TRUE(db->executeUpdateWithParameterDictionary("insert into t (a, b) values (:a, :b)",
                                                         Value::dictionary({{"a", 2}, {"b", "two"}})));
    // Only the complete insert left a row; the one missing :b stored nothing, not even its known
    // value.
    EXPECT_EQ(sqltest::scalar(*db, "select group_concat(b) from t"), "one,two");
}

TEST_F(SqlDatabaseTest, UpdatesAnswerWhetherTheStatementRanToItsEnd) {
    EXPECT_TRUE(db->executeUpdateWithArgumentsInArray("insert into t (a) values (?)", {Value("x")}));
    EXPECT_EQ(db->lastInsertRowId(), 1);
    EXPECT_TRUE(db->executeUpdate("insert into t (a) values (?)", "y"));
    EXPECT_EQ(db->lastInsertRowId(), 2);
    EXPECT_TRUE(db->executeUpdate("update t set b = 1"));
    // Both rows are counted, as the update has no condition.
    EXPECT_EQ(db->changes(), 2);
    // The statement stops at a row instead of reaching its end, so the answer is false although
    // SQLite met no error. A false result therefore has to be read together with hadError().
    EXPECT_FALSE(db->executeUpdate("select * from t")); // returns rows: not an update
    EXPECT_FALSE(db->hadError());
    EXPECT_EQ(db->intForQuery("select count(*) from t"), 2);
}

TEST_F(SqlDatabaseTest, ErrorsCarryTheDomainCodeAndSQLiteMessage) {
    core::Error error;
    // The table does not exist, so preparing already fails, and this is the kind of failure that
    // fills the error argument.
    EXPECT_FALSE(db->update("insert into missing values (?)", &error, 1));
    EXPECT_EQ(error.domain, "SqlDatabase");
    EXPECT_EQ(error.code, SQLITE_ERROR);
    EXPECT_EQ(error.message, "no such table: missing");
    EXPECT_TRUE(db->hadError());
    EXPECT_EQ(db->lastError().message, "no such table: missing");
    EXPECT_EQ(db->errorWithMessage("custom").message, "custom");
    // A custom message replaces only the text; the code still comes from the connection's latest
    // failure.
    EXPECT_EQ(db->errorWithMessage("custom").code, SQLITE_ERROR);

    EXPECT_TRUE(db->executeUpdate("insert into t (a) values (1)"));
    // The error describes the latest statement only, so a success wipes out the earlier failure.
    EXPECT_FALSE(db->hadError());

    // Failures after the statement was prepared answer NO and leave the error as it was.
    ASSERT_TRUE(db->executeUpdate("create table u (a unique)"));
    ASSERT_TRUE(db->executeUpdate("insert into u values (1)"));
    // Filled with a recognisable domain so that any write to it would show.
    core::Error untouched{"before", 0, "", {}};
    // The duplicate is found only when the insert runs, so the caller learns the reason from
    // lastErrorCode() and not from the error argument.
    EXPECT_FALSE(db->update("insert into u values (?)", &untouched, 1));
    EXPECT_EQ(untouched.domain, "before");
    EXPECT_EQ(db->lastErrorCode(), SQLITE_CONSTRAINT);
}

TEST_F(SqlDatabaseTest, ValidatesWithoutRunning) {
    struct Case {
        const char* sql;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{{"select 1", true},
                                           {"selec 1", false},
                                           {"select * from missing", false},
                                           {"insert into t (a) values (1)", true}}) {
        SCOPED_TRACE(c.sql);
        core::Error error;
        // Validation goes further than syntax: a well-formed select from a missing table is
        // rejected as well, so the answer depends on the current schema.
        EXPECT_EQ(db->validateSQL(c.sql, &error), c.valid);
        if (!c.valid) {
            // Validation reports under a different domain from the "SqlDatabase" used by updates
            // and savepoints, so callers cannot match on one domain for both.
            EXPECT_EQ(error.domain, "NSCocoaErrorDomain");
            EXPECT_EQ(error.code, SQLITE_ERROR);
            EXPECT_FALSE(error.message.empty());
        }
    }
    // The valid insert was only checked, never executed.
    EXPECT_EQ(db->intForQuery("select count(*) from t"), 0);
}

TEST_F(SqlDatabaseTest, TransactionsCommitOrRollBack) {
    struct Case {
        const char* name;
        bool deferred;
        bool commit;
        int rows;
    };
    for (const Case& c : std::vector<Case>{{"exclusive, committed", false, true, 1},
                                           {"exclusive, rolled back", false, false, 0},
                                           {"deferred, committed", true, true, 1},
                                           {"deferred, rolled back", true, false, 0}}) {
        SCOPED_TRACE(c.name);
        // Cleared first, so rows counts just the insert made by this case.
        ASSERT_TRUE(db->executeUpdate("delete from t"));
        ASSERT_TRUE(c.deferred ? db->beginDeferredTransaction() : db->beginTransaction());
        EXPECT_TRUE(db->inTransaction());
        ASSERT_TRUE(db->executeUpdate("insert into t (a) values (?)", 1));
        EXPECT_TRUE(c.commit ? db->commit() : db->rollback());
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(db->intForQuery("select count(*) from t"), c.rows);
    }

    EXPECT_FALSE(db->commit()); // nothing to commit
    ASSERT_TRUE(db->beginTransaction());
    EXPECT_FALSE(db->beginTransaction()); // no nesting
    // The refused second begin leaves the first transaction as it was, still waiting to be ended.
    EXPECT_TRUE(db->inTransaction());
    EXPECT_TRUE(db->rollback());
}

TEST_F(SqlDatabaseTest, FailedCommitLeavesTheTransactionOpen) {
    ASSERT_TRUE(db->executeUpdate("pragma foreign_keys = on"));
    ASSERT_TRUE(db->executeUpdate("create table parent (id integer primary key)"));
    ASSERT_TRUE(
        db->executeUpdate("create table child (p references parent(id) deferrable initially deferred)"));
    ASSERT_TRUE(db->beginTransaction());
    // Accepted for now: the foreign key is deferred, so the missing parent 7 is noticed at the
    // commit.
    ASSERT_TRUE(db->executeUpdate("insert into child values (7)"));
    EXPECT_FALSE(db->commit());
    EXPECT_EQ(db->lastErrorCode(), SQLITE_CONSTRAINT);
    // SQLite keeps the transaction open when a deferred constraint fails, so the caller has to end
    // it. The queue's inTransaction() does that rollback itself; a direct commit() does not.
    EXPECT_TRUE(db->inTransaction());
    EXPECT_TRUE(db->rollback());
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->intForQuery("select count(*) from child"), 0);
}

// Savepoint names are quoted identifiers: any text names a savepoint and none
// can change the statement.
TEST_F(SqlDatabaseTest, SavePointNamesAreQuotedIdentifiers) {
    struct Case {
        const char* name;
        const char* sql;
    };
    // Each double quote inside a name is doubled and the whole is wrapped in quotes, so x" becomes
    // "x""". The text after it stays part of the name, and single quotes or non-ASCII letters pass
    // unchanged.
    const std::vector<Case> cases = {
        {"plain", "savepoint \"plain\";"},
        {"it's", "savepoint \"it's\";"},
        {"say \"hi\"", "savepoint \"say \"\"hi\"\"\";"},
        {"x\"; drop table t; --", "savepoint \"x\"\"; drop table t; --\";"},
        {"有效", "savepoint \"有效\";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new trace for each case, so the first statement it holds is this case's savepoint.
        sqltest::StatementTrace trace(db->sqliteHandle());
        core::Error error;
        ASSERT_TRUE(db->startSavePointWithName(c.name, &error)) << error.message;
        ASSERT_TRUE(db->executeUpdate("insert into t (a) values (?)", c.name));
        // Undoes the insert, and the release that follows ends the savepoint. Both must name it
        // exactly as the start did, or SQLite would find no such savepoint.
        ASSERT_TRUE(db->rollbackToSavePointWithName(c.name, &error)) << error.message;
        ASSERT_TRUE(db->releaseSavePointWithName(c.name, &error)) << error.message;
        ASSERT_FALSE(trace.statements().empty());
        EXPECT_EQ(trace.statements().front(), c.sql);
    }
    EXPECT_TRUE(db->tableExists("t"));
    // Each case rolled its insert back, so nothing has piled up over the loop.
    EXPECT_EQ(db->intForQuery("select count(*) from t"), 0);
}

TEST_F(SqlDatabaseTest, SavePointFailuresFillTheError) {
    core::Error error;
    EXPECT_FALSE(db->releaseSavePointWithName("never started", &error));
    EXPECT_EQ(error.domain, "SqlDatabase");
    EXPECT_EQ(error.message, "no such savepoint: never started");
    // The error argument may be left out; the result alone still tells of the failure.
    EXPECT_FALSE(db->rollbackToSavePointWithName("never started")); // no error wanted

    SqlDatabase closed(std::nullopt);
    core::Error startError;
    EXPECT_FALSE(closed.startSavePointWithName("s", &startError));
    EXPECT_EQ(startError.domain, "SqlDatabase");
    EXPECT_EQ(startError.message, SqlDatabase::kNotOpenMessage);

    bool ran = false;
    // The savepoint cannot be started on a closed database, so the error comes back in place of
    // the block being run.
    auto failure = closed.inSavePoint([&](bool&) { ran = true; });
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(ran); // the block runs only inside a savepoint
}

TEST_F(SqlDatabaseTest, InSavePointNamesCountUpAndRollBackOnRequest) {
    sqltest::StatementTrace trace(db->sqliteHandle());
    EXPECT_FALSE(db->inSavePoint([&](bool&) { db->executeUpdate("insert into t (a) values ('kept')"); }));
    EXPECT_FALSE(db->inSavePoint([&](bool& rollback) {
        db->executeUpdate("insert into t (a) values ('dropped')");
        // Nested savepoints take the next name.
        EXPECT_FALSE(
            db->inSavePoint([&](bool&) { db->executeUpdate("insert into t (a) values ('inner')"); }));
        rollback = true;
    }));
    EXPECT_EQ(sqltest::scalar(*db, "select group_concat(a) from t"), "kept");

    std::vector<std::string> savepoints;
    for (const std::string& sql : trace.statements()) {
        if (sql.find("savepoint") != std::string::npos)
            savepoints.push_back(sql);
    }
    // The names follow the order of starting: the nested one takes 2 while 1 is still open, and 1
    // is rolled back and released after it.
    EXPECT_EQ(sqltest::savePointsFromZero(savepoints, "dbSavePoint"),
              (std::vector<std::string>{
                  "savepoint \"dbSavePoint0\";",
                  "release savepoint \"dbSavePoint0\";",
                  "savepoint \"dbSavePoint1\";",
                  "savepoint \"dbSavePoint2\";",
                  "release savepoint \"dbSavePoint2\";",
                  "rollback transaction to savepoint \"dbSavePoint1\";",
                  "release savepoint \"dbSavePoint1\";",
              }));
}

// A savepoint rolled back to still holds the transaction it began; left open,
// everything written afterwards would vanish when the connection closes.
TEST_F(SqlDatabaseTest, RolledBackSavePointLeavesNoTransactionOpen) {
    EXPECT_FALSE(db->inSavePoint([&](bool& rollback) {
        db->executeUpdate("insert into t (a) values ('dropped')");
        rollback = true;
    }));
    // A savepoint started outside a transaction opens one, and only its release ends it. Nonzero
    // here means that the connection is back to committing each statement.
    EXPECT_TRUE(sqlite3_get_autocommit(db->sqliteHandle()));
    ASSERT_TRUE(db->executeUpdate("insert into t (a) values ('written later')"));
    ASSERT_TRUE(db->close());
    // Read over a new connection, so the row must have reached the file and not just the old
    // connection's open transaction.
    ASSERT_TRUE(db->open());
    EXPECT_EQ(sqltest::scalar(*db, "select group_concat(a) from t"), "written later");
}

TEST_F(SqlDatabaseTest, StatementCacheReusesPreparedStatements) {
    const std::string select = "select a from t where a = ?";
    const std::string insert = "insert into t (a) values (?)";
    // uses is the expected hit count for each of the two statements; the call that first prepares
    // one is counted too, so three rounds give 3.
    struct Case {
        const char* name;
        bool caching;
        long uses;
    };
    for (const Case& c : std::vector<Case>{{"caching off", false, 0}, {"caching on", true, 3}}) {
        SCOPED_TRACE(c.name);
        db->setShouldCacheStatements(c.caching);
        sqlite3_stmt* firstHandle = nullptr;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(db->executeUpdate(insert, i));
            auto rs = db->executeQuery(select, i);
            ASSERT_NE(rs, nullptr);
            ASSERT_TRUE(rs->next());
            EXPECT_EQ(rs->intForColumnIndex(0), i);
            // The first round fixes the handle to compare with; later rounds must get the same one
            // when caching is on. Without caching nothing is compared, as a newly prepared
            // statement might reuse the address.
            if (i == 0) {
                firstHandle = rs->statement()->statement();
            } else if (c.caching) {
                EXPECT_EQ(rs->statement()->statement(), firstHandle);
            }
            // Ends the use of the cached statement, so the next round may take it again; one still
            // in use is not shared.
            rs->close();
        }
        // One entry for the insert and one for the select. The delete further down runs after this
        // check, so it cannot add to the size.
        EXPECT_EQ(db->cachedStatements().size(), c.caching ? 2u : 0u);
        auto cachedSelect = db->cachedStatementForQuery(select);
        auto cachedInsert = db->cachedStatementForQuery(insert);
        // With caching off there is no cached statement, and the 0 used in its place matches the
        // expected uses.
        EXPECT_EQ(cachedSelect ? cachedSelect->useCount() : 0, c.uses);
        EXPECT_EQ(cachedInsert ? cachedInsert->useCount() : 0, c.uses);
        if (cachedSelect) {
            EXPECT_EQ(cachedSelect->query(), select);
            EXPECT_NE(cachedSelect->description().find(" 3 hit(s) for query " + select), std::string::npos);
        }
        ASSERT_TRUE(db->executeUpdate("delete from t"));
    }

    auto held = db->cachedStatementForQuery(select);
    db->setShouldCacheStatements(false);
    // Switching the cache off also empties it.
    EXPECT_TRUE(db->cachedStatements().empty());
    db->setShouldCacheStatements(true);
    ASSERT_NE(db->executeQuery(select, 1), nullptr);
    held = db->cachedStatementForQuery(select);
    ASSERT_NE(held, nullptr);
    // Clearing finalizes the statements themselves, so a reference held outside keeps the object
    // but loses its SQLite handle.
    db->clearCachedStatements();
    EXPECT_TRUE(db->cachedStatements().empty());
    EXPECT_EQ(held->statement(), nullptr); // finalized, not left dangling
}

// Two result sets over the same cached SQL walk their own rows.
TEST_F(SqlDatabaseTest, CachedStatementInUseIsNotSharedWithASecondQuery) {
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(db->executeUpdate("insert into t (a) values (?)", i));
    db->setShouldCacheStatements(true);
    const char* sql = "select a from t order by a";
    auto outer = db->executeQuery(sql);
    // Kept to show at the end that the second query did not replace the cached statement.
    const auto cached = outer->statement();
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(outer->intForColumnIndex(0), 1);
    {
        auto inner = db->executeQuery(sql);
        ASSERT_NE(inner, nullptr);
        // Sharing one statement would make both result sets move the same cursor, and the outer
        // walk would lose its place when the inner one rewound it.
        EXPECT_NE(inner->statement(), outer->statement());
        int count = 0;
        while (inner->next())
            ++count;
        EXPECT_EQ(count, 3);
    }
    // The outer walk stood at 1 before the inner query read its three rows, and it goes on with 2
    // and 3 as if nothing had happened.
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(outer->intForColumnIndex(0), 2);
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(outer->intForColumnIndex(0), 3);
    EXPECT_FALSE(outer->next());
    EXPECT_EQ(db->cachedStatementForQuery(sql), cached); // the cache kept its own statement
}

TEST_F(SqlDatabaseTest, ClosingTheDatabaseFinalizesStatementsCallersStillHold) {
    auto rs = db->executeQuery("select * from t");
    ASSERT_NE(rs, nullptr);
    std::shared_ptr<lirvo::SqlStatement> held = rs->statement();
    rs->close();
    ASSERT_NE(held->statement(), nullptr); // the caller's reference keeps it prepared
    EXPECT_TRUE(db->close());
    // SQLite refuses a plain close while statements are still prepared, so the database finalizes
    // them first, even those held elsewhere.
    EXPECT_EQ(held->statement(), nullptr);
    // The handle is already null, so dropping the last reference must not finalize it again.
    held.reset(); // finalizing nothing twice
    EXPECT_TRUE(db->open());
}

TEST_F(SqlDatabaseTest, ResultSetsCloseAfterTheLastRowAndWithTheDatabase) {
    ASSERT_TRUE(db->executeUpdate("insert into t (a) values (1)"));
    auto rs = db->executeQuery("select a from t");
    // The set counts as open from its creation, before any row is read.
    EXPECT_TRUE(db->hasOpenResultSets());
    ASSERT_TRUE(rs->next());
    // True means that the set stands on a row, not that another follows: this is the only row, and
    // the next call to next() is false.
    EXPECT_TRUE(rs->hasAnotherRow());
    // Updates may run while a query's rows are being walked.
    EXPECT_TRUE(db->executeUpdate("update t set b = 2"));
    EXPECT_FALSE(rs->next());
    // Running past the last row closes the set by itself and lets go of its database, so a caller
    // who reads to the end need not close it. The later calls to close() and next() stay harmless.
    EXPECT_TRUE(rs->isClosed());
    EXPECT_EQ(rs->parentDB(), nullptr);
    EXPECT_FALSE(db->hasOpenResultSets());
    rs->close();
    EXPECT_FALSE(rs->next());

    // One set is stepped and the other is not, so closing the database is tested on both.
    auto open1 = db->executeQuery("select a from t");
    auto open2 = db->executeQuery("select b from t");
    ASSERT_TRUE(open1->next());
    EXPECT_TRUE(db->close());
    EXPECT_TRUE(open1->isClosed());
    EXPECT_TRUE(open2->isClosed());
    EXPECT_EQ(open1->parentDB(), nullptr);
    EXPECT_FALSE(open1->next());
    // Reading a column of a closed set gives nothing instead of touching the finalized statement.
    EXPECT_EQ(open1->stringForColumnIndex(0), std::nullopt);
}

// A statement started from inside a running one (here an SQL function) is
// refused rather than run on a connection in the middle of a step.
TEST_F(SqlDatabaseTest, ReentrantCallsAreRefused) {
    ASSERT_TRUE(db->executeUpdate("insert into t (a) values (1)"));
    bool inner = true;
    std::int64_t rowId = -1;
    // SQLite calls this while it is stepping the update below, so the connection is busy each time
    // the body runs.
    db->makeFunctionNamed("reenter", 1, [&](sqlite3_context* context, int count, sqlite3_value** values) {
        // The delete is tried only if the query was refused, so a false inner means that both
        // were.
        inner = db->executeQuery("select 1") != nullptr || db->executeUpdate("delete from t");
        rowId = db->lastInsertRowId();
        sqlite3_result_int64(context, sqlite3_value_int64(values[0]) * 10 + count);
    });
    EXPECT_TRUE(db->executeUpdate("update t set b = reenter(a)"));
    // The argument 1 gives 1 * 10 + 1 = 11. The row is still there to be read, so the inner delete
    // did nothing.
    EXPECT_EQ(db->intForQuery("select b from t"), 11);
    EXPECT_FALSE(inner);
    // The refusal covers plain questions too: the inserted row has id 1, but asking from inside
    // gives 0.
    EXPECT_EQ(rowId, 0);
    EXPECT_EQ(db->intForQuery("select reenter(4)"), 41);
}

TEST_F(SqlDatabaseTest, OneValueQueries) {
    ASSERT_TRUE(db->executeUpdate("insert into t (a, b) values (?, ?)", 4294967301LL, "text"));
    ASSERT_TRUE(db->executeUpdate("insert into t (a, b) values (?, ?)", 2.75, core::Bytes{9, 8}));
    // Only the first row qualifies, as the second holds 2.75, so the text comes back and not the
    // blob.
    EXPECT_EQ(db->stringForQuery("select b from t where a > ?", 3), "text");
    EXPECT_EQ(db->intForQuery("select count(*) from t"), 2);
    // 4294967301 is 2 to the power of 32 plus 5, and the lower 32 bits leave 5.
    EXPECT_EQ(db->longForQuery("select a from t where b = 'text'"), 5); // cut to 32 bits
    EXPECT_TRUE(db->boolForQuery("select count(*) from t"));
    EXPECT_DOUBLE_EQ(db->doubleForQuery("select a from t where typeof(b) = 'blob'"), 2.75);
    EXPECT_EQ(db->dataForQuery("select b from t where typeof(b) = 'blob'"), (core::Bytes{9, 8}));
    EXPECT_EQ(db->dateForQuery("select 86400.5")->timeIntervalSince1970(), 86400.5);
    // No row: nothing, and no result set left open.
    EXPECT_EQ(db->stringForQuery("select b from t where 0"), std::nullopt);
    // The integer version has no way to say "no row", so 0 may also be a stored value. The string,
    // data and date versions return an empty optional.
    EXPECT_EQ(db->intForQuery("select a from t where 0"), 0);
    EXPECT_EQ(db->dataForQuery("select b from t where 0"), std::nullopt);
    // Here there is a row, but its value is null, and the answer is the same as for no row.
    EXPECT_EQ(db->dateForQuery("select null"), std::nullopt);
    EXPECT_FALSE(db->hasOpenResultSets());
}

TEST_F(SqlDatabaseTest, SchemaQuestions) {
    // The doubled quotes stand for one, so the table is really named Odd "Name, which tests
    // quoting and letter case together.
    ASSERT_TRUE(db->executeUpdate("create table \"Odd \"\"Name\" (Id integer, Title text)"));
    EXPECT_TRUE(db->tableExists("T"));
    EXPECT_TRUE(db->tableExists("odd \"name"));
    EXPECT_FALSE(db->tableExists("missing"));
    // Pasted into the SQL, this text would make the condition true for any table; as a plain value
    // it matches none.
    EXPECT_FALSE(db->tableExists("t' or '1'='1"));

    EXPECT_TRUE(db->columnExists("title", "Odd \"Name"));
    EXPECT_TRUE(db->columnExists("ID", "odd \"name"));
    // Takes the table first and the column second, the reverse of columnExists(), and both are
    // strings, so the compiler will not catch a swap.
    EXPECT_TRUE(db->columnExistsColumnName("Odd \"Name", "Title"));
    EXPECT_FALSE(db->columnExists("missing", "Odd \"Name"));
    EXPECT_FALSE(db->columnExists("a", "missing"));
    EXPECT_FALSE(db->columnExists("a", "t'); drop table t; --"));
    // The table name in the line above tried to end the statement and drop t, which is still
    // there.
    EXPECT_TRUE(db->tableExists("t"));

    auto columns = db->getTableSchema("Odd \"Name");
    ASSERT_NE(columns, nullptr);
    std::vector<std::string> names;
    // Reading to the end closes the result set, as does the schema loop below; the last check of
    // the test depends on both.
    while (columns->next())
        names.push_back(columns->stringForColumn("name").value_or("?"));
    EXPECT_EQ(names, (std::vector<std::string>{"Id", "Title"}));

    auto schema = db->getSchema();
    ASSERT_NE(schema, nullptr);
    std::vector<std::string> tables;
    while (schema->next())
        tables.push_back(schema->stringForColumn("tbl_name").value_or("?"));
    // The tables come by name and not by age: t was created first, but a capital O sorts before a
    // small t.
    EXPECT_EQ(tables, (std::vector<std::string>{"Odd \"Name", "t"}));
    EXPECT_FALSE(db->hasOpenResultSets());
}

} // namespace
