/*
 * Drives a connection pool against a real SQLite file in a temporary directory. The fixture makes
 * table t over a connection of its own, so each test starts with the table in place and a pool
 * that has opened nothing. Databases leave the pool through db() and return through
 * pushDatabaseBackInPool(), or inDatabase(), inTransaction() and inSavePoint() pair the two around
 * a block. After each move the tests compare the idle, handed-out and open counts, and rows are
 * read back from outside the pool.
 */
#include "foundation/sql/SqlDatabasePool.h"

#include "SqlTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using lirvo::DatabaseAlreadyInPool;
using lirvo::SqlDatabase;
using lirvo::SqlDatabasePool;

namespace {

class SqlDatabasePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        SqlDatabase db(dir.file("pool.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate("create table t (a)"));
    }

    // Opens a connection outside the pool on each call, so it sees only committed rows and leaves
    // the pool's counts alone. A failed open gives -1, which no real count can equal.
    int rowCount() {
        SqlDatabase db(dir.file("pool.db"));
        return db.open() ? db.intForQuery("select count(*) from t") : -1;
    }

    struct Counts {
        std::size_t in, out, open;
        bool operator==(const Counts&) const = default;
    };
    // Makes three separate calls, not one atomic snapshot, so it is used only where no other
    // thread is working with the pool.
    Counts counts() const {
        return {pool->countOfCheckedInDatabases(), pool->countOfCheckedOutDatabases(),
                pool->countOfOpenDatabases()};
    }

    // Must stay declared before pool: the pool's path is built from it, and members are destroyed
    // in reverse order, so the pool goes first.
    support::TempDir dir;
    std::shared_ptr<SqlDatabasePool> pool = SqlDatabasePool::databasePoolWithPath(dir.file("pool.db"));
};

// Check-outs and check-ins move databases between the two lists; the last one
// checked in is the next one handed out; a limit caps in + out.
TEST_F(SqlDatabasePoolTest, CheckOutAndCheckInWithinTheLimit) {
    EXPECT_EQ(counts(), (Counts{0, 0, 0})); // nothing is opened up front
    pool->setMaximumNumberOfDatabasesToCreate(2);

    auto first = pool->db();
    auto second = pool->db();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->databaseExists() && second->databaseExists());
    EXPECT_EQ(counts(), (Counts{0, 2, 2}));

    EXPECT_EQ(pool->db(), nullptr); // the limit is reached
    EXPECT_EQ(counts(), (Counts{0, 2, 2}));

    pool->pushDatabaseBackInPool(first);
    EXPECT_EQ(counts(), (Counts{1, 1, 2}));
    auto third = pool->db();
    EXPECT_EQ(third, first); // the idle one, not a new one
    EXPECT_EQ(counts(), (Counts{0, 2, 2}));

    pool->pushDatabaseBackInPool(second);
    pool->pushDatabaseBackInPool(third);
    // The idle list holds second, then third, so third comes out and second stays behind as the
    // one idle database.
    EXPECT_EQ(pool->db(), third);          // last in, first out
    pool->pushDatabaseBackInPool(nullptr); // nothing to do
    EXPECT_EQ(counts(), (Counts{1, 1, 2}));

    // One database is idle and one still counts as handed out; both lists are emptied, not just
    // the idle one.
    pool->releaseAllDatabases();
    EXPECT_EQ(counts(), (Counts{0, 0, 0}));
}

TEST_F(SqlDatabasePoolTest, CheckingInTwiceRaises) {
    auto db = pool->db();
    ASSERT_NE(db, nullptr);
    pool->pushDatabaseBackInPool(db);
    // Caught by hand because EXPECT_THROW checks only the type, and the name and reason are
    // compared too.
    try {
        pool->pushDatabaseBackInPool(db);
        FAIL() << "no exception";
    } catch (const DatabaseAlreadyInPool& e) {
        EXPECT_STREQ(e.name(), "Database already in pool");
        EXPECT_STREQ(e.reason(),
                     "The SqlDatabase being put back into the pool is already present in the pool");
    }
    EXPECT_EQ(counts(), (Counts{1, 0, 1})); // unchanged by the refused check-in
}

