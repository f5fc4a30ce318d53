/*
 * Lends database connections out and takes them back, moving each between an idle list and a
 * handed-out list. Both lists are touched through executeLocked(), while a separate mutex guards
 * the path, the delegate and the limit, so db() can read those settings from inside the lock
 * queue. The block helpers check a database out, run the caller's block on the caller's own
 * thread, outside the lock queue, and then check it in. Blocks of different callers can therefore
 * overlap, each on its own connection.
 */
#include "foundation/sql/SqlDatabasePool.h"

#include "core/Text.h"

#include <algorithm>
#include <atomic>

namespace lirvo {

namespace {

std::atomic<long> gPoolSavePointCounter{0}; // shared by every pool of the process

bool contains(const std::vector<std::shared_ptr<SqlDatabase>>& list, const std::shared_ptr<SqlDatabase>& db) {
    return std::find(list.begin(), list.end(), db) != list.end();
}

// Erases every entry equal to db and does nothing when there is none. Pass a pointer held outside
// the list: std::remove shifts elements while it compares, so a reference into the list could
// change midway.
void remove(std::vector<std::shared_ptr<SqlDatabase>>& list, const std::shared_ptr<SqlDatabase>& db) {
    list.erase(std::remove(list.begin(), list.end(), db), list.end());
}

} // namespace

std::shared_ptr<SqlDatabasePool> SqlDatabasePool::databasePoolWithPath(std::string path) {
    return std::make_shared<SqlDatabasePool>(Token{}, std::move(path));
}

SqlDatabasePool::SqlDatabasePool(Token, std::string path)
    : m_path(std::move(path))
    , m_lockQueue(std::make_unique<core::SerialQueue>(
          core::text::format("lirvo.sql.<SqlDatabasePool: %p>", static_cast<const void*>(this)))) {}

// The lock queue goes first, so no block of it can still be using the lists when they are cleared.
SqlDatabasePool::~SqlDatabasePool() {
    m_lockQueue.reset();
    m_databaseInPool.clear();
    m_databaseOutPool.clear();
}

std::string SqlDatabasePool::path() const {
    std::lock_guard guard(m_propertiesLock);
    return m_path;
}

// Applies to databases created from now on; those already in either list keep the path they were
// made with.
void SqlDatabasePool::setPath(std::string path) {
    std::lock_guard guard(m_propertiesLock);
    m_path = std::move(path);
}

std::weak_ptr<SqlDatabasePoolDelegate> SqlDatabasePool::delegate() const {
    std::lock_guard guard(m_propertiesLock);
    return m_delegate;
}

void SqlDatabasePool::setDelegate(std::weak_ptr<SqlDatabasePoolDelegate> delegate) {
    std::lock_guard guard(m_propertiesLock);
    m_delegate = std::move(delegate);
}

std::uint32_t SqlDatabasePool::maximumNumberOfDatabasesToCreate() const {
    std::lock_guard guard(m_propertiesLock);
    return m_maximumNumberOfDatabasesToCreate;
}

// Lowering the limit closes nothing. With three idle databases and a new limit of 1, db() still
// hands out the idle ones, because the limit is checked only before creating another.
void SqlDatabasePool::setMaximumNumberOfDatabasesToCreate(std::uint32_t limit) {
    std::lock_guard guard(m_propertiesLock);
    m_maximumNumberOfDatabasesToCreate = limit;
}

void SqlDatabasePool::executeLocked(const std::function<void()>& block) const {
    if (!block)
        return;
    // Code already on the lock queue (the delegate, a block of executeLocked)
    // holds the lock: it runs inline instead of waiting for itself.
    if (m_lockQueue->isCurrent())
        block();
    else
        m_lockQueue->sync(block);
}

std::shared_ptr<SqlDatabase> SqlDatabasePool::db() {
    std::shared_ptr<SqlDatabase> handedOut;
    executeLocked([&] {
        std::shared_ptr<SqlDatabase> db;
        if (!m_databaseInPool.empty()) {
            db = m_databaseInPool.back();
            m_databaseInPool.pop_back();
            m_databaseOutPool.push_back(db);
        } else {
            const std::uint32_t limit = maximumNumberOfDatabasesToCreate();
            // With a limit of 2 and both databases handed out, 2 >= 2 ends the block here and db()
            // answers null at once; it does not wait for a check-in.
            if (limit != 0 && m_databaseInPool.size() + m_databaseOutPool.size() >= limit)
                return;
            db = SqlDatabase::databaseWithPath(path());
        }
        // A reused database is already on the handed-out list at this point, so a failed open has
        // to take it off again. A new one is not listed yet and the removal finds nothing.
        if (!db->open()) {
            remove(m_databaseOutPool, db);
            return;
        }
        // The delegate is copied out under the properties mutex, which is free again before the
        // call, so the delegate may use the pool's getters and setters. The locked pointer keeps
        // it alive until it has answered.
        if (auto delegate = this->delegate().lock();
            delegate && !delegate->databasePoolShouldAddDatabaseToPool(*this, *db)) {
            db->close();
            // A refused database leaves the pool altogether: kept on the
            // handed-out list, nobody would ever check it in and it would
            // count against the limit for good.
            remove(m_databaseOutPool, db);
            return;
        }
        // Only a new database is missing here; a reused one was listed when it left the idle list.
        if (!contains(m_databaseOutPool, db))
            m_databaseOutPool.push_back(db);
        handedOut = std::move(db);
    });
    return handedOut;
}

void SqlDatabasePool::pushDatabaseBackInPool(const std::shared_ptr<SqlDatabase>& database) {
    if (!database)
        return;
    bool alreadyIn = false;
    executeLocked([&] {
        if (contains(m_databaseInPool, database)) {
            alreadyIn = true;
            return;
        }
        m_databaseInPool.push_back(database);
        remove(m_databaseOutPool, database);
    });
    // Thrown here, on the caller's thread, never from inside the lock queue.
    if (alreadyIn)
        throw DatabaseAlreadyInPool();
}

std::size_t SqlDatabasePool::countOfCheckedInDatabases() const {
    std::size_t count = 0;
    executeLocked([&] { count = m_databaseInPool.size(); });
    return count;
}

std::size_t SqlDatabasePool::countOfCheckedOutDatabases() const {
    std::size_t count = 0;
    executeLocked([&] { count = m_databaseOutPool.size(); });
    return count;
}

std::size_t SqlDatabasePool::countOfOpenDatabases() const {
    std::size_t count = 0;
    // Both sizes are read in one block, so a database changing lists in between is neither missed
    // nor counted twice.
    executeLocked([&] { count = m_databaseInPool.size() + m_databaseOutPool.size(); });
    return count;
}

void SqlDatabasePool::releaseAllDatabases() {
    executeLocked([&] {
        m_databaseInPool.clear();
        m_databaseOutPool.clear();
    });
}

bool SqlDatabasePool::inDatabase(const DatabaseBlock& block) {
    const auto keepAlive = shared_from_this();
    const auto db = this->db();
    if (!db)
        return false;
    if (block)
        block(*db);
    pushDatabaseBackInPool(db);
    return true;
}

bool SqlDatabasePool::beginTransaction(bool useDeferred, const TransactionBlock& block) {
    const auto keepAlive = shared_from_this();
    const auto db = this->db();
    if (!db)
        return false;
    bool ended = false;
    // When the transaction cannot be begun, ended stays false and control still reaches the
    // check-in below.
    if (useDeferred ? db->beginDeferredTransaction() : db->beginTransaction()) {
        bool shouldRollback = false;
        if (block)
            block(*db, shouldRollback);
        if (shouldRollback) {
            ended = db->rollback();
        } else {
            ended = db->commit();
            if (!ended)
                db->rollback();
        }
    }
    pushDatabaseBackInPool(db);
    return ended;
}

std::optional<core::Error> SqlDatabasePool::inSavePoint(const TransactionBlock& block) {
    const auto keepAlive = shared_from_this();
    // The atomic increment gives concurrent callers different names: if the counter stands at 4,
    // this call uses "savePoint4" and the next "savePoint5". A number is used up even when no
    // database can be had.
    const std::string name = "savePoint" + std::to_string(gPoolSavePointCounter++);
    const auto db = this->db();
    if (!db)
        return core::Error{
            SqlDatabase::kErrorDomain, SQLITE_CANTOPEN, "no database could be checked out", {}};
    std::optional<core::Error> failure = db->inSavePointNamed(name, [&](bool& shouldRollback) {
        if (block)
            block(*db, shouldRollback);
    });
    pushDatabaseBackInPool(db);
    return failure;
}

} // namespace lirvo
