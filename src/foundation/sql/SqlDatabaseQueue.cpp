#include "foundation/sql/SqlDatabaseQueue.h"

#include "core/Text.h"

#include <atomic>

namespace lirvo {

namespace {

std::atomic<long> gQueueSavePointCounter{0}; // shared by every queue of the process

} // namespace

std::shared_ptr<SqlDatabaseQueue> SqlDatabaseQueue::databaseQueueWithPath(std::string path) {
    auto db = SqlDatabase::databaseWithPath(path);
    if (!db->open())
        return nullptr;
    return std::make_shared<SqlDatabaseQueue>(Token{}, std::move(path), std::move(db));
}

SqlDatabaseQueue::SqlDatabaseQueue(Token, std::string path, std::shared_ptr<SqlDatabase> db)
    : m_path(std::move(path))
    , m_db(std::move(db))
    // Each queue gets a label of its own, from the object's address.
    , m_queue(std::make_unique<core::SerialQueue>(
          core::text::format("lirvo.sql.<SqlDatabaseQueue: %p>", static_cast<const void*>(this)))) {}

SqlDatabaseQueue::~SqlDatabaseQueue() {
    // The serial queue finishes what was submitted before the database goes.
    m_queue.reset();
    m_db.reset();
}

std::string SqlDatabaseQueue::path() const {
    std::lock_guard guard(m_pathLock);
    return m_path;
}

void SqlDatabaseQueue::setPath(std::string path) {
    std::lock_guard guard(m_pathLock);
    m_path = std::move(path);
}

std::shared_ptr<SqlDatabase> SqlDatabaseQueue::database() {
    if (!m_db) {
        auto db = SqlDatabase::databaseWithPath(path());
        // A database that cannot be opened is handed out closed this once and
        // dropped; the next block tries again with a new one.
        if (!db->open())
            return db;
        m_db = std::move(db);
    } else if (!m_db->databaseExists()) {
        m_db->open();
    }
    return m_db;
}

bool SqlDatabaseQueue::inDatabase(const DatabaseBlock& block) {
    // The queue stays alive while its block runs, even when the block lets go
    // of the last other reference to it; it then goes here, on the caller's thread.
    const auto keepAlive = shared_from_this();
    return m_queue->sync([&] {
        const auto db = database();
        if (block)
            block(*db);
    });
}

bool SqlDatabaseQueue::beginTransaction(bool useDeferred, const TransactionBlock& block) {
    const auto keepAlive = shared_from_this();
    bool ended = false;
    const bool ran = m_queue->sync([&] {
        const auto db = database();
        if (!(useDeferred ? db->beginDeferredTransaction() : db->beginTransaction()))
            return;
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
    });
    return ran && ended;
}

std::optional<core::Error> SqlDatabaseQueue::inSavePoint(const TransactionBlock& block) {
    const auto keepAlive = shared_from_this();
    std::optional<core::Error> failure;
    const bool ran = m_queue->sync([&] {
        const auto db = database();
        const std::string name = "savePoint" + std::to_string(gQueueSavePointCounter++);
        failure = db->inSavePointNamed(name, [&](bool& shouldRollback) {
            if (block)
                block(*db, shouldRollback);
        });
    });
    if (!ran)
        return core::Error{SqlDatabase::kErrorDomain,
                           SQLITE_MISUSE,
                           "inSavePoint called from a block running on the same queue",
                           {}};
    return failure;
}

bool SqlDatabaseQueue::close() {
    const auto keepAlive = shared_from_this();
    return m_queue->sync([&] {
        if (m_db)
            m_db->close();
        m_db.reset();
    });
}

} // namespace lirvo
