#pragma once

#include "connect/MHADataConfig.h"
#include "connect/MHAStoreEvent.h"
#include "connect/User.h"
#include "core/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace lirvo {

class MHAEvent;

// The analytics engine's database "heron_analysis.db" in Documents: events
// waiting to be sent, the user record and the online configuration; and the
// batch send of stored events with its retry rule.
//
// Threads: changes and batch sends run in call order on the serial queue
// "StatStore"; the connection is used under one lock, so the reads asked for
// from other queues (the configuration at start, the user record) and close()
// never meet a statement of the queue. Every value reaches SQLite as a bound
// parameter, so any text is stored as given, however long.
class MHAStore final {
public:
    static constexpr const char* kDatabaseFileName = "heron_analysis.db";
    static constexpr const char* kDBVersionKey = "MHA_SDK_DB_VER";
    static constexpr const char* kCreateEventsTable = "create table if not exists events(event_id INTEGER "
                                                      "PRIMARY KEY AUTOINCREMENT NOT NULL, content TEXT, "
                                                      "status INTEGER, send_count INTEGER, ts INTEGER)";
    static constexpr const char* kCreateUserTable = "create table if not exists user(uid TEXT, user_type "
                                                    "INTEGER, app_ver TEXT, ts INTEGER, PRIMARY KEY(uid))";
    static constexpr const char* kCreateConfigTable =
        "create table if not exists config(type INTEGER, content "
        "TEXT, md5sum TEXT, version INTEGER, PRIMARY KEY(type))";
    static constexpr int kCorruptResultCode = 11; // SQLite's "database disk image is malformed"

    using SqlArgument = std::variant<std::int64_t, std::string>;
    using Row = std::vector<std::optional<std::string>>; // the column texts; none for NULL

    // Made on first use (opening the database), never released.
    static MHAStore& getInstance();
    // Tests: waits for the queue, closes the file and forgets the count; the next
    // use opens the file of the current home as the first did.
    static void resetForTesting();

    MHAStore(const MHAStore&) = delete;
    MHAStore& operator=(const MHAStore&) = delete;

    core::SerialQueue& taskQueue() { return m_taskQueue; }
    static std::string databasePath();

    // Opens the database, sets "MHA_SDK_DB_VER", creates the tables; then
    // queues: rows left at status 2 wait again, and the count is taken.
    void initDB();
    // The connection, opened when needed; false without one.
    bool getDB();
    void closeDB();
    void close() { closeDB(); }
    // Closes the connection and removes the file.
    void deleteDB();

    // Runs one statement: 0, -1 without a database, else SQLite's code. A
    // corrupt database (11) is replaced by a fresh empty one.
    int updateDatabase(const std::string& sql, const std::vector<SqlArgument>& arguments = {});
    // The rows of a query (a row whose first column is NULL is skipped);
    // none when it fails (then *ok is false).
    std::vector<Row> readRows(const std::string& sql, const std::vector<SqlArgument>& arguments = {},
                              bool* ok = nullptr);
    std::uint32_t getStoredEventsNum();

    // ---- queued on "StatStore" ----
    // Stores the event (deleting the oldest second first at the cap), then
    // calls the block (also when the insert failed).
    void storeEvent(std::shared_ptr<MHAEvent> event, std::function<void()> done = {});
    // Sends stored events in batches of maxLoadEventCount; -1 for all.
    void sendCachedEvents(std::int32_t count);
    void updateEvents(std::vector<MHAStoreEvent> events, std::uint32_t status);
    void deleteEvents(std::vector<MHAStoreEvent> events);
    void updateSendFailedEvents(std::vector<MHAStoreEvent> events);
    void storeUser(const User& user);
    void storeConfig(const std::shared_ptr<MHADataConfig>& config);

    // ---- on the calling thread ----
    void loadCachedEvents(std::vector<MHAStoreEvent>& events);
    // Waits for the queue, or runs at once when already on it. A new record
    // (type 0, the device id, the app version, now) when the table is empty;
    // null for more than one row or a failed read.
    std::shared_ptr<User> loadUser();
    void loadConfig(const std::function<void(const std::shared_ptr<MHADataConfig>&)>& block);
    std::uint32_t storedEventCount() const { return m_numStoredEvents; }

    // Returns once everything queued before it has run (tests, shutdown).
    void waitForQueue();

private:
    friend class MHA; // a test reset waits for the queue without opening the file
    MHAStore() = default;
    static MHAStore& made();
    // Opens the file and makes the tables at the first use (again after a test's reset).
    void initOnce();

    bool openLocked();
    void closeLocked();
    void storeEventNow(const std::shared_ptr<MHAEvent>& event);
    void sendCachedEventsNow(std::int32_t count);
    void runBatch(const std::vector<MHAStoreEvent>& events,
                  const std::function<int(const MHAStoreEvent& event)>& statement);
    void updateEventsNow(const std::vector<MHAStoreEvent>& events, std::uint32_t status);
    void deleteEventsNow(const std::vector<MHAStoreEvent>& events);
    void updateSendFailedEventsNow(const std::vector<MHAStoreEvent>& events);
    std::shared_ptr<User> loadUserNow();

    core::SerialQueue m_taskQueue{"StatStore"};
    std::recursive_mutex m_dbLock; // guards m_db and every use of it
    sqlite3* m_db{nullptr};        // owned; null while closed
    std::atomic<std::uint32_t> m_numStoredEvents{0};
    std::atomic<bool> m_initialised{false}; // initDB has run for the current home
};

} // namespace lirvo
