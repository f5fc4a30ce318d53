#pragma once

#include "core/Error.h"
#include "core/Value.h"
#include "foundation/sql/SqlArgument.h"
#include "foundation/sql/SqlFormatArgument.h"
#include "foundation/sql/SqlResultSet.h"
#include "foundation/sql/SqlStatement.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lirvo {

// One SQLite connection: statements with bound values, a retry while the file
// is busy, an optional cache of prepared statements, transactions and
// savepoints. Every failure is an answer (null, false, 0 or an error), never an
// exception or a log line. Values are always bound parameters, copied by
// SQLite, so a caller's values may go before the rows are read; identifiers put
// into SQL text are quoted. An object belongs to one thread at a time; share it
// between threads through SqlDatabaseQueue or SqlDatabasePool.
class SqlDatabase final {
public:
    // The error domain of statement failures.
    static constexpr const char* kErrorDomain = "SqlDatabase";
    // The domain of validateSQL's errors.
    static constexpr const char* kValidationErrorDomain = "NSCocoaErrorDomain";
    // The error message of a database that is not open.
    static constexpr const char* kNotOpenMessage = "database is not open";

    using FunctionBlock =
        std::function<void(sqlite3_context* context, int argumentCount, sqlite3_value** arguments)>;
    // The block of a savepoint: sets the flag to roll the work back.
    using SavePointBlock = std::function<void(bool& rollback)>;

    struct SqlTextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using StatementCache =
        std::unordered_map<std::string, std::shared_ptr<SqlStatement>, SqlTextHash, std::equal_to<>>;

    // An absent path means an in-memory database. The connection stays closed
    // until open().
    static std::shared_ptr<SqlDatabase> databaseWithPath(std::optional<std::string> path);
    explicit SqlDatabase(std::optional<std::string> path);
    // Closes the connection.
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    static std::string sqliteLibVersion();
    static bool isSQLiteThreadSafe();

    // ---- connection ----
    // True at once when already open.
    bool open();
    // Opens with SQLite's open flags. An open connection is kept as it is (and
    // answers true), so a second open never leaks the first.
    bool openWithFlags(int flags);
    // Finalizes cached statements, closes open result sets and the connection.
    // True when closed; false only when SQLite stays busy past the retry limit.
    bool close();
    bool databaseExists() const { return m_db != nullptr; }
    bool goodConnection();
    // Encryption is not available: both answer false.
    bool setKey(std::string_view key);
    bool rekey(std::string_view key);
    // Called when an operation is refused because another is still running on
    // this connection (for example from inside an SQL function). Does nothing.
    void warnInUse() const {}

    // ---- flags that are kept but change nothing: the wrapper never logs or aborts ----
    bool logsErrors() const { return m_logsErrors; }
    void setLogsErrors(bool value) { m_logsErrors = value; }
    bool crashOnErrors() const { return m_crashOnErrors; }
    void setCrashOnErrors(bool value) { m_crashOnErrors = value; }
    bool traceExecution() const { return m_traceExecution; }
    void setTraceExecution(bool value) { m_traceExecution = value; }
    bool checkedOut() const { return m_checkedOut; }
    void setCheckedOut(bool value) { m_checkedOut = value; }

    // Retries allowed while SQLite answers busy or locked; 0 retries without limit.
    int busyRetryTimeout() const { return m_busyRetryTimeout; }
    void setBusyRetryTimeout(int retries) { m_busyRetryTimeout = retries; }

    const std::optional<std::string>& databasePath() const { return m_databasePath; }
    sqlite3* sqliteHandle() const { return m_db.get(); }
    bool inTransaction() const { return m_inTransaction; }

    // ---- statement cache ----
    bool shouldCacheStatements() const { return m_shouldCacheStatements; }
    void setShouldCacheStatements(bool value);
    std::shared_ptr<SqlStatement> cachedStatementForQuery(std::string_view query) const;
    void setCachedStatement(std::shared_ptr<SqlStatement> statement, std::string_view query);
    void clearCachedStatements();
    const StatementCache& cachedStatements() const { return m_cachedStatements; }
    void setCachedStatements(StatementCache statements) {
        m_lastCacheEntry = nullptr;
        m_cachedStatements = std::move(statements);
    }

