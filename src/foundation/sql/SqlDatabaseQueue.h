#pragma once

#include "core/Error.h"
#include "core/SerialQueue.h"
#include "foundation/sql/SqlDatabase.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lirvo {

// Shares one connection between threads: every block runs on the queue's own
// serial thread, one after another, and the caller waits for its block.
// Different queues on the same file do not exclude each other; between them
// only SQLite's file locking applies.
class SqlDatabaseQueue final : public std::enable_shared_from_this<SqlDatabaseQueue> {
    struct Token {};

public:
    using DatabaseBlock = std::function<void(SqlDatabase& db)>;
    // Sets the flag to roll the block's work back.
    using TransactionBlock = std::function<void(SqlDatabase& db, bool& rollback)>;

    // Opens the database; null when it cannot be opened.
    static std::shared_ptr<SqlDatabaseQueue> databaseQueueWithPath(std::string path);
    SqlDatabaseQueue(Token, std::string path, std::shared_ptr<SqlDatabase> db);
    ~SqlDatabaseQueue();
    SqlDatabaseQueue(const SqlDatabaseQueue&) = delete;
    SqlDatabaseQueue& operator=(const SqlDatabaseQueue&) = delete;

    std::string path() const;
    void setPath(std::string path);
    const std::string& label() const { return m_queue->label(); }

    // Runs the block on the queue with the open database (reopened if it was
    // closed) and returns once it has run. When the file cannot be opened
    // again the block gets a closed database, on which every statement fails.
    // Answers false, without running the block, when called from a block of
    // this queue: waiting for itself would never return.
    bool inDatabase(const DatabaseBlock& block);
    // Run the block inside an exclusive or deferred transaction, then roll
    // back when the block set the flag, else commit. True when the transaction
    // ended as asked. The block does not run when the transaction cannot be
    // begun; a commit that fails is rolled back, so the connection is never
    // left inside a transaction nobody will end.
    bool inTransaction(const TransactionBlock& block) { return beginTransaction(false, block); }
    bool inDeferredTransaction(const TransactionBlock& block) { return beginTransaction(true, block); }
    bool beginTransaction(bool useDeferred, const TransactionBlock& block);
    // Runs the block inside a savepoint "savePointN" (N counts up across every
    // queue of the process); the error of a failing savepoint step, if any.
    std::optional<core::Error> inSavePoint(const TransactionBlock& block);
    // Closes the database; the next block opens a new one on the same path.
    // False when called from a block of this queue.
    bool close();

private:
    // The open database for a block (runs on the queue).
    std::shared_ptr<SqlDatabase> database();

    mutable std::mutex m_pathLock; // guards m_path
    std::string m_path;
    std::shared_ptr<SqlDatabase> m_db; // owned; touched only on the queue; null after close()
    std::unique_ptr<core::SerialQueue> m_queue;
};

} // namespace lirvo
