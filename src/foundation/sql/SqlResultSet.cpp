/*
 * Steps a prepared statement row by row and converts the current row's columns to C++ types. The
 * statement is marked in use from construction until close(), which runs when next() finds no
 * further row, on an explicit call or in the destructor. Most column readers get the statement
 * through handleForColumn(), so a bad index or the lack of a current row gives a zero, null or
 * empty result instead of reaching SQLite. Column names are collected once, on first use, and
 * serve every later lookup by name.
 */
#include "foundation/sql/SqlResultSet.h"

#include "core/Text.h"
#include "foundation/sql/SqlBusyRetry.h"
#include "foundation/sql/SqlDatabase.h"

namespace lirvo {

namespace {

// ASCII case-insensitive equality against a name already in lower case, as
// SQLite itself compares column names.
bool matchesLowerCaseName(std::string_view name, std::string_view lowerName) {
    if (name.size() != lowerName.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // Only A to Z are folded; other bytes, including those of UTF-8 letters, must match
        // exactly.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerName[i])
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<SqlResultSet> SqlResultSet::resultSetWithStatement(std::shared_ptr<SqlStatement> statement,
                                                                   SqlDatabase* parentDB) {
    return std::make_shared<SqlResultSet>(std::move(statement), parentDB);
}

// The parent is a plain pointer and is not kept alive by the result set. Marking the statement in
// use here pairs with the setInUse(false) in close().
SqlResultSet::SqlResultSet(std::shared_ptr<SqlStatement> statement, SqlDatabase* parentDB)
    : m_parentDB(parentDB)
    , m_statement(std::move(statement)) {
    if (m_statement)
        m_statement->setInUse(true);
}

SqlResultSet::~SqlResultSet() {
    close();
}

// Advances to the next row, and has to be called before the first row can be read. The end of the
// rows and a failed step both answer false and close the set, so read the columns before making
// the call that ends it.
bool SqlResultSet::next() {
    sqlite3_stmt* statement = handle();
    if (!statement)
        return false;
    // One retry object serves the whole call, so all attempts at this step share it. Without a
    // parent the timeout is 0.
    SqlBusyRetry retry(m_parentDB ? m_parentDB->busyRetryTimeout() : 0);
    int result = SQLITE_OK;
    for (;;) {
        result = sqlite3_step(statement);
        if (!SqlBusyRetry::isBusy(result))
            break;
        // A statement stopped by SQLITE_LOCKED is reset before it is stepped again. The reset also
        // happens when no retry follows.
        if (result == SQLITE_LOCKED)
            sqlite3_reset(statement);
        if (!retry.shouldRetry())
            break;
    }
    if (result == SQLITE_ROW)
        return true;
    close();
    return false;
}

// Makes no step of its own: it tests whether the parent's last code is SQLITE_ROW. After close()
// there is no parent and the answer is false.
bool SqlResultSet::hasAnotherRow() const {
    return m_parentDB && m_parentDB->lastErrorCode() == SQLITE_ROW;
}

void SqlResultSet::close() {
    if (m_statement) {
        // The reset comes before the statement is marked free, so whoever reuses it does not find
        // it halfway through its rows.
        m_statement->reset();
        m_statement->setInUse(false);
        m_statement.reset();
    }
    if (SqlDatabase* parent = m_parentDB) {
        // Cleared before the call, so a close() made again from within the parent finds nothing
        // left to do. As the destructor also comes through here, the parent may be given the
        // address of an object that is being destroyed.
        m_parentDB = nullptr;
        parent->resultSetDidClose(this);
    }
}

int SqlResultSet::columnCount() const {
    sqlite3_stmt* statement = handle();
    return statement ? sqlite3_column_count(statement) : 0;
}

// sqlite3_data_count() is 0 while no row is current, so every index is refused before the first
// next(). The -1 that columnIndexForName() gives for an unknown name is refused as well.
sqlite3_stmt* SqlResultSet::handleForColumn(int columnIndex) const {
    sqlite3_stmt* statement = handle();
    if (!statement || columnIndex < 0 || columnIndex >= sqlite3_data_count(statement))
        return nullptr;
    return statement;
}

void SqlResultSet::setupColumnNames() const {
    if (m_columnNamesSetup)
        return;
    m_columnNamesSetup = true;
    const int count = columnCount();
    m_lowerColumnNames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Names are added in column order, so a position in this list is the column index;
        // columnIndexForName() relies on that.
        m_lowerColumnNames.push_back(core::text::toLowerAscii(columnNameForIndex(i)));
        // A later column of the same name wins, as it always has.
        m_columnNameToIndexMap[m_lowerColumnNames.back()] = i;
    }
}

// The keys are in lower case, so a caller searching the map must lower-case the name first.
const SqlResultSet::ColumnNameMap& SqlResultSet::columnNameToIndexMap() const {
    setupColumnNames();
    return m_columnNameToIndexMap;
}

// Ignores ASCII case and answers -1 for an unknown name. With columns "ID", "name" and "id",
// looking up "Id" gives 2, the same index the map holds.
int SqlResultSet::columnIndexForName(std::string_view columnName) const {
    setupColumnNames();
    // Rows are read column by column by name, so this is on the hot path: a
    // scan of the few names, from the last so that a later duplicate wins,
    // costs less than lower-casing the name and hashing it.
    for (std::size_t i = m_lowerColumnNames.size(); i-- > 0;) {
        const std::string& candidate = m_lowerColumnNames[i];
        if (matchesLowerCaseName(columnName, candidate))
            return static_cast<int>(i);
    }
    return -1;
}

// Needs a statement but no current row, unlike the value readers. An index without a name gives an
// empty string.
std::string SqlResultSet::columnNameForIndex(int columnIndex) const {
    sqlite3_stmt* statement = handle();
    const char* name = statement && columnIndex >= 0 ? sqlite3_column_name(statement, columnIndex) : nullptr;
    return name ? name : "";
}

// A NULL column, a bad index and a stored 0 all give 0; columnIndexIsNull() separates the stored 0
// from the others. Larger integers are cut to their low 32 bits.
int SqlResultSet::intForColumnIndex(int columnIndex) const {
    sqlite3_stmt* statement = handleForColumn(columnIndex);
    return statement ? sqlite3_column_int(statement, columnIndex) : 0;
}

std::int32_t SqlResultSet::longForColumnIndex(int columnIndex) const {
    // Cuts to 32 bits whatever the platform's long is: 4294967301 (2^32 + 5) gives 5.
    return static_cast<std::int32_t>(longLongIntForColumnIndex(columnIndex));
}

std::int64_t SqlResultSet::longLongIntForColumnIndex(int columnIndex) const {
    sqlite3_stmt* statement = handleForColumn(columnIndex);
    return statement ? sqlite3_column_int64(statement, columnIndex) : 0;
}

std::uint64_t SqlResultSet::unsignedLongLongIntForColumnIndex(int columnIndex) const {
    // Reads the bits back as unsigned, the reverse of how extractSqlFormat() binds "%llu": a
    // stored -1 gives 18446744073709551615.
    return static_cast<std::uint64_t>(longLongIntForColumnIndex(columnIndex));
}

double SqlResultSet::doubleForColumnIndex(int columnIndex) const {
    sqlite3_stmt* statement = handleForColumn(columnIndex);
    return statement ? sqlite3_column_double(statement, columnIndex) : 0.0;
}

// Also true when the index is out of range or no row is current, so a false answer means the
// column can be read.
bool SqlResultSet::columnIndexIsNull(int columnIndex) const {
    sqlite3_stmt* statement = handleForColumn(columnIndex);
    return !statement || sqlite3_column_type(statement, columnIndex) == SQLITE_NULL;
}

std::optional<std::string> SqlResultSet::stringForColumnIndex(int columnIndex) const {
    sqlite3_stmt* statement = handleForColumn(columnIndex);
    if (!statement)
        return std::nullopt;
    // SQLite answers no text for NULL, so the type need not be asked first.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, columnIndex));
    if (!text)
        return std::nullopt;
    // The length is asked after the text, when it counts the bytes of the UTF-8 form. Using it,
    // rather than stopping at the first zero byte, keeps text with embedded zeros whole.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, columnIndex)));
}

std::optional<core::Date> SqlResultSet::dateForColumnIndex(int columnIndex) const {
    if (columnIndexIsNull(columnIndex))
        return std::nullopt;
    // The null test above has already refused a bad index or a missing row, so the handle can be
    // used directly.
    return core::Date(sqlite3_column_double(handle(), columnIndex));
}

// The span points into memory owned by SQLite. It ends with the next step or close(), and reading
// the same column as another type may also end it; use dataForColumnIndex() to keep the bytes.
std::optional<std::span<const std::uint8_t>> SqlResultSet::dataNoCopyForColumnIndex(int columnIndex) const {
    if (columnIndexIsNull(columnIndex))
        return std::nullopt;
    sqlite3_stmt* statement = handle();
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, columnIndex));
    const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, columnIndex));
    // SQLite gives a null pointer for a blob of length zero. It is answered as an empty span,
    // which keeps it distinct from NULL.
    if (!bytes)
        return std::span<const std::uint8_t>();
    return std::span<const std::uint8_t>(bytes, length);
}