    // ---- result sets handed out and not yet closed ----
    bool hasOpenResultSets() const { return !m_openResultSets.empty(); }
    void closeOpenResultSets();
    void resultSetDidClose(SqlResultSet* resultSet);

    // ---- errors and counters ----
    int lastErrorCode() const;
    std::string lastErrorMessage() const;
    // The last code is an error (1 to 99); a row or the end of the rows is none.
    bool hadError() const;
    core::Error errorWithMessage(std::string message) const;
    core::Error lastError() const { return errorWithMessage(lastErrorMessage()); }
    std::int64_t lastInsertRowId();
    int changes();

    // ---- queries: a result set, or null on failure ----
    // One value per parameter; fewer values than the statement has parameters
    // is refused before anything is bound.
    template <typename... Arguments>
    std::shared_ptr<SqlResultSet> executeQuery(std::string_view sql, Arguments&&... arguments) {
        const std::array<SqlArgument, sizeof...(Arguments)> values{SqlArgument(arguments)...};
        return queryCore(sql, std::span<const SqlArgument>(values), nullptr);
    }
    // Values beyond the statement's parameters are ignored.
    std::shared_ptr<SqlResultSet>
    executeQueryWithArgumentsInArray(std::string_view sql, const std::vector<core::Value>& arguments) {
        return queryCore(sql, std::span<const core::Value>(arguments), nullptr);
    }
    // Keys name ":key" parameters; refused unless every parameter gets exactly one value.
    std::shared_ptr<SqlResultSet> executeQueryWithParameterDictionary(std::string_view sql,
                                                                      const core::Value& arguments) {
        return queryCore(sql, std::span<const core::Value>(), &arguments);
    }
    template <typename... Arguments>
    std::shared_ptr<SqlResultSet> executeQueryWithFormat(std::string_view format, Arguments&&... arguments) {
        const std::array<SqlFormatArgument, sizeof...(Arguments)> list{SqlFormatArgument(arguments)...};
        std::string sql;
        std::vector<core::Value> values;
        if (!extractSqlFormat(format, list, sql, values))
            return nullptr;
        return executeQueryWithArgumentsInArray(sql, values);
    }
    // The core of every query: bound from the array, or from the dictionary when one is given.
    std::shared_ptr<SqlResultSet> executeQueryWithArgumentsInArray(std::string_view sql,
                                                                   const std::vector<core::Value>* array,
                                                                   const core::Value* dictionary) {
        return queryCore(sql, array ? std::span<const core::Value>(*array) : std::span<const core::Value>(),
                         dictionary);
    }

    // ---- updates: true when the statement ran to its end ----
    // A statement that returns rows counts as failed.
    template <typename... Arguments> bool executeUpdate(std::string_view sql, Arguments&&... arguments) {
        const std::array<SqlArgument, sizeof...(Arguments)> values{SqlArgument(arguments)...};
        return updateCore(sql, nullptr, std::span<const SqlArgument>(values), nullptr);
    }
    bool executeUpdateWithArgumentsInArray(std::string_view sql, const std::vector<core::Value>& arguments) {
        return updateCore(sql, nullptr, std::span<const core::Value>(arguments), nullptr);
    }
    bool executeUpdateWithParameterDictionary(std::string_view sql, const core::Value& arguments) {
        return updateCore(sql, nullptr, std::span<const core::Value>(), &arguments);
    }
    template <typename... Arguments>
    bool executeUpdateWithFormat(std::string_view format, Arguments&&... arguments) {
        const std::array<SqlFormatArgument, sizeof...(Arguments)> list{SqlFormatArgument(arguments)...};
        std::string sql;
        std::vector<core::Value> values;
        if (!extractSqlFormat(format, list, sql, values))
            return false;
        return executeUpdateWithArgumentsInArray(sql, values);
    }
    // As executeUpdate; a statement that cannot be prepared also fills `error`.
    template <typename... Arguments>
    bool update(std::string_view sql, core::Error* error, Arguments&&... arguments) {
        const std::array<SqlArgument, sizeof...(Arguments)> values{SqlArgument(arguments)...};
        return updateCore(sql, error, std::span<const SqlArgument>(values), nullptr);
    }
    // The core of every update.
    bool executeUpdateError(std::string_view sql, core::Error* error, const std::vector<core::Value>* array,
                            const core::Value* dictionary) {
        return updateCore(sql, error,
                          array ? std::span<const core::Value>(*array) : std::span<const core::Value>(),
                          dictionary);
    }