TEST_F(SqlDatabasePoolTest, NoDatabaseWhenTheFileCannotBeOpened) {
    // SQLite creates a missing file but not a missing folder. The pool itself is still made; the
    // failure shows only when a database is asked for.
    auto broken = SqlDatabasePool::databasePoolWithPath(dir.file("missing/pool.db"));
    EXPECT_EQ(broken->db(), nullptr);
    EXPECT_EQ(broken->countOfOpenDatabases(), 0u);
    bool ran = false;
    EXPECT_FALSE(broken->inDatabase([&](SqlDatabase&) { ran = true; }));
    EXPECT_FALSE(broken->inTransaction([&](SqlDatabase&, bool&) { ran = true; }));
    // inSavePoint() answers an optional error, so a value means failure here, the reverse of the
    // bool results above.
    EXPECT_TRUE(broken->inSavePoint([&](SqlDatabase&, bool&) { ran = true; }).has_value());
    EXPECT_FALSE(ran);
}

// Answers as the test sets allow, and records how often it was asked and how many databases the
// pool counted at that moment.
class Gatekeeper : public lirvo::SqlDatabasePoolDelegate {
public:
    bool databasePoolShouldAddDatabaseToPool(SqlDatabasePool& pool, SqlDatabase& database) override {
        ++asked;
        // The delegate runs with the lists locked; asking the pool from here must not hang.
        countSeen = pool.countOfOpenDatabases();
        // The database has to be open by the time the delegate is asked, or this would refuse it
        // whatever allow says.
        return database.databaseExists() && allow;
    }
    bool allow = true;
    int asked = 0;
    std::size_t countSeen = 0;
};

// A refused database is closed and leaves the pool: it is not left counting
// as checked out with nobody to check it in.
TEST_F(SqlDatabasePoolTest, DelegateMayRefuseADatabase) {
    auto gatekeeper = std::make_shared<Gatekeeper>();
    pool->setDelegate(gatekeeper);
    // With a limit of one, a refused database that was still counted would block the later
    // check-out.
    pool->setMaximumNumberOfDatabasesToCreate(1);

    auto db = pool->db();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(gatekeeper->asked, 1);
    pool->pushDatabaseBackInPool(db);

    gatekeeper->allow = false;
    EXPECT_EQ(pool->db(), nullptr); // the idle one, asked about again and refused
    EXPECT_EQ(gatekeeper->asked, 2);
    // The database being judged still counts as open while the delegate decides.
    EXPECT_EQ(gatekeeper->countSeen, 1u);
    EXPECT_FALSE(db->databaseExists());
    EXPECT_EQ(counts(), (Counts{0, 0, 0}));

    gatekeeper->allow = true;
    auto fresh = pool->db(); // the limit of one is free again
    ASSERT_NE(fresh, nullptr);
    // db is still held, so a new object cannot have landed on the same address by chance.
    EXPECT_NE(fresh, db);

    // A delegate that is gone is not asked.
    pool->pushDatabaseBackInPool(fresh);
    gatekeeper.reset();
    EXPECT_NE(pool->db(), nullptr);
}

