/*
 * Persists events, the user record and configuration rows in one SQLite file and sends the events
 * in batches. Queued calls end in updateDatabase, which runs one statement, or readRows, which
 * collects a result; both take the recursive m_dbLock, so a caller already holding it can use
 * them. An event goes from waiting to sending when it is loaded for a batch, then is deleted on
 * success or, after a failure, waits again until its retries run out. m_numStoredEvents caches the
 * number of waiting rows and decides both when old events are dropped and whether a send starts.
 */
#include "connect/MHAStore.h"

#include "connect/MHAConfig.h"
#include "connect/MHADispatcher.h"
#include "connect/MHAEvent.h"
#include "connect/MHAHelper.h"
#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/UserDefaults.h"

#include <sqlite3.h>

#include <cstdlib>

namespace lirvo {

namespace {

constexpr const char* kResetSendingEvents = "update events set status=?  where status = ?";
constexpr const char* kCountEvents = "select count(*) from events where status=?";
// Removes every row that shares the smallest ts, whatever its status: with ts values 100, 100 and
// 101, two rows go.
constexpr const char* kDeleteOldestEvents = "delete from events where ts in (select min(ts) from events)";
constexpr const char* kInsertEvent = "insert into events(content, status, send_count,ts) values(?, ?, ?, ?)";
constexpr const char* kLoadEvents =
    "select event_id, content, status, send_count,ts from events where status = ? order by ts limit ?";
constexpr const char* kUpdateEventStatus = "update events set status = ? where event_id = ?";
constexpr const char* kDeleteEvent = "delete from events where event_id = ?";
constexpr const char* kUpdateFailedEvent = "update events set status=?,send_count=? where event_id = ?";
constexpr const char* kLoadUser = "select uid,user_type,app_ver,ts from user";
// No column names are given, so the arguments must follow the column order of kCreateUserTable.
constexpr const char* kInsertUser = "insert into user values(?, ?, ?, ?)";
constexpr const char* kUpdateUser = "update user set user_type=?,app_ver=?,ts=? where uid = ?";
// The table's primary key is type, so a newer configuration overwrites the row of its own type and
// leaves the others.
constexpr const char* kReplaceConfig =
    "replace into config(type, content, md5sum, version) values(?, ?, ?, ?)";
constexpr const char* kLoadConfig = "select type, content, md5sum, version from config;";

// Column texts come back as strings; NULL and text without leading digits both read as 0.
std::int64_t number(const std::optional<std::string>& text) {
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

std::uint32_t storeClockSeconds() {
    return static_cast<std::uint32_t>(core::Clock::now().timeIntervalSince1970());
}

// SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it take its own copy of each text, so
// the arguments need not outlive this call. One argument more than the statement has placeholders
// fails the bind and returns false.
bool bindAll(sqlite3_stmt* statement, const std::vector<MHAStore::SqlArgument>& arguments) {
    int index = 1;
    for (const auto& argument : arguments) {
        int result = SQLITE_OK;
        if (const auto* integer = std::get_if<std::int64_t>(&argument))
            result = sqlite3_bind_int64(statement, index, *integer);
        else
            result =
                sqlite3_bind_text(statement, index, std::get<std::string>(argument).data(),
                                  static_cast<int>(std::get<std::string>(argument).size()), SQLITE_TRANSIENT);
        if (result != SQLITE_OK)
            return false;
        ++index;
    }
    return true;
}

} // namespace

// Only makes the object; the file stays closed, which lets resetForTesting wait and close without
// creating a database first.
MHAStore& MHAStore::made() {
    static MHAStore* const instance = new MHAStore(); // never released: queues may use it at exit
    return *instance;
}

MHAStore& MHAStore::getInstance() {
    MHAStore& store = made();
    store.initOnce();
    return store;
}

// The flag is tested again under the lock because another thread may have finished the work while
// this one waited. It is set only after initDB returns, so no caller passes the first test while
// the tables are still being made. initDB locks m_dbLock again, which needs the mutex to be
// recursive.
void MHAStore::initOnce() {
    if (m_initialised.load())
        return;
    std::lock_guard lock(m_dbLock);
    if (m_initialised.load())
        return;
    initDB();
    m_initialised = true;
}

void MHAStore::resetForTesting() {
    MHAStore& store = made();
    // Wait before locking: queued tasks need m_dbLock themselves, so waiting with it held would
    // never end.
    store.waitForQueue();
    std::lock_guard lock(store.m_dbLock);
    store.closeLocked();
    store.m_numStoredEvents = 0;
    store.m_initialised = false;
}

std::string MHAStore::databasePath() {
    return core::FileSystem::documentsDirectory() + "/" + kDatabaseFileName;
}

bool MHAStore::openLocked() {
    if (m_db != nullptr)
        return true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath().c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle must still
        // be closed.
        sqlite3_close(db);
        core::Log::line("open sqlite db failed.");
        return false;
    }
    m_db = db;
    MHAConfig::logDebug("open sqlite db ok.");
    return true;
}

void MHAStore::closeLocked() {
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool MHAStore::getDB() {
    std::lock_guard lock(m_dbLock);
    return openLocked();
}

void MHAStore::closeDB() {
    std::lock_guard lock(m_dbLock);
    closeLocked();
}

// The next statement would reopen the path as an empty file without tables, which is why
// updateDatabase follows this call with initDB.
void MHAStore::deleteDB() {
    std::lock_guard lock(m_dbLock);
    closeLocked();
    core::Error error;
    if (!core::FileSystem::removeItem(databasePath(), &error))
        core::Log::line("Delete database failed reason:" + error.message);
}

// Runs at first use and again after a corrupt file was removed. The table statements say "if not
// exists", so repeating them on a good file changes nothing.
void MHAStore::initDB() {
    {
        std::lock_guard lock(m_dbLock);
        if (!openLocked()) {
            core::Log::line("NULL database to init table.");
            return;
        }
        core::UserDefaults& defaults = core::UserDefaults::standard();
        if (defaults.object(kDBVersionKey).isNull()) {
            defaults.setInteger(kDBVersionKey, 1);
            defaults.synchronize();
        }
        for (const char* create : {kCreateEventsTable, kCreateUserTable, kCreateConfigTable})
            updateDatabase(create);
    }
    // Rows still marked as sending belong to a batch whose outcome was not recorded, for example
    // because the process ended; they go back to waiting. The count must follow this update, since
    // it covers waiting rows only.
    m_taskQueue.async([this] {
        updateDatabase(kResetSendingEvents, {std::int64_t{MHAStoreEvent::kStatusWaiting},
                                             std::int64_t{MHAStoreEvent::kStatusSending}});
        m_numStoredEvents = getStoredEventsNum();
    });
}

// Prepares, binds, steps once and finalizes under the lock. Only one step is taken, so a statement
// that yields rows counts as successful and its rows are dropped; queries belong in readRows.
int MHAStore::updateDatabase(const std::string& sql, const std::vector<SqlArgument>& arguments) {
    std::lock_guard lock(m_dbLock);
    if (m_db == nullptr && !openLocked())
        return -1;
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
    if (result == SQLITE_OK) {
        result = bindAll(statement, arguments) ? sqlite3_step(statement) : sqlite3_errcode(m_db);
        if (result == SQLITE_DONE || result == SQLITE_ROW)
            result = SQLITE_OK;
        else
            result = sqlite3_errcode(m_db);
    }
    // Has to precede the deleteDB call below, which closes the connection. After a failed prepare
    // the statement is null, and finalizing null does nothing.
    sqlite3_finalize(statement);
    if (result == SQLITE_OK)
        return 0;
    core::Log::line("Failed to execute sql:" + sql + " for reason:" + sqlite3_errmsg(m_db));
    // Extended SQLite codes keep the primary code in the low byte: 267 & 0xff is 11, so variants
    // of corruption are caught too. The failed statement is not run again on the new file; the
    // caller gets 11 and its change is lost.
    if ((result & 0xff) == kCorruptResultCode) {
        // The file is beyond repair: start again with an empty database.
        deleteDB();
        initDB();
        return kCorruptResultCode;
    }
    return result;
}

// Shares the open-on-demand rule of updateDatabase but does not replace a corrupt file. *ok is
// cleared at the start, so each early return reports failure and a caller can tell an empty table
// from a failed read.
std::vector<MHAStore::Row> MHAStore::readRows(const std::string& sql,
                                              const std::vector<SqlArgument>& arguments, bool* ok) {
    std::lock_guard lock(m_dbLock);
    std::vector<Row> rows;
    if (ok)
        *ok = false;
    if (m_db == nullptr && !openLocked())
        return rows;
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
    if (result == SQLITE_OK && !bindAll(statement, arguments))
        result = sqlite3_errcode(m_db);
    // SQLITE_OK from the prepare lets the first step run, SQLITE_ROW asks for the next one; a
    // failed prepare or bind skips the loop and falls through to the error report.
    while (result == SQLITE_OK || result == SQLITE_ROW) {
        result = sqlite3_step(statement);
        if (result != SQLITE_ROW)
            break;
        if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
            continue;
        Row row;
        const int columns = sqlite3_column_count(statement);
        for (int column = 0; column < columns; ++column) {
            // Integers are converted to text by this call. It must come before
            // sqlite3_column_bytes, which then gives the length of that converted text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            if (text == nullptr)
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(
                    std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    // Anything but SQLITE_DONE means the result was cut short, so the rows gathered so far are
    // discarded instead of being passed off as complete.
    if (result != SQLITE_DONE) {
        core::Log::line("Failed to execute sql:" + sql + " for reason:" + sqlite3_errmsg(m_db));
        return {};
    }
    if (ok)
        *ok = true;
    return rows;
}

// Counts waiting rows only, not those being sent. A failed read also gives 0.
std::uint32_t MHAStore::getStoredEventsNum() {
    std::vector<Row> rows = readRows(kCountEvents, {std::int64_t{MHAStoreEvent::kStatusWaiting}});
    std::uint32_t count = 0;
    if (!rows.empty() && !rows.front().empty())
        count = static_cast<std::uint32_t>(number(rows.front().front()));
    MHAConfig::logDebug(std::to_string(count) + " unsent events.");
    return count;
}

void MHAStore::waitForQueue() {
    // On a serial queue an empty task runs after everything queued earlier. Called from the queue
    // itself, the sync would wait for its own task to end, so it is skipped.
    if (!m_taskQueue.isCurrent())
        m_taskQueue.sync([] {});
}

// ---- events ----

void MHAStore::storeEvent(std::shared_ptr<MHAEvent> event, std::function<void()> done) {
    m_taskQueue.async([this, event = std::move(event), done = std::move(done)] {
        storeEventNow(event);
        if (done)
            done();
    });
}

// Runs on the queue. The cap is checked before the insert, and the counter rises only when the
// insert succeeded, which keeps it in step with the table without a query for each event.
void MHAStore::storeEventNow(const std::shared_ptr<MHAEvent>& event) {
    if (!event)
        return;
    if (m_numStoredEvents >= MHAConfig::getInstance().maxStoreEventCount()) {
        core::Log::line("Too many events stored in db, erase oldest event");
        updateDatabase(kDeleteOldestEvents);
        // The deleted rows no longer count (else every later insert would
        // delete the oldest second again).
        m_numStoredEvents = getStoredEventsNum();
    }
    const std::string content = event->toJsonString();
    if (updateDatabase(kInsertEvent, {content, std::int64_t{MHAStoreEvent::kStatusWaiting}, std::int64_t{0},
                                      std::int64_t{event->ts()}}) == 0)
        ++m_numStoredEvents;
}

// Appends to the vector without clearing it, oldest event first, up to maxLoadEventCount rows.
void MHAStore::loadCachedEvents(std::vector<MHAStoreEvent>& events) {
    const std::vector<Row> rows =
        readRows(kLoadEvents, {std::int64_t{MHAStoreEvent::kStatusWaiting},
                               std::int64_t{MHAConfig::getInstance().maxLoadEventCount()}});
    for (const Row& row : rows) {
        // Rows with a NULL in a needed column are left out, so they are neither sent nor marked as
        // sending.
        if (row.size() != 5 || !row[0] || !row[1] || !row[2] || !row[3] || !row[4])
            continue;
        MHAStoreEvent event;
        event.eventId = static_cast<std::uint32_t>(number(row[0]));
        event.content = *row[1];
        event.status = static_cast<std::uint32_t>(number(row[2]));
        event.sendCount = static_cast<std::uint32_t>(number(row[3]));
        event.ts = static_cast<std::uint32_t>(number(row[4]));
        events.push_back(std::move(event));
    }
}

// Runs the statement once for each event. The first non-zero result ends the loop, and the changes
// made before it are still committed; only an exception rolls them back.
void MHAStore::runBatch(const std::vector<MHAStoreEvent>& events,
                        const std::function<int(const MHAStoreEvent& event)>& statement) {
    std::lock_guard lock(m_dbLock); // one transaction: no other statement in between
    // A single statement is already its own transaction in SQLite, so BEGIN and END are spent only
    // on two or more events.
    const bool transaction = events.size() > 1;
    if (transaction)
        updateDatabase("BEGIN TRANSACTION");
    try {
        for (const MHAStoreEvent& event : events) {
            if (statement(event) != 0)
                break;
        }
    } catch (...) {
        if (transaction)
            updateDatabase("ROLLBACK");
        throw;
    }
    if (transaction)
        updateDatabase("END TRANSACTION");
    // The statements may have moved rows into or out of the waiting state, so the counter is taken
    // from the table again rather than adjusted.
    m_numStoredEvents = getStoredEventsNum();
}

void MHAStore::updateEvents(std::vector<MHAStoreEvent> events, std::uint32_t status) {
    m_taskQueue.async([this, events = std::move(events), status] { updateEventsNow(events, status); });
}

void MHAStore::updateEventsNow(const std::vector<MHAStoreEvent>& events, std::uint32_t status) {
    runBatch(events, [this, status](const MHAStoreEvent& event) {
        return updateDatabase(kUpdateEventStatus, {std::int64_t{status}, std::int64_t{event.eventId}});
    });
}

void MHAStore::deleteEvents(std::vector<MHAStoreEvent> events) {
    m_taskQueue.async([this, events = std::move(events)] { deleteEventsNow(events); });
}

void MHAStore::deleteEventsNow(const std::vector<MHAStoreEvent>& events) {
    runBatch(events, [this](const MHAStoreEvent& event) {
        return updateDatabase(kDeleteEvent, {std::int64_t{event.eventId}});
    });
}

void MHAStore::updateSendFailedEvents(std::vector<MHAStoreEvent> events) {
    m_taskQueue.async([this, events = std::move(events)] { updateSendFailedEventsNow(events); });
}

// Counts the send that just failed. With maxRetries 3, sendCount 0 becomes 1 and 1 becomes 2, both
// waiting again; at 2 the count reaches 3 and the row is deleted.
void MHAStore::updateSendFailedEventsNow(const std::vector<MHAStoreEvent>& events) {
    const std::uint32_t maxRetries = MHAConfig::getInstance().maxSendRetryCount();
    runBatch(events, [this, maxRetries](const MHAStoreEvent& event) {
        const std::uint32_t count = event.sendCount + 1;
        if (count < maxRetries)
            return updateDatabase(kUpdateFailedEvent, {std::int64_t{MHAStoreEvent::kStatusWaiting},
                                                       std::int64_t{count}, std::int64_t{event.eventId}});
        return updateDatabase(kDeleteEvent, {std::int64_t{event.eventId}});
    });
}

void MHAStore::sendCachedEvents(std::int32_t count) {
    m_taskQueue.async([this, count] { sendCachedEventsNow(count); });
}

// Handles one batch; further batches are queued from the reply. An empty store ends the chain
// started with -1.
void MHAStore::sendCachedEventsNow(std::int32_t count) {
    if (!MHAConfig::getInstance().statEnable() || m_numStoredEvents == 0)
        return;
    std::vector<MHAStoreEvent> batch;
    loadCachedEvents(batch);
    // Marking the rows before the send keeps a later batch on this queue from loading them again
    // while the reply is outstanding.
    updateEventsNow(batch, MHAStoreEvent::kStatusSending);
    std::vector<std::string> contents;
    contents.reserve(batch.size());
    for (const MHAStoreEvent& event : batch)
        contents.push_back(event.content);
    // The batch is captured by value because the reply arrives after this method's locals may be
    // gone. A failure queues the retry update and returns, so no further batch follows it.
    MHADispatcher::getInstance().send(std::move(contents), [this, batch, count](bool success) {
        if (!success) {
            updateSendFailedEvents(batch);
            return;
        }
        const auto size = static_cast<std::int32_t>(batch.size());
        // Deletion and follow-up sends go back through the queue, whichever thread delivers the
        // reply.
        m_taskQueue.async([this, batch, count, size] {
            deleteEventsNow(batch);
            if (count < 0)
                sendCachedEvents(-1);
            // A batch is limited by maxLoadEventCount, not by count, so the remainder is asked for
            // separately: count 50 with a batch of 20 queues a send for 30. A count of 0 matches
            // none of these branches and ends after one batch.
            if (count > 0 && count > size)
                sendCachedEvents(count - size);
            if (count > 0 && m_numStoredEvents >= static_cast<std::uint32_t>(count))
                sendCachedEvents(count);
        });
    });
}

// ---- user and configuration ----

void MHAStore::storeUser(const User& user) {
    // This is a plain update, so it changes nothing until loadUserNow has inserted a row with the
    // same uid.
    m_taskQueue.async([this, user] {
        updateDatabase(kUpdateUser,
                       {std::int64_t{user.userType}, user.appVer, std::int64_t{user.tagTime}, user.uid});
    });
}

std::shared_ptr<User> MHAStore::loadUser() {
    // A session record written on this queue asks for the user: waiting for
    // the queue there would wait for itself.
    if (m_taskQueue.isCurrent())
        return loadUserNow();
    std::shared_ptr<User> user;
    // When the queue does not run the task, there is no user to return.
    if (!m_taskQueue.sync([&] { user = loadUserNow(); }))
        return nullptr;
    return user;
}

// Holds the lock from the read to the insert, so two callers cannot both find the table empty and
// both create the first record.
std::shared_ptr<User> MHAStore::loadUserNow() {
    std::lock_guard lock(m_dbLock);
    if (m_db == nullptr && !openLocked())
        return nullptr;
    bool read = false;
    const std::vector<Row> rows = readRows(kLoadUser, {}, &read);
    // A failed read must not be taken for an empty table, or a fresh record would be made in place
    // of the existing one.
    if (!read)
        return nullptr;
    if (rows.empty()) {
        const Env& env = MHAHelper::getInstance().getEnv();
        auto user = std::make_shared<User>();
        user->uid = env.deviceid;
        user->userType = 0;
        user->appVer = env.app_version.value_or("");
        user->tagTime = storeClockSeconds();
        updateDatabase(kInsertUser,
                       {user->uid, std::int64_t{user->userType}, user->appVer, std::int64_t{user->tagTime}});
        return user;
    }
    if (rows.size() != 1 || rows.front().size() != 4)
        return nullptr;
    const Row& row = rows.front();
    auto user = std::make_shared<User>();
    user->uid = row[0].value_or("");
    user->userType = static_cast<std::int32_t>(number(row[1]));
    user->appVer = row[2].value_or("");
    user->tagTime = static_cast<std::uint32_t>(number(row[3]));
    return user;
}

void MHAStore::storeConfig(const std::shared_ptr<MHADataConfig>& config) {
    if (!config)
        return;
    // The fields are copied on the calling thread, so later changes to the caller's object do not
    // reach the queued statement.
    MHADataConfig copy = *config;
    m_taskQueue.async([this, copy] {
        updateDatabase(kReplaceConfig,
                       {std::int64_t{copy.type}, copy.content, copy.md5, std::int64_t{copy.version}});
    });
}

// The rows are fully read and the lock released by readRows before the block runs, so the block
// does not hold up other database users. It runs on the calling thread, once for each row.
void MHAStore::loadConfig(const std::function<void(const std::shared_ptr<MHADataConfig>&)>& block) {
    const std::vector<Row> rows = readRows(kLoadConfig);
    for (const Row& row : rows) {
        if (row.size() != 4)
            continue;
        auto config = std::make_shared<MHADataConfig>();
        config->type = static_cast<std::uint32_t>(number(row[0]));
        config->content = row[1].value_or("");
        config->md5 = row[2].value_or("");
        config->version = static_cast<std::uint32_t>(number(row[3]));
        if (block)
            block(config);
    }
}

} // namespace lirvo
