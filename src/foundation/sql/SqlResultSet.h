#pragma once

#include "core/Date.h"
#include "core/Value.h"
#include "foundation/sql/SqlStatement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lirvo {

class SqlDatabase;

// The rows of one query, walked with next(). Keeps its statement alive; closes
// itself after the last row, when closed, when its database closes, or when it
// goes. Column names are matched without regard to case.
class SqlResultSet final {
public:
    // Looked up by std::string_view without building a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using ColumnNameMap =
        std::unordered_map<std::string, int, NameHash, std::equal_to<>>; // lower-cased name -> index

    // `parentDB` is not owned; it outlives the result set or closes it first.
    static std::shared_ptr<SqlResultSet> resultSetWithStatement(std::shared_ptr<SqlStatement> statement,
                                                                SqlDatabase* parentDB);
    SqlResultSet(std::shared_ptr<SqlStatement> statement, SqlDatabase* parentDB);
    ~SqlResultSet();
    SqlResultSet(const SqlResultSet&) = delete;
    SqlResultSet& operator=(const SqlResultSet&) = delete;

    // Steps to the next row: true on a row; false (and closed) after the last
    // one, on an error, or when the database stays busy past its retry limit.
    bool next();
    bool hasAnotherRow() const;
    // Harmless when already closed.
    void close();
    bool isClosed() const { return m_statement == nullptr; }
    int columnCount() const;

    // -1 when no column has the name.
    int columnIndexForName(std::string_view columnName) const;
    std::string columnNameForIndex(int columnIndex) const;

    int intForColumnIndex(int columnIndex) const;
    int intForColumn(std::string_view columnName) const {
        return intForColumnIndex(columnIndexForName(columnName));
    }
    // The column value cut to 32 bits, as the client's long has always been.
    std::int32_t longForColumnIndex(int columnIndex) const;
    std::int32_t longForColumn(std::string_view columnName) const {
        return longForColumnIndex(columnIndexForName(columnName));
    }
    std::int64_t longLongIntForColumnIndex(int columnIndex) const;
    std::int64_t longLongIntForColumn(std::string_view columnName) const {
        return longLongIntForColumnIndex(columnIndexForName(columnName));
    }
    std::uint64_t unsignedLongLongIntForColumnIndex(int columnIndex) const;
    std::uint64_t unsignedLongLongIntForColumn(std::string_view columnName) const {
        return unsignedLongLongIntForColumnIndex(columnIndexForName(columnName));
    }
    bool boolForColumnIndex(int columnIndex) const { return intForColumnIndex(columnIndex) != 0; }
    bool boolForColumn(std::string_view columnName) const {
        return boolForColumnIndex(columnIndexForName(columnName));
    }
    double doubleForColumnIndex(int columnIndex) const;
    double doubleForColumn(std::string_view columnName) const {
        return doubleForColumnIndex(columnIndexForName(columnName));
    }
    // Absent for NULL or an unknown column.
    std::optional<std::string> stringForColumnIndex(int columnIndex) const;
    std::optional<std::string> stringForColumn(std::string_view columnName) const {
        return stringForColumnIndex(columnIndexForName(columnName));
    }
    // The column's number as seconds since 1970; absent for NULL or an unknown column.
    std::optional<core::Date> dateForColumnIndex(int columnIndex) const;
    std::optional<core::Date> dateForColumn(std::string_view columnName) const {
        return dateForColumnIndex(columnIndexForName(columnName));
    }
    // A copy of the blob; absent for NULL or an unknown column.
    std::optional<core::Bytes> dataForColumnIndex(int columnIndex) const;
    std::optional<core::Bytes> dataForColumn(std::string_view columnName) const {
        return dataForColumnIndex(columnIndexForName(columnName));
    }
    // SQLite's own buffer: valid only until the next step, reset or close.
    std::optional<std::span<const std::uint8_t>> dataNoCopyForColumnIndex(int columnIndex) const;
    std::optional<std::span<const std::uint8_t>> dataNoCopyForColumn(std::string_view columnName) const {
        return dataNoCopyForColumnIndex(columnIndexForName(columnName));
    }
    bool columnIndexIsNull(int columnIndex) const;
    bool columnIsNull(std::string_view columnName) const {
        return columnIndexIsNull(columnIndexForName(columnName));
    }
    // SQLite's text pointer (valid until the next step); nullptr for NULL or an unknown column.
    const char* UTF8StringForColumnIndex(int columnIndex) const;
    const char* UTF8StringForColumnName(std::string_view columnName) const {
        return UTF8StringForColumnIndex(columnIndexForName(columnName));
    }
    // By the column's type: integer, double, data or string; null for NULL.
    core::Value objectForColumnIndex(int columnIndex) const;
    core::Value objectForColumnName(std::string_view columnName) const {
        return objectForColumnIndex(columnIndexForName(columnName));
    }
    core::Value operator[](int columnIndex) const { return objectForColumnIndex(columnIndex); }
    core::Value operator[](std::string_view columnName) const { return objectForColumnName(columnName); }

    // The row as a dictionary keyed by the column names as SQLite reports them;
    // null when the row has no data.
    core::Value resultDictionary() const;
    // The row keyed by lower-cased column names; null when the row has no data.
    core::Value resultDict() const;
    // Sets, in the dictionary `object`, each column's name to its text, for
    // every column that is not NULL.
    void kvcMagic(core::Value& object) const;

    void setupColumnNames() const;
    const ColumnNameMap& columnNameToIndexMap() const;

    const std::string& query() const { return m_query; }
    void setQuery(std::string query) { m_query = std::move(query); }
    const std::shared_ptr<SqlStatement>& statement() const { return m_statement; }
    SqlDatabase* parentDB() const { return m_parentDB; }
    void setParentDB(SqlDatabase* parentDB) { m_parentDB = parentDB; }

private:
    sqlite3_stmt* handle() const { return m_statement ? m_statement->statement() : nullptr; }
    // The handle when the index names a column of it, else nullptr; asking
    // SQLite about a column out of range would leave an error on the connection.
    sqlite3_stmt* handleForColumn(int columnIndex) const;

    SqlDatabase* m_parentDB{nullptr};          // not owned; cleared when either side closes
    std::shared_ptr<SqlStatement> m_statement; // owned with the cache, if cached; null once closed
    std::string m_query;
    mutable ColumnNameMap m_columnNameToIndexMap;        // built on the first access by name
    mutable std::vector<std::string> m_lowerColumnNames; // the same names by index, for lookups
    mutable bool m_columnNamesSetup{false};
};

} // namespace lirvo