TEST_F(SqlDatabasePoolTest, BlocksCheckOutAndCheckInAroundTheirWork) {
    std::size_t outDuringBlock = 0;
    EXPECT_TRUE(pool->inDatabase([&](SqlDatabase& db) {
        outDuringBlock = pool->countOfCheckedOutDatabases();
        db.executeUpdate("insert into t values (1)");
    }));
    EXPECT_EQ(outDuringBlock, 1u);
    EXPECT_EQ(counts(), (Counts{1, 0, 1}));

    // rows is a running total, as the table is not emptied between cases: one row from the insert
    // above, 2 after the first kept transaction, 3 after the second.
    struct Case {
        const char* name;
        bool deferred;
        bool rollback;
        int rows;
    };
    for (const Case& c : std::vector<Case>{{"exclusive, kept", false, false, 2},
                                           {"exclusive, rolled back", false, true, 2},
                                           {"deferred, kept", true, false, 3},
                                           {"deferred, rolled back", true, true, 3}}) {
        SCOPED_TRACE(c.name);
        auto block = [&](SqlDatabase& db, bool& rollback) {
            EXPECT_TRUE(db.inTransaction());
            db.executeUpdate("insert into t values (2)");
            rollback = c.rollback;
        };
        // True means that the transaction was carried through to its end, even when that end was
        // the rollback the block asked for.
        EXPECT_TRUE(c.deferred ? pool->inDeferredTransaction(block) : pool->inTransaction(block));
        EXPECT_EQ(rowCount(), c.rows);
        EXPECT_EQ(counts(), (Counts{1, 0, 1}));
    }

    // No error comes back for a rollback that was requested; the kept savepoint below then brings
    // the total from 3 to 4.
    EXPECT_FALSE(pool->inSavePoint([](SqlDatabase& db, bool& rollback) {
        db.executeUpdate("insert into t values (3)");
        rollback = true;
    }));
    EXPECT_FALSE(
        pool->inSavePoint([](SqlDatabase& db, bool&) { db.executeUpdate("insert into t values (4)"); }));
    EXPECT_EQ(rowCount(), 4);
    EXPECT_EQ(counts(), (Counts{1, 0, 1}));
}

// Several threads each hold their own connection, never more than the limit.
TEST_F(SqlDatabasePoolTest, ThreadsShareTheLimit) {
    constexpr std::uint32_t kLimit = 3;
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    pool->setMaximumNumberOfDatabasesToCreate(kLimit);
    std::atomic<int> holding{0};
    std::atomic<int> most{0};
    std::atomic<int> refused{0};
    std::atomic<bool> shared{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                auto db = pool->db();
                // At the limit db() answers null at once instead of waiting, so this round is
                // simply skipped.
                if (!db) {
                    ++refused;
                    continue;
                }
                // Raised after check-out and lowered before check-in, so holding can never exceed
                // what the pool really has out.
                const int now = ++holding;
                // Raises most to now unless it is already as high. A failed exchange reloads seen:
                // with now 3 and most moved from 1 to 2 by another thread, seen becomes 2 and the
                // exchange is tried again.
                for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                if (db->checkedOut())
                    shared = true; // someone else holds this one
                db->setCheckedOut(true);
                std::this_thread::yield();
                // Cleared before the check-in, since another thread may receive this database
                // immediately afterwards and would find the mark still set.
                db->setCheckedOut(false);
                --holding;
                pool->pushDatabaseBackInPool(db);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(most.load(), static_cast<int>(kLimit));
    EXPECT_FALSE(shared);
    EXPECT_LE(pool->countOfOpenDatabases(), kLimit);
    EXPECT_EQ(pool->countOfCheckedOutDatabases(), 0u);
}

// The savepoint counter of pools is their own, apart from the queues'.
TEST_F(SqlDatabasePoolTest, SavePointNamesCountUpPerPoolClass) {
    auto db = pool->db();
    sqltest::StatementTrace trace(db->sqliteHandle());
    // Checked in before the savepoints run, so both calls reuse this idle connection and the trace
    // sees them.
    pool->pushDatabaseBackInPool(db);
    pool->inSavePoint([](SqlDatabase&, bool&) {});
    pool->inSavePoint([](SqlDatabase&, bool&) {});
    std::vector<std::string> starts;
    for (const auto& sql : trace.statements()) {
        // Matches only at the start, which leaves out the "release savepoint" statements.
        if (sql.rfind("savepoint", 0) == 0)
            starts.push_back(sql);
    }
    EXPECT_EQ(sqltest::savePointsFromZero(starts, "savePoint"),
              (std::vector<std::string>{"savepoint \"savePoint0\";", "savepoint \"savePoint1\";"}));
}

TEST_F(SqlDatabasePoolTest, ExecuteLockedRunsWithTheListsLocked) {
    // Starts at a value the pool cannot report here, so reading 0 afterwards proves that the
    // nested block ran.
    std::size_t inside = 99;
    pool->executeLocked([&] {
        pool->executeLocked([&] { inside = pool->countOfOpenDatabases(); }); // nested: inline
    });
    EXPECT_EQ(inside, 0u);
}

} // namespace