std::optional<core::Bytes> SqlResultSet::dataForColumnIndex(int columnIndex) const {
    auto bytes = dataNoCopyForColumnIndex(columnIndex);
    if (!bytes)
        return std::nullopt;
    return core::Bytes(bytes->begin(), bytes->end());
}

// The pointer belongs to SQLite and has the same short life as the span of
// dataNoCopyForColumnIndex(); do not free it.
const char* SqlResultSet::UTF8StringForColumnIndex(int columnIndex) const {
    if (columnIndexIsNull(columnIndex))
        return nullptr;
    return reinterpret_cast<const char*>(sqlite3_column_text(handle(), columnIndex));
}

core::Value SqlResultSet::objectForColumnIndex(int columnIndex) const {
    sqlite3_stmt* statement = handleForColumn(columnIndex);
    if (!statement)
        return {};
    // The type is asked before any value is read, because SQLite leaves it undefined once a read
    // has converted the column.
    switch (sqlite3_column_type(statement, columnIndex)) {
    case SQLITE_INTEGER:
        return core::Value(static_cast<long long>(sqlite3_column_int64(statement, columnIndex)));
    case SQLITE_FLOAT:
        return core::Value(sqlite3_column_double(statement, columnIndex));
    case SQLITE_BLOB: {
        auto data = dataForColumnIndex(columnIndex);
        return data ? core::Value(std::move(*data)) : core::Value();
    }
    // Takes text and NULL together: for NULL there is no text, and the result is an empty value.
    default: {
        auto text = stringForColumnIndex(columnIndex);
        return text ? core::Value(std::move(*text)) : core::Value();
    }
    }
}

