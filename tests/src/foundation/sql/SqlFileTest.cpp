/*
 * Checks that database files pass both ways between the SqlDatabase wrapper and the sqlite3
 * command line tool. One test writes through the wrapper, closes the file and compares the tool's
 * printed text; the other lets the tool build the file and reads it back through the wrapper. Each
 * test works in its own temporary directory, so the two share no state.
 */
#include "foundation/sql/SqlDatabase.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using core::Value;
using lirvo::SqlDatabase;

namespace {

// The shell sees the path in single quotes and the commands in double quotes, so SQL passed here
// may use single quotes but no double ones. Error text is merged into the result, so a failing
// command shows up in the comparison.
std::string sqliteTool(const std::string& path, const std::string& commands, int* status) {
    return support::runCommand("sqlite3 -batch '" + path + "' \"" + commands + "\" 2>&1", status);
}

// The files the wrapper writes are plain SQLite files: the sqlite3 tool reads
// the schema and every row as they were written.
TEST(SqlFile, WrittenFilesReadBackWithTheSqliteTool) {
    support::TempDir dir;
    const std::string path = dir.file("lirvo.db");
    {
        SqlDatabase db(path);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate("CREATE TABLE IF NOT EXISTS HotelContact(name text,phone text)"));
        ASSERT_TRUE(db.executeUpdate("CREATE TABLE Mixed(i integer, r real, b blob, t text, n)"));
        ASSERT_TRUE(db.beginTransaction());
        ASSERT_TRUE(
            db.executeUpdate("insert into HotelContact(name,phone) values(?,?)", "张三", "10020000000"));
        ASSERT_TRUE(
            db.executeUpdate("insert into HotelContact(name,phone) values(?,?)", "O'Neil \"Jr\"", ""));
        // -9007199254740993 is -(2^53 + 1), which a double cannot hold, so a detour through
        // floating point would change the last digit. The zero byte inside the blob would expose a
        // copy that stops at a terminator.
        ASSERT_TRUE(db.executeUpdate("insert into Mixed values (?, ?, ?, ?, ?)", -9007199254740993LL, 0.125,
                                     core::Bytes{0xde, 0xad, 0x00, 0xef}, "line\nbreak", nullptr));
        ASSERT_TRUE(db.commit());
        ASSERT_TRUE(db.close());
    }

    int status = -1;
    // SQLite keeps the statement from the table name on, so "IF NOT EXISTS" is gone from the
    // schema text.
    EXPECT_EQ(sqliteTool(path, ".schema", &status),
              "CREATE TABLE HotelContact(name text,phone text);\n"
              "CREATE TABLE Mixed(i integer, r real, b blob, t text, n);\n");
    EXPECT_EQ(status, 0);
    // quote() prints empty text as '' and a null as NULL, so the second phone is shown to be empty
    // text.
    EXPECT_EQ(
        sqliteTool(path, "select rowid, quote(name), quote(phone) from HotelContact order by rowid", &status),
        "1|'张三'|'10020000000'\n"
        "2|'O''Neil \"Jr\"'|''\n");
    EXPECT_EQ(sqliteTool(path, "select quote(i), quote(r), quote(b), quote(t), quote(n) from Mixed", &status),
              "-9007199254740993|0.125|X'DEAD00EF'|'line\nbreak'|NULL\n");
    EXPECT_EQ(sqliteTool(path, "pragma integrity_check", &status), "ok\n");
}

// And the other way round: a file made by another program, with the column
// types older versions declared, reads through the wrapper.
TEST(SqlFile, FilesWrittenElsewhereReadThroughTheWrapper) {
    support::TempDir dir;
    const std::string path = dir.file("dataBase.sqlite3");
    int status = -1;
    // HXET matches none of SQLite's known type words, so the column gets numeric affinity:
    // '121.4737' is stored as a real, while 'east' cannot be converted and stays text.
    sqliteTool(
        path,
        "CREATE TABLE IF NOT EXISTS hotelCollect (ID INTEGER PRIMARY KEY, HotelId TEXT, HotelLng HXET);"
        "INSERT INTO hotelCollect (HotelId, HotelLng) VALUES ('90101', '121.4737');"
        "INSERT INTO hotelCollect (HotelId, HotelLng) VALUES ('90102', 'east');",
        &status);
    ASSERT_EQ(status, 0);

    SqlDatabase db(path);
    ASSERT_TRUE(db.open());
    auto rs = db.executeQuery("select HotelId, HotelLng from hotelCollect order by ID");
    ASSERT_NE(rs, nullptr);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->stringForColumn("hotelid"), "90101");
    EXPECT_TRUE(rs->objectForColumnName("HotelLng").isDouble()); // numeric affinity stored a number
    EXPECT_EQ(rs->stringForColumn("HotelLng"), "121.4737");
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->objectForColumnName("HotelLng"), Value("east"));
    EXPECT_FALSE(rs->next());
}

} // namespace
