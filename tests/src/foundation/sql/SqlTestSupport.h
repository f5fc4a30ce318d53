#pragma once

#include "foundation/sql/SqlDatabase.h"
#include "support/TempDir.h"

#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sqltest {

// Records every statement text a connection runs (savepoint names, quoting).
class StatementTrace {
public:
    explicit StatementTrace(sqlite3* db)
        : m_db(db) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementTrace::record, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    const std::vector<std::string>& statements() const { return m_statements; }

private:
    static int record(unsigned, void* self, void* statement, void*) {
        char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<StatementTrace*>(self)->m_statements.emplace_back(text ? text : "");
        sqlite3_free(text);
        return 0;
    }

    sqlite3* m_db; // not owned; outlives the trace
    std::vector<std::string> m_statements;
};

// A second, plain connection to a file, as another program would hold it.
class RawConnection {
public:
    explicit RawConnection(const std::string& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        m_db.reset(db);
    }

    bool exec(const std::string& sql) {
        return sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3* handle() const { return m_db.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db; // owned
};

// The text form of the first column of the first row ("" when none).
inline std::string scalar(lirvo::SqlDatabase& db, const std::string& sql) {
    return db.stringForQuery(sql).value_or("");
}

// Savepoint names count up for the whole process, so what earlier tests used
// shifts them: the statements with every "<prefix>N" renumbered from the first
// one seen, which becomes "<prefix>0".
inline std::vector<std::string> savePointsFromZero(const std::vector<std::string>& statements,
                                                   const std::string& prefix) {
    std::optional<long> base;
    std::vector<std::string> out;
    for (std::string sql : statements) {
        for (std::size_t at = sql.find(prefix); at != std::string::npos; at = sql.find(prefix, at + 1)) {
            const std::size_t digits = at + prefix.size();
            std::size_t end = digits;
            while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end])))
                ++end;
            if (end == digits)
                continue;
            const long number = std::stol(sql.substr(digits, end - digits));
            if (!base)
                base = number;
            sql.replace(digits, end - digits, std::to_string(number - *base));
        }
        out.push_back(std::move(sql));
    }
    return out;
}

} // namespace sqltest
