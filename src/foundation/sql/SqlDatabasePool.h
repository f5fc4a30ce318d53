#pragma once

#include "core/Error.h"
#include "core/SerialQueue.h"
#include "foundation/sql/DatabaseAlreadyInPool.h"
#include "foundation/sql/SqlDatabase.h"
#include "foundation/sql/SqlDatabasePoolDelegate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// Hands out several connections to one file, one caller per connection at a
// time: check a database out with db(), use it alone, check it back in with
// pushDatabaseBackInPool(). The two lists are changed only on the pool's lock
// queue; the databases themselves are not locked.
class SqlDatabasePool final : public std::enable_shared_from_this<SqlDatabasePool> {
    struct Token {};

public:
    using DatabaseBlock = std::function<void(SqlDatabase& db)>;
    // Sets the flag to roll the block's work back.
    using TransactionBlock = std::function<void(SqlDatabase& db, bool& rollback)>;

    // Opens nothing yet: connections are made on demand.
    static std::shared_ptr<SqlDatabasePool> databasePoolWithPath(std::string path);
    SqlDatabasePool(Token, std::string path);
    ~SqlDatabasePool();
    SqlDatabasePool(const SqlDatabasePool&) = delete;
    SqlDatabasePool& operator=(const SqlDatabasePool&) = delete;

    std::string path() const;
    void setPath(std::string path);
    // Held weakly: a delegate that is gone is not asked.
    std::weak_ptr<SqlDatabasePoolDelegate> delegate() const;
    void setDelegate(std::weak_ptr<SqlDatabasePoolDelegate> delegate);
    // Limit on checked-in plus checked-out databases; 0 means no limit.
    std::uint32_t maximumNumberOfDatabasesToCreate() const;
    void setMaximumNumberOfDatabasesToCreate(std::uint32_t limit);

    // Checks a database out: the most recently checked-in one, else a new one.
    // Null when the limit is reached, the file cannot be opened, or the
    // delegate refuses the database.
    std::shared_ptr<SqlDatabase> db();
    // Checks a database in (nothing for null). Throws DatabaseAlreadyInPool
    // when it is already checked in: a database is checked in once per check-out.
    void pushDatabaseBackInPool(const std::shared_ptr<SqlDatabase>& database);

    std::size_t countOfCheckedInDatabases() const;
    std::size_t countOfCheckedOutDatabases() const;
    std::size_t countOfOpenDatabases() const;
    // Forgets every database; those nobody else holds close.
    void releaseAllDatabases();
    // Runs the block with the lists locked (inline when already on the lock queue).
    void executeLocked(const std::function<void()>& block) const;

    // Check out, run the block, check in. When no database can be had the
    // block does not run and the answer is false (or an error for inSavePoint).
    bool inDatabase(const DatabaseBlock& block);
    // As for SqlDatabaseQueue: true when the transaction ended as asked; the
    // block does not run when the transaction cannot be begun, and a failed
    // commit is rolled back.
    bool inTransaction(const TransactionBlock& block) { return beginTransaction(false, block); }
    bool inDeferredTransaction(const TransactionBlock& block) { return beginTransaction(true, block); }
    bool beginTransaction(bool useDeferred, const TransactionBlock& block);
    // A savepoint "savePointN" (N counts up across every pool of the process).
    std::optional<core::Error> inSavePoint(const TransactionBlock& block);

private:
    using Databases = std::vector<std::shared_ptr<SqlDatabase>>;

    mutable std::mutex m_propertiesLock; // guards the path, the delegate and the limit
    std::string m_path;
    std::weak_ptr<SqlDatabasePoolDelegate> m_delegate; // not owned
    std::uint32_t m_maximumNumberOfDatabasesToCreate{0};
    std::unique_ptr<core::SerialQueue> m_lockQueue;
    Databases m_databaseInPool;  // idle, open; only on the lock queue
    Databases m_databaseOutPool; // handed out; only on the lock queue
};

} // namespace lirvo