    // ---- transactions and savepoints ----
    bool beginTransaction();
    bool beginDeferredTransaction();
    bool commit();
    bool rollback();
    // The name is quoted as an SQL identifier, so any text is a valid name.
    bool startSavePointWithName(std::string_view name, core::Error* error = nullptr);
    bool releaseSavePointWithName(std::string_view name, core::Error* error = nullptr);
    bool rollbackToSavePointWithName(std::string_view name, core::Error* error = nullptr);
    // Runs the block inside a savepoint "dbSavePointN" (N counts up per process)
    // and rolls back to it when the block sets the flag; either way the
    // savepoint is then released. The block runs only when the savepoint could
    // be started. Answers the error of a failing savepoint step.
    std::optional<core::Error> inSavePoint(const SavePointBlock& block);
    // The same under a name the caller chose: the one savepoint operation,
    // which the queue and the pool run with their own names ("savePointN").
    std::optional<core::Error> inSavePointNamed(std::string_view name, const SavePointBlock& block);

    // Registers a scalar SQL function for the life of the connection.
    void makeFunctionNamed(const std::string& name, int maximumArguments, FunctionBlock block);

    // ---- one-value queries: column 0 of the first row ----
    template <typename... Arguments>
    std::optional<std::string> stringForQuery(std::string_view sql, Arguments&&... arguments) {
        return valueForQuery(
            sql, [](SqlResultSet& rs) { return rs.stringForColumnIndex(0); },
            std::forward<Arguments>(arguments)...);
    }
    template <typename... Arguments> int intForQuery(std::string_view sql, Arguments&&... arguments) {
        return valueForQuery(
            sql, [](SqlResultSet& rs) { return rs.intForColumnIndex(0); },
            std::forward<Arguments>(arguments)...);
    }
    template <typename... Arguments>
    std::int32_t longForQuery(std::string_view sql, Arguments&&... arguments) {
        return valueForQuery(
            sql, [](SqlResultSet& rs) { return rs.longForColumnIndex(0); },
            std::forward<Arguments>(arguments)...);
    }
    template <typename... Arguments> bool boolForQuery(std::string_view sql, Arguments&&... arguments) {
        return valueForQuery(
            sql, [](SqlResultSet& rs) { return rs.boolForColumnIndex(0); },
            std::forward<Arguments>(arguments)...);
    }
    template <typename... Arguments> double doubleForQuery(std::string_view sql, Arguments&&... arguments) {
        return valueForQuery(
            sql, [](SqlResultSet& rs) { return rs.doubleForColumnIndex(0); },
            std::forward<Arguments>(arguments)...);
    }
    template <typename... Arguments>
    std::optional<core::Bytes> dataForQuery(std::string_view sql, Arguments&&... arguments) {
        return valueForQuery(
            sql, [](SqlResultSet& rs) { return rs.dataForColumnIndex(0); },
            std::forward<Arguments>(arguments)...);
    }
    template <typename... Arguments>
    std::optional<core::Date> dateForQuery(std::string_view sql, Arguments&&... arguments) {
        return valueForQuery(
            sql, [](SqlResultSet& rs) { return rs.dateForColumnIndex(0); },
            std::forward<Arguments>(arguments)...);
    }

    // ---- schema ----
    bool tableExists(std::string_view tableName);
    std::shared_ptr<SqlResultSet> getSchema();
    std::shared_ptr<SqlResultSet> getTableSchema(std::string_view tableName);
    bool columnExists(std::string_view columnName, std::string_view tableName);
    // The same question with the table named first.
    bool columnExistsColumnName(std::string_view tableName, std::string_view columnName) {
        return columnExists(columnName, tableName);
    }
    // Prepares the SQL without running it; on failure fills `error` (validation domain).
    bool validateSQL(std::string_view sql, core::Error* error = nullptr);

