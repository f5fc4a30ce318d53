/*
 * Wraps one SQLite connection: opening and closing it, running queries and updates with bound
 * values, transactions, savepoints, custom functions and schema lookups. runQuery and runUpdate do
 * the central work: they raise an in-use flag, get a handle from prepare, either cached or freshly
 * compiled, bind every parameter, and then hand out a result set or step the statement. Handles
 * kept beyond a call are wrapped by adopt, which remembers them weakly so that close can finalize
 * them. Open result sets are tracked by raw pointer and are detached when the connection closes.
 * Preparing, stepping and closing are repeated under SqlBusyRetry while the database is busy or
 * locked.
 */
#include "foundation/sql/SqlDatabase.h"

#include "core/Text.h"
#include "foundation/sql/SqlBusyRetry.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace lirvo {

namespace {

// Sets the in-use guard for one operation and clears it on every way out.
class InUseGuard final {
public:
    // Callers test the flag before building the guard, so it is false on entry and can simply be
    // cleared at the end. A guard nested in another would clear it too early.
    explicit InUseGuard(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~InUseGuard() { m_flag = false; }
    InUseGuard(const InUseGuard&) = delete;
    InUseGuard& operator=(const InUseGuard&) = delete;

private:
    bool& m_flag; // the database's guard; the database outlives the operation
};

// Binds one value at a 1-based index; SQLite copies text and blobs, so the
// value may go before the statement is stepped.
int bindValue(sqlite3_stmt* statement, int index, const core::Value& value) {
    switch (value.type()) {
    case core::Value::Type::Null:
        return sqlite3_bind_null(statement, index);
    case core::Value::Type::Data: {
        // Empty data is a zero-length blob, not NULL: SQLite binds NULL for a null pointer.
        static const std::uint8_t kNoBytes = 0;
        const core::Bytes& bytes = value.asData();
        return sqlite3_bind_blob64(statement, index, bytes.empty() ? &kNoBytes : bytes.data(), bytes.size(),
                                   SQLITE_TRANSIENT);
    }
    case core::Value::Type::Date:
        return sqlite3_bind_double(statement, index, value.asDate().timeIntervalSince1970());
    case core::Value::Type::Bool:
        return sqlite3_bind_int(statement, index, value.asBool() ? 1 : 0);
    case core::Value::Type::Integer:
        return sqlite3_bind_int64(statement, index, value.asInteger());
    case core::Value::Type::Double:
        return sqlite3_bind_double(statement, index, value.asDouble());
    case core::Value::Type::String: {
        const std::string& text = value.asString();
        return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    // Decimals, arrays and dictionaries, for example, end up here.
    default: {
        // Anything else goes in as its description.
        const std::string text = value.description();
        return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

int bindValue(sqlite3_stmt* statement, int index, const SqlArgument& argument) {
    switch (argument.kind()) {
    case SqlArgument::Kind::Null:
        return sqlite3_bind_null(statement, index);
    case SqlArgument::Kind::Integer:
        return sqlite3_bind_int64(statement, index, argument.integer());
    case SqlArgument::Kind::Double:
        return sqlite3_bind_double(statement, index, argument.floating());
    case SqlArgument::Kind::Text:
        return sqlite3_bind_text64(statement, index, argument.text().data(), argument.text().size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    case SqlArgument::Kind::Blob: {
        static const std::uint8_t kNoBytes = 0;
        const auto bytes = argument.blob();
        return sqlite3_bind_blob64(statement, index, bytes.empty() ? &kNoBytes : bytes.data(), bytes.size(),
                                   SQLITE_TRANSIENT);
    }
    case SqlArgument::Kind::Value:
        return bindValue(statement, index, argument.value());
    }
    // Reached only by a kind outside the enumeration; the code makes bindArguments refuse the
    // statement.
    return SQLITE_MISUSE;
}

// Binds the values to the statement's parameters. Every parameter must get a
// value: the counts are checked before anything is bound, so a refused
// statement never runs with missing or stale values.
template <typename Argument>
bool bindArguments(sqlite3_stmt* statement, std::span<const Argument> arguments,
                   const core::Value* dictionary) {
    const int count = sqlite3_bind_parameter_count(statement);
    if (dictionary) {
        // Equal counts, together with distinct keys that each name a parameter, mean that no
        // parameter is left out. For :a and :b, the keys a and b pass; a alone fails on the count,
        // and a with c fails on the lookup.
        if (dictionary->size() != static_cast<std::size_t>(count))
            return false;
        std::vector<std::pair<int, const core::Value*>> bindings;
        bindings.reserve(static_cast<std::size_t>(count));
        for (const auto& [key, value] : dictionary->entries()) {
            // SQLite counts the prefix as part of a parameter's name, so keys come without the
            // colon, and parameters written as @x or $x are not found.
            const std::string name = ":" + key;
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            // A key that names no parameter would leave one without a value.
            if (index == 0)
                return false;
            bindings.emplace_back(index, &value);
        }
        // Binding starts after the whole dictionary has been matched, so an unknown key is refused
        // with the statement untouched.
        for (const auto& [index, value] : bindings) {
            if (bindValue(statement, index, *value) != SQLITE_OK)
                return false;
        }
        return true;
    }
    // Surplus arguments are ignored: three values for two parameters bind the first two. SQLite
    // numbers parameters from 1, the span from 0.
    if (arguments.size() < static_cast<std::size_t>(count))
        return false;
    for (int i = 0; i < count; ++i) {
        if (bindValue(statement, i + 1, arguments[static_cast<std::size_t>(i)]) != SQLITE_OK)
            return false;
    }
    return true;
}

std::atomic<long> gSavePointCounter{0}; // names of inSavePoint, shared by every connection

} // namespace

std::shared_ptr<SqlDatabase> SqlDatabase::databaseWithPath(std::optional<std::string> path) {
    return std::make_shared<SqlDatabase>(std::move(path));
}

SqlDatabase::SqlDatabase(std::optional<std::string> path)
    : m_databasePath(std::move(path)) {
    // Connections are handed between threads; a single-threaded SQLite build
    // would corrupt its own state, so it is refused outright.
    if (!isSQLiteThreadSafe())
        std::abort();
}

SqlDatabase::~SqlDatabase() {
    // Closing also detaches result sets that are still open, which would otherwise keep a pointer
    // to this object.
    close();
}

std::string SqlDatabase::sqliteLibVersion() {
    return sqlite3_libversion();
}

bool SqlDatabase::isSQLiteThreadSafe() {
    // Zero means that SQLite was built without its mutexes, a property of the build that no
    // run-time setting changes.
    return sqlite3_threadsafe() != 0;
}

bool SqlDatabase::open() {
    if (m_db)
        return true;
    return openWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool SqlDatabase::openWithFlags(int flags) {
    // An open connection is kept as it is, whatever flags are asked for.
    if (m_db)
        return true;
    sqlite3* db = nullptr;
    // No path means a private in-memory database, gone when the connection closes.
    const std::string path = m_databasePath.value_or(":memory:");
    const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite hands back a handle even when opening fails; it is of no use.
        sqlite3_close(db);
        return false;
    }
    m_db.reset(db);
    return true;
}

bool SqlDatabase::close() {
    // Cached statements and result sets go first, because sqlite3_close answers busy while
    // statements on the connection are not finalized.
    clearCachedStatements();
    closeOpenResultSets();
    if (!m_db)
        return true;
    SqlBusyRetry retry(m_busyRetryTimeout);
    bool finalizedStatements = false;
    for (;;) {
        const int result = sqlite3_close(m_db.get());
        if (!SqlBusyRetry::isBusy(result))
            break;
        if (!finalizedStatements) {
            // Statements still prepared keep the connection open.
            finalizedStatements = true;
            finalizeAllStatements();
        }
        // Giving up leaves m_db set, so close can be called again later. With a limit of 0 the
        // loop goes on until SQLite stops answering busy.
        if (!retry.shouldRetry())
            return false;
    }
    (void)m_db.release(); // closed by sqlite3_close above
    // SQLite rolls back an open transaction when its connection closes, so the flag goes with it.
    m_inTransaction = false;
    return true;
}

void SqlDatabase::finalizeAllStatements() {
    // Our own wrappers first, so none is left holding a finalized handle...
    for (auto& weak : m_statements) {
        // The list holds weak references, so a statement whose last owner has gone is skipped.
        if (auto statement = weak.lock())
            statement->close();
    }
    m_statements.clear();
    // ...then anything else prepared on the connection.
    while (sqlite3_stmt* statement = sqlite3_next_stmt(m_db.get(), nullptr))
        sqlite3_finalize(statement);
}

bool SqlDatabase::goodConnection() {
    if (!m_db)
        return false;
    // Obtaining a result set is the whole test; no row is fetched. The answer is also false while
    // another statement is executing on this object.
    auto rs = executeQuery("select name from sqlite_master where type='table'");
    if (!rs)
        return false;
    rs->close();
    return true;
}

bool SqlDatabase::setKey(std::string_view) {
    return false;
}

bool SqlDatabase::rekey(std::string_view) {
    return false;
}

void SqlDatabase::setShouldCacheStatements(bool value) {
    m_shouldCacheStatements = value;
    if (!value) {
        // The shortcut points into the map, so it is dropped along with the entries. The
        // statements are released but not closed here: a result set still holding one keeps it
        // alive.
        m_lastCacheEntry = nullptr;
        m_cachedStatements.clear();
    }
}

std::shared_ptr<SqlStatement> SqlDatabase::cachedStatementForQuery(std::string_view query) const {
    // A plain lookup: it neither moves the last-entry shortcut nor asks whether the statement is
    // in use.
    auto found = m_cachedStatements.find(query);
    return found == m_cachedStatements.end() ? nullptr : found->second;
}

void SqlDatabase::setCachedStatement(std::shared_ptr<SqlStatement> statement, std::string_view query) {
    if (!statement)
        return;
    std::string key(query);
    // The statement gets the text before the key is moved into the map. If the SQL already has an
    // entry, its statement is replaced in place, so m_lastCacheEntry stays valid.
    statement->setQuery(key);
    m_cachedStatements.insert_or_assign(std::move(key), std::move(statement));
}

void SqlDatabase::clearCachedStatements() {
    // Unlike setShouldCacheStatements, this closes the statements as well, so anyone still sharing
    // one is left with a closed statement.
    for (auto& [query, statement] : m_cachedStatements)
        statement->close();
    m_lastCacheEntry = nullptr;
    m_cachedStatements.clear();
}

void SqlDatabase::closeOpenResultSets() {
    // The set is copied and emptied first, because resultSetDidClose erases from it, and an erase
    // during a loop over the set would invalidate the iterator. Clearing the parent leaves the
    // result set without a pointer to a database that may be going away.
    const std::vector<SqlResultSet*> open(m_openResultSets.begin(), m_openResultSets.end());
    m_openResultSets.clear();
    for (SqlResultSet* rs : open) {
        rs->setParentDB(nullptr);
        rs->close();
    }
}

void SqlDatabase::resultSetDidClose(SqlResultSet* resultSet) {
    // Erasing a pointer that is not in the set does nothing, so a repeated report has no effect.
    m_openResultSets.erase(resultSet);
}

// SQLite describes a missing connection as "out of memory", which would send
// whoever reads the error the wrong way; a closed database says so instead.
int SqlDatabase::lastErrorCode() const {
    return m_db ? sqlite3_errcode(m_db.get()) : SQLITE_MISUSE;
}

std::string SqlDatabase::lastErrorMessage() const {
    return m_db ? sqlite3_errmsg(m_db.get()) : kNotOpenMessage;
}

bool SqlDatabase::hadError() const {
    const int code = lastErrorCode();
    // SQLITE_ROW (100) and SQLITE_DONE (101) report progress, so the codes 1 to 99 count as
    // errors. A closed database reads as SQLITE_MISUSE (21) and therefore as an error too.
    return code > SQLITE_OK && code < SQLITE_ROW;
}

core::Error SqlDatabase::errorWithMessage(std::string message) const {
    // The code is read at this moment, so call this before another SQLite call on the connection
    // replaces it.
    return core::Error{kErrorDomain, lastErrorCode(), std::move(message), {}};
}

std::int64_t SqlDatabase::lastInsertRowId() {
    // A result of 0 can mean that the connection is in use, that it is closed, or that it has made
    // no insert yet.
    if (m_isExecutingStatement) {
        warnInUse();
        return 0;
    }
    InUseGuard guard(m_isExecutingStatement);
    return m_db ? sqlite3_last_insert_rowid(m_db.get()) : 0;
}

int SqlDatabase::changes() {
    // Here too 0 can mean in use or closed, besides a statement that changed no rows.
    if (m_isExecutingStatement) {
        warnInUse();
        return 0;
    }
    InUseGuard guard(m_isExecutingStatement);
    return m_db ? sqlite3_changes(m_db.get()) : 0;
}

std::shared_ptr<SqlStatement>* SqlDatabase::findCached(std::string_view sql) {
    // A statement run in a loop is looked up again and again: comparing with
    // the last entry found saves hashing the SQL text each time. Entries stay
    // where they are until the cache is emptied, which forgets this one too.
    if (m_lastCacheEntry && m_lastCacheEntry->first == sql)
        return &m_lastCacheEntry->second;
    auto found = m_cachedStatements.find(sql);
    if (found == m_cachedStatements.end())
        return nullptr;
    m_lastCacheEntry = &*found;
    return &found->second;
}

bool SqlDatabase::mayCache(std::string_view sql) {
    if (!m_shouldCacheStatements)
        return false;
    // When prepare has just found nothing to reuse, true means that the SQL has no entry or that
    // its statement was closed; an idle live one would have been taken.
    const auto* entry = findCached(sql);
    // A live cached statement that is busy elsewhere keeps its place.
    return !entry || !(*entry)->statement() || !(*entry)->inUse();
}

SqlDatabase::Prepared SqlDatabase::prepare(std::string_view sql) {
    Prepared prepared;
    if (m_shouldCacheStatements) {
        const auto* entry = findCached(sql);
        // Reuse needs a live handle that nobody is reading from, since rebinding it would disturb
        // the open result set. Otherwise a second statement is compiled for the same SQL.
        if (entry && (*entry)->statement() && !(*entry)->inUse()) {
            prepared.cached = *entry;
            prepared.handle = prepared.cached->statement();
            return prepared;
        }
    }
    SqlBusyRetry retry(m_busyRetryTimeout);
    for (;;) {
        // The byte length is passed because a string_view need not end in a zero byte. With no
        // tail pointer, just the first statement in the text is compiled and what follows it is
        // ignored.
        prepared.result = sqlite3_prepare_v2(m_db.get(), sql.data(), static_cast<int>(sql.size()),
                                             &prepared.handle, nullptr);
        if (!SqlBusyRetry::isBusy(prepared.result))
            break;
        sqlite3_finalize(prepared.handle);
        prepared.handle = nullptr;
        if (!retry.shouldRetry())
            break;
    }
    // On failure the caller gets a null handle and SQLite's code, which is still busy or locked if
    // the retries ran out.
    if (prepared.result != SQLITE_OK) {
        sqlite3_finalize(prepared.handle);
        prepared.handle = nullptr;
    }
    return prepared;
}

std::shared_ptr<SqlStatement> SqlDatabase::adopt(sqlite3_stmt* handle, std::string_view sql) {
    // From here on the wrapper holds the handle, so callers no longer finalize it themselves.
    auto statement = std::make_shared<SqlStatement>(handle, std::string(sql));
    // Expired entries are swept when the list reaches its threshold, which then becomes twice the
    // survivors but at least 16: 40 survivors set it to 80, 3 set it to 16. This spreads the cost
    // of sweeping over many calls.
    if (m_statements.size() >= m_statementsPruneSize) {
        std::erase_if(m_statements, [](const std::weak_ptr<SqlStatement>& weak) { return weak.expired(); });
        m_statementsPruneSize = std::max<std::size_t>(16, m_statements.size() * 2);
    }
    m_statements.push_back(statement);
    return statement;
}

template <typename Argument>
std::shared_ptr<SqlResultSet> SqlDatabase::runQuery(std::string_view sql, std::span<const Argument> arguments,
                                                    const core::Value* dictionary) {
    if (!m_db)
        return nullptr;
    if (m_isExecutingStatement) {
        warnInUse();
        return nullptr;
    }
    // The flag covers preparing and binding only. It is clear again once the result set is
    // returned, so other statements can start while its rows are being read.
    InUseGuard guard(m_isExecutingStatement);

    Prepared prepared = prepare(sql);
    if (prepared.result != SQLITE_OK)
        return nullptr;
    // A cached statement stays in the cache with its partial bindings wiped, while a fresh handle
    // has no owner yet and must be finalized here.
    if (!bindArguments(prepared.handle, arguments, dictionary)) {
        if (prepared.cached)
            sqlite3_clear_bindings(prepared.handle);
        else
            sqlite3_finalize(prepared.handle);
        return nullptr;
    }

    std::shared_ptr<SqlStatement> statement = prepared.cached;
    if (!statement) {
        const bool cache = mayCache(sql);
        statement = adopt(prepared.handle, sql);
        if (cache)
            setCachedStatement(statement, sql);
    }
    auto rs = SqlResultSet::resultSetWithStatement(statement, this);
    rs->setQuery(std::string(sql));
    // This is a raw pointer, so the entry has to be removed before the result set is destroyed;
    // resultSetDidClose does that.
    m_openResultSets.insert(rs.get());
    statement->setUseCount(statement->useCount() + 1);
    return rs;
}

template <typename Argument>
bool SqlDatabase::runUpdate(std::string_view sql, core::Error* error, std::span<const Argument> arguments,
                            const core::Value* dictionary) {
    if (!m_db)
        return false;
    if (m_isExecutingStatement) {
        warnInUse();
        return false;
    }
    InUseGuard guard(m_isExecutingStatement);

    Prepared prepared = prepare(sql);
    // *error is written here alone: a failed bind or step, and a database that stayed busy, show
    // just in the false result.
    if (prepared.result != SQLITE_OK) {
        if (error && !SqlBusyRetry::isBusy(prepared.result))
            *error = errorWithMessage(lastErrorMessage());
        return false;
    }
    sqlite3_stmt* handle = prepared.handle;
    if (!bindArguments(handle, arguments, dictionary)) {
        if (prepared.cached)
            sqlite3_clear_bindings(handle);
        else
            sqlite3_finalize(handle);
        return false;
    }

    SqlBusyRetry retry(m_busyRetryTimeout);
    int result = SQLITE_OK;
    for (;;) {
        // One step runs an update to completion. A statement that produces a row also ends the
        // loop, with SQLITE_ROW, and the method then answers false.
        result = sqlite3_step(handle);
        if (!SqlBusyRetry::isBusy(result))
            break;
        // A locked statement has to be reset before it is stepped again, while a busy one can be
        // stepped as it is. The reset keeps the bound values.
        if (result == SQLITE_LOCKED)
            sqlite3_reset(handle);
        if (!retry.shouldRetry())
            break;
    }

    // Being a reference, it lets a newly adopted statement fill the empty cached slot, so the code
    // below treats both alike.
    std::shared_ptr<SqlStatement>& statement = prepared.cached;
    if (!statement && mayCache(sql)) {
        statement = adopt(handle, sql);
        setCachedStatement(statement, sql);
    }
    if (statement) {
        statement->setUseCount(statement->useCount() + 1);
        // The reset ends the statement's hold on the database and readies it for reuse. Old
        // bindings remain until the next run replaces them, which bindArguments does for every
        // parameter.
        sqlite3_reset(handle);
    } else {
        sqlite3_finalize(handle);
    }
    return result == SQLITE_DONE || result == SQLITE_OK;
}

// The template bodies are in this source file, so both argument kinds are instantiated here. A
// third kind would need its own pair of lines to link.
template std::shared_ptr<SqlResultSet> SqlDatabase::runQuery(std::string_view, std::span<const core::Value>,
                                                             const core::Value*);
template std::shared_ptr<SqlResultSet> SqlDatabase::runQuery(std::string_view, std::span<const SqlArgument>,
                                                             const core::Value*);
template bool SqlDatabase::runUpdate(std::string_view, core::Error*, std::span<const core::Value>,
                                     const core::Value*);
template bool SqlDatabase::runUpdate(std::string_view, core::Error*, std::span<const SqlArgument>,
                                     const core::Value*);

bool SqlDatabase::beginTransaction() {
    // An exclusive transaction takes its lock at once, so a busy database shows here and not
    // halfway through the work.
    const bool ok = executeUpdate("begin exclusive transaction");
    if (ok)
        m_inTransaction = true;
    return ok;
}

bool SqlDatabase::beginDeferredTransaction() {
    // A deferred transaction takes no lock until its first read or write, so the busy answer can
    // come from a later statement.
    const bool ok = executeUpdate("begin deferred transaction");
    if (ok)
        m_inTransaction = true;
    return ok;
}

bool SqlDatabase::commit() {
    // The flag changes on success alone: after a commit refused as busy the transaction is still
    // open and can be committed again or rolled back. A commit sent as plain SQL does not touch
    // the flag.
    const bool ok = executeUpdate("commit transaction");
    if (ok)
        m_inTransaction = false;
    return ok;
}

bool SqlDatabase::rollback() {
    const bool ok = executeUpdate("rollback transaction");
    if (ok)
        m_inTransaction = false;
    return ok;
}

std::string SqlDatabase::quotedIdentifier(std::string_view name) {
    // Doubling inner quotes keeps the name a single identifier: a"b becomes "a""b".
    return "\"" + core::text::replaceAll(name, "\"", "\"\"") + "\"";
}

bool SqlDatabase::savePointStatement(const std::string& sql, core::Error* error) {
    const bool ok = executeUpdate(sql);
    // The error belongs to the connection's latest call, so it is fetched straight after the
    // failure.
    if (!ok && error)
        *error = lastError();
    return ok;
}

bool SqlDatabase::startSavePointWithName(std::string_view name, core::Error* error) {
    return savePointStatement("savepoint " + quotedIdentifier(name) + ";", error);
}

bool SqlDatabase::releaseSavePointWithName(std::string_view name, core::Error* error) {
    return savePointStatement("release savepoint " + quotedIdentifier(name) + ";", error);
}

bool SqlDatabase::rollbackToSavePointWithName(std::string_view name, core::Error* error) {
    return savePointStatement("rollback transaction to savepoint " + quotedIdentifier(name) + ";", error);
}

std::optional<core::Error> SqlDatabase::inSavePoint(const SavePointBlock& block) {
    // The counter yields dbSavePoint0, dbSavePoint1 and so on, which gives nested blocks distinct
    // names. SQLite resolves a repeated name to the most recent savepoint.
    return inSavePointNamed("dbSavePoint" + std::to_string(gSavePointCounter++), block);
}

std::optional<core::Error> SqlDatabase::inSavePointNamed(std::string_view name, const SavePointBlock& block) {
    core::Error error;
    if (!startSavePointWithName(name, &error))
        return error;
    bool shouldRollback = false;
    if (block)
        block(shouldRollback);
    // Rolling back to a savepoint keeps it (and the transaction it began)
    // open: every later statement would run inside that transaction and be
    // lost when the connection closes. So it is released afterwards as well.
    const bool ok = (!shouldRollback || rollbackToSavePointWithName(name, &error)) &&
                    releaseSavePointWithName(name, &error);
    // A failed rollback skips the release, so error still describes the first failure.
    if (!ok)
        return error;
    // No error means that the savepoint was ended properly, which is also the answer after a
    // rollback the block asked for.
    return std::nullopt;
}

namespace {

void callFunctionBlock(sqlite3_context* context, int argumentCount, sqlite3_value** arguments) {
    // SQLite calls a plain function pointer, so the callable travels as user data and is recovered
    // here.
    auto* block = static_cast<SqlDatabase::FunctionBlock*>(sqlite3_user_data(context));
    (*block)(context, argumentCount, arguments);
}

} // namespace

void SqlDatabase::makeFunctionNamed(const std::string& name, int maximumArguments, FunctionBlock block) {
    // SQLite keeps the block's address, so the block lives on the heap: when m_openFunctions
    // grows, the owning pointers move but the blocks do not.
    auto owned = std::make_unique<FunctionBlock>(std::move(block));
    if (m_db) {
        // SQLite takes maximumArguments as the exact number of arguments, with -1 for any number.
        sqlite3_create_function(m_db.get(), name.c_str(), maximumArguments, SQLITE_UTF8, owned.get(),
                                &callFunctionBlock, nullptr, nullptr);
    }
    m_openFunctions.push_back(std::move(owned));
}

bool SqlDatabase::tableExists(std::string_view tableName) {
    // Both sides are lower-cased for ASCII letters, as SQLite's built-in lower does, so Users
    // matches users. Views and temporary tables are not found. The temporary string lasts until
    // the call ends, which is enough because binding copies text.
    auto rs = executeQuery("select [sql] from sqlite_master where [type] = 'table' and lower(name) = ?",
                           core::text::toLowerAscii(tableName));
    if (!rs)
        return false;
    const bool found = rs->next();
    rs->close();
    return found;
}

std::shared_ptr<SqlResultSet> SqlDatabase::getSchema() {
    // Joins the main and temporary schema tables. Descending type puts a table before its indexes,
    // as "table" sorts after "index".
    return executeQuery(
        "SELECT type, name, tbl_name, rootpage, sql FROM (SELECT * FROM sqlite_master UNION ALL "
        "SELECT * FROM sqlite_temp_master) WHERE type != 'meta' AND name NOT LIKE 'sqlite_%' ORDER "
        "BY tbl_name, type DESC, name");
}

std::shared_ptr<SqlResultSet> SqlDatabase::getTableSchema(std::string_view tableName) {
    return executeQuery("PRAGMA table_info(" + quotedIdentifier(tableName) + ")");
}

bool SqlDatabase::columnExists(std::string_view columnName, std::string_view tableName) {
    const std::string column = core::text::toLowerAscii(columnName);
    auto rs = getTableSchema(core::text::toLowerAscii(tableName));
    if (!rs)
        return false;
    bool found = false;
    while (rs->next()) {
        // Both names are compared in ASCII lower case. For an unknown table the loop never gets
        // here, and the answer is false as for a missing column.
        if (core::text::toLowerAscii(rs->stringForColumn("name").value_or("")) == column) {
            found = true;
            break;
        }
    }
    rs->close();
    return found;
}

bool SqlDatabase::validateSQL(std::string_view sql, core::Error* error) {
    if (!m_db) {
        if (error)
            *error = core::Error{kValidationErrorDomain, lastErrorCode(), lastErrorMessage(), {}};
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    int result = SQLITE_OK;
    SqlBusyRetry retry(0); // until the file is free
    for (;;) {
        // Compiling is the whole check: the statement is finalized at once without being stepped,
        // and it stays out of the cache.
        result =
            sqlite3_prepare_v2(m_db.get(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        sqlite3_finalize(statement);
        statement = nullptr;
        if (!SqlBusyRetry::isBusy(result) || !retry.shouldRetry())
            break;
    }
    if (result == SQLITE_OK)
        return true;
    // After a failed prepare the loop finalized a null handle, which does nothing, so the
    // connection still holds the error being read here.
    if (error)
        *error = core::Error{kValidationErrorDomain, lastErrorCode(), lastErrorMessage(), {}};
    return false;
}

} // namespace lirvo
