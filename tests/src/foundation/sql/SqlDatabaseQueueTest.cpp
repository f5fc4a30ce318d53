/*
 * Runs blocks through a queue that owns one SQLite connection and checks what callers may rely on:
 * a block runs on another thread, never beside another block of the same queue, and is finished
 * when the call returns. That is why blocks write to locals captured by reference and the tests
 * read them right afterwards without a lock. The fixture's rowCount() goes through the same queue,
 * so it belongs between blocks, not inside one. The tests also cover re-entry, lifetime, closing
 * and reopening, failed transactions and savepoint numbering.
 */
#include "foundation/sql/SqlDatabaseQueue.h"

#include "SqlTestSupport.h"
#include "core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using lirvo::SqlDatabase;
using lirvo::SqlDatabaseQueue;

namespace {

class SqlDatabaseQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(queue, nullptr);
        // The ASSERT inside the lambda returns only from the lambda, but the fatal failure it
        // records still makes GoogleTest skip the test body.
        ASSERT_TRUE(
            queue->inDatabase([](SqlDatabase& db) { ASSERT_TRUE(db.executeUpdate("create table t (a)")); }));
    }

    int rowCount() {
        // Stays -1 if the block is never run, so a refused call cannot pass for an empty table.
        int count = -1;
        queue->inDatabase([&](SqlDatabase& db) { count = db.intForQuery("select count(*) from t"); });
        return count;
    }

    // Declared before queue, whose path is built from it and which is destroyed first.
    support::TempDir dir;
    std::shared_ptr<SqlDatabaseQueue> queue = SqlDatabaseQueue::databaseQueueWithPath(dir.file("queue.db"));
};

TEST(SqlDatabaseQueueOpen, FileThatCannotBeOpenedGivesNoQueue) {
    support::TempDir dir;
    // The queue opens its database when it is created, so a path in a missing folder already fails
    // here with null; a pool fails only at its first check-out.
    EXPECT_EQ(SqlDatabaseQueue::databaseQueueWithPath(dir.file("no/such/folder/queue.db")), nullptr);
    auto queue = SqlDatabaseQueue::databaseQueueWithPath(dir.file("queue.db"));
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->path(), dir.file("queue.db"));
    EXPECT_NE(queue->label().find("SqlDatabaseQueue"), std::string::npos);
}

TEST_F(SqlDatabaseQueueTest, BlocksRunOnTheQueueBeforeTheCallReturns) {
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    bool open = false;
    ASSERT_TRUE(queue->inDatabase([&](SqlDatabase& db) {
        ranOn = std::this_thread::get_id();
        open = db.databaseExists();
        db.executeUpdate("insert into t values (1)");
    }));
    EXPECT_NE(ranOn, caller);
    EXPECT_TRUE(open);
    EXPECT_EQ(rowCount(), 1);
}

// Blocks from many threads on one queue run one at a time.
TEST_F(SqlDatabaseQueueTest, BlocksFromManyThreadsNeverOverlap) {
    constexpr int kThreads = 8;
    constexpr int kBlocksPerThread = 25;
    // Durability is not what is tested here: no insert need wait for the disk.
    queue->inDatabase([](SqlDatabase& db) { db.executeUpdate("pragma synchronous = off"); });
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while the threads run; the rest may be captured
        // by reference, as the threads are joined before those locals end.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocksPerThread; ++i) {
                queue->inDatabase([&](SqlDatabase& db) {
                    // fetch_add returns the value before the addition, so anything but 0 means
                    // that another block was inside at the same time.
                    if (inside.fetch_add(1) != 0)
                        overlapped = true;
                    // Gives each insert its own value, as i stays below 1000: thread 3 in round 7
                    // writes 3007.
                    db.executeUpdate("insert into t values (?)", t * 1000 + i);
                    // Gives the other threads a chance to run while this block is inside, which
                    // makes an overlap more likely to show.
                    std::this_thread::yield();
                    inside.fetch_sub(1);
                });
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped);
    // 8 threads with 25 blocks each make 200 rows; fewer would mean that an insert failed
    // unnoticed.
    EXPECT_EQ(rowCount(), kThreads * kBlocksPerThread);
}