    // The text as a quoted SQL identifier: in double quotes, each quote doubled.
    static std::string quotedIdentifier(std::string_view name);

private:
    struct ConnectionCloser {
        // Only reached when close() gave up on a busy connection: the
        // connection then goes once its last statement is finalized.
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };

    template <typename Read, typename... Arguments>
    auto valueForQuery(std::string_view sql, Read read, Arguments&&... arguments) {
        const std::array<SqlArgument, sizeof...(Arguments)> values{SqlArgument(arguments)...};
        std::shared_ptr<SqlResultSet> rs = queryCore(sql, std::span<const SqlArgument>(values), nullptr);
        using Result = decltype(read(*rs));
        if (!rs || !rs->next())
            return Result{};
        Result result = read(*rs);
        rs->close();
        return result;
    }

    // Values come as core::Value (arrays) or SqlArgument (argument lists).
    std::shared_ptr<SqlResultSet> queryCore(std::string_view sql, std::span<const core::Value> arguments,
                                            const core::Value* dictionary) {
        return runQuery(sql, arguments, dictionary);
    }
    std::shared_ptr<SqlResultSet> queryCore(std::string_view sql, std::span<const SqlArgument> arguments,
                                            const core::Value* dictionary) {
        return runQuery(sql, arguments, dictionary);
    }
    bool updateCore(std::string_view sql, core::Error* error, std::span<const core::Value> arguments,
                    const core::Value* dictionary) {
        return runUpdate(sql, error, arguments, dictionary);
    }
    bool updateCore(std::string_view sql, core::Error* error, std::span<const SqlArgument> arguments,
                    const core::Value* dictionary) {
        return runUpdate(sql, error, arguments, dictionary);
    }
    // Defined for both kinds of value in the source file.
    template <typename Argument>
    std::shared_ptr<SqlResultSet> runQuery(std::string_view sql, std::span<const Argument> arguments,
                                           const core::Value* dictionary);
    template <typename Argument>
    bool runUpdate(std::string_view sql, core::Error* error, std::span<const Argument> arguments,
                   const core::Value* dictionary);

    // The prepared statement for the SQL: a cached one that is free, or a new handle.
    struct Prepared {
        std::shared_ptr<SqlStatement> cached; // set when a cached statement is reused
        sqlite3_stmt* handle{nullptr};        // owned by `cached` when set, else by the caller
        int result{SQLITE_OK};
    };
    Prepared prepare(std::string_view sql);
    // The cached statement for the SQL, if any.
    std::shared_ptr<SqlStatement>* findCached(std::string_view sql);
    // True unless a live cached statement for the SQL is in use elsewhere.
    bool mayCache(std::string_view sql);
    std::shared_ptr<SqlStatement> adopt(sqlite3_stmt* handle, std::string_view sql);
    bool savePointStatement(const std::string& sql, core::Error* error);
    void finalizeAllStatements();

    std::unique_ptr<sqlite3, ConnectionCloser> m_db; // owned; null while closed
    std::optional<std::string> m_databasePath;
    bool m_logsErrors{false};
    bool m_crashOnErrors{false};
    bool m_traceExecution{false};
    bool m_checkedOut{false};
    bool m_shouldCacheStatements{false};
    bool m_isExecutingStatement{false}; // the in-use guard against re-entry
    bool m_inTransaction{false};
    int m_busyRetryTimeout{0};
    StatementCache m_cachedStatements;
    StatementCache::value_type* m_lastCacheEntry{nullptr}; // in m_cachedStatements; reset when it is emptied
    std::unordered_set<SqlResultSet*> m_openResultSets;    // not owned: each removes itself when it closes
    // Every statement wrapper made on this connection, so close() can finalize
    // handles that a caller still holds instead of leaving them dangling.
    std::vector<std::weak_ptr<SqlStatement>> m_statements;
    std::size_t m_statementsPruneSize{16};
    std::vector<std::unique_ptr<FunctionBlock>> m_openFunctions; // owned for the life of the connection
};

} // namespace lirvo
