#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A connection to an SQLite file through the plain SQLite calls, opened and
// closed by each operation of a subclass. The subclass names the file.
class ConnectionDatabase {
public:
    ConnectionDatabase() = default;
    virtual ~ConnectionDatabase() = default;
    ConnectionDatabase(const ConnectionDatabase&) = delete;
    ConnectionDatabase& operator=(const ConnectionDatabase&) = delete;

    // The file; none in the base.
    virtual std::optional<std::string> databataPath() const { return std::nullopt; }

    // Opens the file for reading and writing, creating it when missing; false
    // (and nothing open) when there is no path or it cannot be opened.
    bool connDatabase() { return connDatabase(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); }
    // The same with SQLite's open flags (SQLITE_OPEN_READONLY to leave the file untouched).
    bool connDatabase(int flags);
    void closeDatabase() { m_smsDatabase.reset(); }
    // The open connection, or null.
    sqlite3* smsDatabase() const { return m_smsDatabase.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };

    std::unique_ptr<sqlite3, Closer> m_smsDatabase; // owned while an operation runs
};

} // namespace lirvo