// Calling the queue from one of its own blocks would wait for itself: it is
// refused and reported instead, and the outer block carries on.
TEST_F(SqlDatabaseQueueTest, ReentryFromItsOwnBlockIsRefusedNotADeadlock) {
    core::Log::Capture log;
    bool innerRan = false;
    // These start as the opposite of the expected answer, so a call that never assigned its result
    // would fail the checks.
    bool reentered = true, transaction = true, closed = true;
    std::optional<core::Error> savePoint;
    ASSERT_TRUE(queue->inDatabase([&](SqlDatabase& db) {
        reentered = queue->inDatabase([&](SqlDatabase&) { innerRan = true; });
        transaction = queue->inTransaction([&](SqlDatabase&, bool&) { innerRan = true; });
        savePoint = queue->inSavePoint([&](SqlDatabase&, bool&) { innerRan = true; });
        // Closing from inside is refused like the other calls, which leaves the connection usable
        // for the insert below.
        closed = queue->close();
        db.executeUpdate("insert into t values (1)");
    }));
    EXPECT_FALSE(reentered);
    EXPECT_FALSE(transaction);
    // Fatal on purpose: the next check dereferences the optional.
    ASSERT_TRUE(savePoint.has_value());
    EXPECT_EQ(savePoint->domain, "SqlDatabase");
    EXPECT_FALSE(closed);
    EXPECT_FALSE(innerRan);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_TRUE(log.contains("sync called from a block running on this queue"));
}

// Another queue on the same file may be used from inside a block: each has
// its own thread, so the inner call does not wait for the outer one.
TEST_F(SqlDatabaseQueueTest, AnotherQueueOnTheSameFileWorksFromInsideABlock) {
    std::vector<int> seen;
    ASSERT_TRUE(queue->inDatabase([&](SqlDatabase& outer) {
        // Only prepares the query; the first row is read by next() further down. The inner insert
        // is committed by then, so the outer count is 1. Stepping before the insert would have
        // counted 0.
        auto rs = outer.executeQuery("select count(*) from t");
        auto inner = SqlDatabaseQueue::databaseQueueWithPath(dir.file("queue.db"));
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(inner->inDatabase(
            [](SqlDatabase& db) { EXPECT_TRUE(db.executeUpdate("insert into t values (7)")); }));
        ASSERT_TRUE(rs->next());
        seen.push_back(rs->intForColumnIndex(0));
    }));
    EXPECT_EQ(seen, std::vector<int>{1});
}

// A block may let go of the last reference to its own queue; the queue lives
// until the block and the call are done.
TEST_F(SqlDatabaseQueueTest, QueueStaysAliveWhileItsBlockRuns) {
    std::weak_ptr<SqlDatabaseQueue> watch = queue;
    bool ranToTheEnd = false;
    // An alias for the fixture's own member, so the reset inside the block empties that member and
    // leaves the test without a strong reference.
    std::shared_ptr<SqlDatabaseQueue>& owner = queue;
    ASSERT_TRUE(owner->inDatabase([&](SqlDatabase& db) {
        owner.reset();
        // The test's reference is gone by now, so only one held for the running call can keep the
        // queue alive.
        EXPECT_FALSE(watch.expired());
        ranToTheEnd = db.executeUpdate("insert into t values (1)");
    }));
    EXPECT_TRUE(ranToTheEnd);
    // That reference ends with the call; nothing goes on holding the queue afterwards.
    EXPECT_TRUE(watch.expired());
    // The fixture's queue is null from here on, so rowCount() cannot be used and the file is read
    // over a plain connection.
    SqlDatabase check(dir.file("queue.db"));
    ASSERT_TRUE(check.open());
    EXPECT_EQ(check.intForQuery("select count(*) from t"), 1);
}