// Builds a dictionary of the current row, keyed by the column names in their own case; an empty
// value, not an empty dictionary, when no row is current.
core::Value SqlResultSet::resultDictionary() const {
    sqlite3_stmt* statement = handle();
    if (!statement || sqlite3_data_count(statement) == 0)
        return {};
    core::Value row = core::Value::dictionary();
    const int count = columnCount();
    for (int i = 0; i < count; ++i)
        row.set(columnNameForIndex(i), objectForColumnIndex(i));
    return row;
}

// Like resultDictionary(), but the keys are lower-cased and each value is looked up by that name
// instead of by its index.
core::Value SqlResultSet::resultDict() const {
    sqlite3_stmt* statement = handle();
    if (!statement || sqlite3_data_count(statement) == 0)
        return {};
    setupColumnNames();
    core::Value row = core::Value::dictionary();
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        std::string name = core::text::toLowerAscii(columnNameForIndex(i));
        core::Value value = objectForColumnName(name);
        row.set(std::move(name), std::move(value));
    }
    return row;
}

// Copies the current row into an existing object as text, so an integer 5 arrives as "5". NULL
// columns are skipped, which leaves whatever the object already held under that name.
void SqlResultSet::kvcMagic(core::Value& object) const {
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        if (auto text = stringForColumnIndex(i))
            object.set(columnNameForIndex(i), std::move(*text));
    }
}

} // namespace lirvo
