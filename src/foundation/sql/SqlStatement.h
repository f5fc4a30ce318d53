#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace lirvo {

// One prepared statement and the SQL it was made from. The handle is owned:
// it is finalized by close() or when the object goes.
class SqlStatement final {
public:
    SqlStatement() = default;
    // Takes ownership of `statement`.
    SqlStatement(sqlite3_stmt* statement, std::string query);
    ~SqlStatement() = default;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Finalizes the handle (if any) and forgets it.
    void close();
    // Rewinds the handle so it can be stepped again; bindings stay.
    void reset();
    // "<SqlStatement: 0x...> N hit(s) for query ..."
    std::string description() const;

    sqlite3_stmt* statement() const { return m_statement.get(); }
    // Takes ownership of `statement`, finalizing the one held before.
    void setStatement(sqlite3_stmt* statement) { m_statement.reset(statement); }
    const std::string& query() const { return m_query; }
    void setQuery(std::string query) { m_query = std::move(query); }
    long useCount() const { return m_useCount; }
    void setUseCount(long count) { m_useCount = count; }

    // Set while a result set is walking the statement. A cached statement in
    // use is never handed to a second caller: resetting it would pull the rows
    // out from under the first result set.
    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };

    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement; // owned
    std::string m_query;
    long m_useCount{0}; // result sets made over the statement plus updates run with it
    bool m_inUse{false};
};

} // namespace lirvo