TEST_F(SqlDatabaseQueueTest, CloseThenTheNextBlockOpensANewDatabase) {
    sqlite3* first = nullptr;
    queue->inDatabase([&](SqlDatabase& db) {
        first = db.sqliteHandle();
        db.executeUpdate("insert into t values (1)");
    });
    // Closes the connection but not the queue, which opens the file again for the next block.
    EXPECT_TRUE(queue->close());
    bool open = false;
    int rows = 0;
    queue->inDatabase([&](SqlDatabase& db) {
        open = db.databaseExists();
        rows = db.intForQuery("select count(*) from t");
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(rows, 1); // the same file
    // The two handles are not compared, since a new connection may be given the address of the
    // closed one.
    EXPECT_NE(first, nullptr);

    // A block that closes the database itself gets it reopened next time.
    queue->inDatabase([](SqlDatabase& db) { db.close(); });
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(SqlDatabaseQueueTest, ReopenThatFailsHandsTheBlockAClosedDatabase) {
    // With no connection open, the next block has to open whatever path is set by then.
    ASSERT_TRUE(queue->close());
    queue->setPath(dir.file("gone/queue.db"));
    bool open = true;
    bool inserted = true;
    // True says that the block ran, not that there is a database to work with; a block that must
    // know checks databaseExists() itself.
    ASSERT_TRUE(queue->inDatabase([&](SqlDatabase& db) {
        open = db.databaseExists();
        inserted = db.executeUpdate("insert into t values (1)");
    }));
    EXPECT_FALSE(open);
    EXPECT_FALSE(inserted);
    // The next block tries again, and succeeds once the file can be opened.
    queue->setPath(dir.file("queue.db"));
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(SqlDatabaseQueueTest, TransactionsCommitOrRollBack) {
    struct Case {
        const char* name;
        bool deferred;
        bool rollback;
        int rows;
    };
    for (const Case& c : std::vector<Case>{{"exclusive, kept", false, false, 1},
                                           {"exclusive, rolled back", false, true, 0},
                                           {"deferred, kept", true, false, 1},
                                           {"deferred, rolled back", true, true, 0}}) {
        SCOPED_TRACE(c.name);
        // Emptied before each case, so rows is what that case alone leaves behind.
        queue->inDatabase([](SqlDatabase& db) { db.executeUpdate("delete from t"); });
        bool inTransaction = false;
        auto block = [&](SqlDatabase& db, bool& rollback) {
            inTransaction = db.inTransaction();
            db.executeUpdate("insert into t values (1)");
            rollback = c.rollback;
        };
        EXPECT_TRUE(c.deferred ? queue->inDeferredTransaction(block) : queue->inTransaction(block));
        EXPECT_TRUE(inTransaction);
        EXPECT_EQ(rowCount(), c.rows);
    }
}

// A commit that fails is rolled back and reported, so the next block does not
// find itself inside a transaction nobody ends; a transaction that cannot be
// begun runs no block.
TEST_F(SqlDatabaseQueueTest, FailedCommitIsRolledBackAndReported) {
    queue->inDatabase([](SqlDatabase& db) {
        db.executeUpdate("pragma foreign_keys = on");
        db.executeUpdate("create table parent (id integer primary key)");
        db.executeUpdate("create table child (p references parent(id) deferrable initially deferred)");
    });
    // The constraint is deferred, so the insert of a child without parent 9 succeeds and only the
    // commit fails. The result is false although the block ran and asked for no rollback.
    EXPECT_FALSE(queue->inTransaction(
        [](SqlDatabase& db, bool&) { EXPECT_TRUE(db.executeUpdate("insert into child values (9)")); }));
    bool autocommit = false;
    // Asks SQLite itself: autocommit is nonzero only when no transaction is open on the
    // connection.
    queue->inDatabase([&](SqlDatabase& db) { autocommit = sqlite3_get_autocommit(db.sqliteHandle()) != 0; });
    EXPECT_TRUE(autocommit);

    sqltest::RawConnection other(dir.file("queue.db"));
    // Takes the file's write lock and keeps it until the end of the test, so the queue's begin
    // below cannot succeed however often it is retried.
    ASSERT_TRUE(other.exec("begin immediate"));
    queue->inDatabase([](SqlDatabase& db) { db.setBusyRetryTimeout(2); });
    bool ran = false;
    EXPECT_FALSE(queue->inTransaction([&](SqlDatabase&, bool&) { ran = true; }));
    EXPECT_FALSE(ran);
    other.exec("rollback");
}

// Savepoint names count up across every queue object of the process.
TEST_F(SqlDatabaseQueueTest, SavePointNamesAreSharedByAllQueues) {
    auto second = SqlDatabaseQueue::databaseQueueWithPath(dir.file("second.db"));
    ASSERT_NE(second, nullptr);
    // Held outside the blocks so that each trace spans several of them, while creating, reading
    // and dropping it all happen in blocks on the queue that owns the connection.
    std::unique_ptr<sqltest::StatementTrace> firstTrace, secondTrace;
    queue->inDatabase(
        [&](SqlDatabase& db) { firstTrace = std::make_unique<sqltest::StatementTrace>(db.sqliteHandle()); });
    second->inDatabase(
        [&](SqlDatabase& db) { secondTrace = std::make_unique<sqltest::StatementTrace>(db.sqliteHandle()); });

    // Savepoints are started in the order queue, second, queue, so the first queue gets numbers 0
    // and 2 and the second gets 1.
    EXPECT_FALSE(
        queue->inSavePoint([](SqlDatabase& db, bool&) { db.executeUpdate("insert into t values (1)"); }));
    EXPECT_FALSE(second->inSavePoint([](SqlDatabase&, bool&) {}));
    EXPECT_FALSE(queue->inSavePoint([](SqlDatabase& db, bool& rollback) {
        db.executeUpdate("insert into t values (2)");
        rollback = true;
    }));
    EXPECT_EQ(rowCount(), 1);

    auto savepoints = [](const sqltest::StatementTrace& trace) {
        std::vector<std::string> found;
        for (const auto& sql : trace.statements()) {
            // Searches the whole text, so release and rollback statements are kept as well and the
            // inserts drop out.
            if (sql.find("savepoint") != std::string::npos)
                found.push_back(sql);
        }
        return found;
    };
    std::vector<std::string> first, other;
    queue->inDatabase([&](SqlDatabase&) { first = savepoints(*firstTrace); });
    second->inDatabase([&](SqlDatabase&) { other = savepoints(*secondTrace); });
    // Numbered from the first queue's first savepoint, across both queues.
    const std::size_t firstCount = first.size();
    // Both lists are renumbered together, because the second queue's list on its own would start
    // from zero and hide the shared count. Here 5 and 2 statements become 7 and are split again
    // after the fifth.
    first.insert(first.end(), other.begin(), other.end());
    first = sqltest::savePointsFromZero(first, "savePoint");
    // Must copy the tail out before the resize below cuts it off.
    other.assign(first.begin() + static_cast<std::ptrdiff_t>(firstCount), first.end());
    first.resize(firstCount);
    // Rolling back to a savepoint does not end it, which is why savepoint 2 is released after its
    // rollback.
    EXPECT_EQ(first, (std::vector<std::string>{
                         "savepoint \"savePoint0\";",
                         "release savepoint \"savePoint0\";",
                         "savepoint \"savePoint2\";",
                         "rollback transaction to savepoint \"savePoint2\";",
                         "release savepoint \"savePoint2\";",
                     }));
    EXPECT_EQ(other,
              (std::vector<std::string>{"savepoint \"savePoint1\";", "release savepoint \"savePoint1\";"}));
    // Dropped while the connections they are attached to are still open.
    queue->inDatabase([&](SqlDatabase&) { firstTrace.reset(); });
    second->inDatabase([&](SqlDatabase&) { secondTrace.reset(); });
}

} // namespace
