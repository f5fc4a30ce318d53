#include "foundation/sql/SqlDatabase.h"

#include "SqlTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using lirvo::SqlDatabase;

namespace {

// Counts the attempts that met the other connection's lock; SQLite asks the
// busy handler once per such attempt. It can free the lock after a given
// number of attempts, so "retry until free" is seen without a race.
class BusyCounter {
public:
    BusyCounter(sqlite3* db, sqltest::RawConnection& holder, int releaseAfter)
        : m_holder(holder)
        , m_releaseAfter(releaseAfter) {
        sqlite3_busy_handler(db, &BusyCounter::onBusy, this);
    }
    int busyAttempts() const { return m_busy; }

private:
    static int onBusy(void* self, int) {
        auto* counter = static_cast<BusyCounter*>(self);
        if (++counter->m_busy == counter->m_releaseAfter)
            counter->m_holder.exec("commit");
        return 0; // never wait inside SQLite: the wrapper does the retrying
    }

    sqltest::RawConnection& m_holder; // the connection holding the lock; outlives the counter
    int m_releaseAfter{0};            // 0: never
    int m_busy{0};
};

class SqlBusyRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate("create table t (a)"));
        ASSERT_TRUE(db.executeUpdate("insert into t values (1)"));
    }

    support::TempDir dir;
    SqlDatabase db{dir.file("busy.db")};
    sqltest::RawConnection other{dir.file("busy.db")};
};

// A write while another connection holds the write lock: busy answers are
// retried, a limit T gives up after T + 2 attempts, 0 waits until it is free.
TEST_F(SqlBusyRetryTest, WriteAgainstAnotherConnectionsWriteLock) {
    struct Case {
        const char* name;
        int limit;
        int releaseAfter; // busy attempts before the other connection lets go; 0 never
        bool ok;
        int attempts;
    };
    const std::vector<Case> cases = {
        {"limit 1, held: three attempts", 1, 0, false, 3},
        {"limit 3, held: five attempts", 3, 0, false, 5},
        {"limit 3, freed after two", 3, 2, true, 3},
        {"limit 3, freed on the last allowed", 3, 5, false, 5},
        {"limit 3, freed after four", 3, 4, true, 5},
        {"no limit, freed after forty", 0, 40, true, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(other.exec("begin immediate"));
        ASSERT_TRUE(other.exec("insert into t values (2)"));
        db.setBusyRetryTimeout(c.limit);
        BusyCounter counter(db.sqliteHandle(), other, c.releaseAfter);
        const bool ok = db.executeUpdate("insert into t values (?)", 3);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(counter.busyAttempts() + (ok ? 1 : 0), c.attempts);
        EXPECT_EQ(db.lastErrorCode() == SQLITE_BUSY, !ok);
        other.exec("rollback"); // when still held
        // The connection stays usable after giving up.
        EXPECT_TRUE(db.executeUpdate("delete from t where a <> 1"));
    }
}

// A read while another connection holds the exclusive lock: the step inside
// next() is retried the same way and gives up by closing the result set.
TEST_F(SqlBusyRetryTest, ReadAgainstAnExclusiveLock) {
    struct Case {
        const char* name;
        int limit;
        int releaseAfter;
        bool row;
        int attempts;
    };
    for (const Case& c : std::vector<Case>{{"limit 2, held", 2, 0, false, 4},
                                           {"limit 2, freed after one", 2, 1, true, 2},
                                           {"no limit, freed after ten", 0, 10, true, 11}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(other.exec("begin exclusive"));
        db.setBusyRetryTimeout(c.limit);
        BusyCounter counter(db.sqliteHandle(), other, c.releaseAfter);
        auto rs = db.executeQuery("select a from t");
        ASSERT_NE(rs, nullptr); // prepared from the schema already read
        EXPECT_EQ(rs->next(), c.row);
        EXPECT_EQ(counter.busyAttempts() + (c.row ? 1 : 0), c.attempts);
        EXPECT_EQ(rs->isClosed(), !c.row);
        rs->close();
        other.exec("rollback");
    }
}

// A fresh connection has to read the schema to prepare anything; while the
// file is locked, preparing is retried and gives up with no result set.
TEST_F(SqlBusyRetryTest, PrepareAgainstAnExclusiveLock) {
    ASSERT_TRUE(other.exec("begin exclusive"));
    SqlDatabase fresh(dir.file("busy.db"));
    ASSERT_TRUE(fresh.open());
    fresh.setBusyRetryTimeout(2);
    BusyCounter counter(fresh.sqliteHandle(), other, 0);
    EXPECT_EQ(fresh.executeQuery("select a from t"), nullptr);
    EXPECT_EQ(counter.busyAttempts(), 4);
    core::Error error;
    EXPECT_FALSE(fresh.update("insert into t values (5)", &error));
    EXPECT_TRUE(error.domain.empty()); // giving up on a busy file is not a preparation error
    ASSERT_TRUE(other.exec("rollback"));
    EXPECT_EQ(fresh.intForQuery("select count(*) from t"), 1);
}

// With no limit, a writer waits for as long as another thread holds the lock.
TEST_F(SqlBusyRetryTest, NoLimitWaitsForAnotherThreadToLetGo) {
    ASSERT_TRUE(other.exec("begin immediate"));
    ASSERT_TRUE(other.exec("insert into t values (2)"));
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The commit itself may meet the writer's brief read locks: let SQLite wait for them.
        sqlite3_busy_timeout(other.handle(), 5000);
        other.exec("commit");
    });
    db.setBusyRetryTimeout(0);
    EXPECT_TRUE(db.executeUpdate("insert into t values (3)"));
    holder.join();
    EXPECT_EQ(db.stringForQuery("select group_concat(a) from t"), "1,2,3");
}

} // namespace
