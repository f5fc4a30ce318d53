#include "storage/DAOBase.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/Text.h"
#include "foundation/sql/SqlDatabase.h"
#include "foundation/sql/SqlResultSet.h"
#include "storage/SandboxFile.h"
#include "storage/TextTrim.h"

#include <sqlite3.h>

#include <mutex>
#include <set>
#include <typeinfo>
#include <unordered_set>

namespace lirvo {

namespace {

// Declared types read back as numbers, and those kept in files beside the database.
constexpr std::string_view kNumberTypes = "intfloatdoublelongcharshort";
constexpr const char* kStringType = "NSString";
constexpr const char* kDateType = "NSDate";
constexpr const char* kDataType = "NSData";
constexpr const char* kImageType = "UIImage";

// Value files named after the same instant are told apart by this step.
constexpr double kValueFileNameStep = 0.000001; // seconds
constexpr int kMaxValueFileNameTries = 1000;

// The data-access classes whose table was created in this run.
struct CreatedTables {
    std::mutex lock;
    std::unordered_set<std::string> classes;
};

CreatedTables& createdTables() {
    static CreatedTables tables;
    return tables;
}

// Every statement of the layer runs on a connection set up here.
//
// SQLite reads a double-quoted name that is no column as a text literal, so a
// misspelt key would compare a column against its own name instead of failing
// (a delete by {"nosuch": "nosuch"} would match every row): that fallback is off.
//
// The layer's statements are the same few texts over and over (an insert per
// row, a select per search, with values always bound), so the connection
// keeps them prepared instead of preparing each anew.
void prepareConnection(SqlDatabase& db) {
    db.setShouldCacheStatements(true);
    if (sqlite3* handle = db.sqliteHandle()) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, static_cast<int*>(nullptr));
    }
}

std::string quoted(std::string_view name) {
    return SqlDatabase::quotedIdentifier(name);
}

// The file of a stored value: the column holds a plain file name that the
// layer made itself; anything that could lead out of the folder is refused.
std::optional<std::string> valueFilePath(const char* folder, const std::optional<std::string>& name) {
    if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos ||
        name->find('\0') != std::string::npos)
        return std::nullopt;
    return SandboxFile::GetPathForDocuments(*name, folder);
}

// Writes a picture or data value to a new file of the folder and answers its
// name: the prefix and the time with six decimals, moved on by a microsecond
// while the name is taken (another value of the same statement, or an
// earlier file).
std::optional<std::string> writeValueFile(const char* folder, const char* prefix, core::Date now,
                                          const core::Bytes& bytes, std::set<std::string>& usedNames) {
    const std::string directory = SandboxFile::GetDirectoryForDocuments(folder);
    for (int attempt = 0; attempt < kMaxValueFileNameTries; ++attempt) {
        const double seconds = now.timeIntervalSince1970() + attempt * kValueFileNameStep;
        std::string name = prefix + core::text::formatF(seconds);
        const std::string path = directory + "/" + name;
        if (usedNames.contains(name) || core::FileSystem::exists(path))
            continue;
        if (!core::FileSystem::writeAtomically(path, bytes))
            return std::nullopt;
        usedNames.insert(name);
        return name;
    }
    return std::nullopt;
}

} // namespace

void DAOBase::initWithDBQueue(std::shared_ptr<SqlDatabaseQueue> queue) {
    m_bindingQueue = std::move(queue);
    m_propertys = core::Value::dictionary();
    m_columeNames.clear();
    m_columeTypes.clear();
    m_columeNames.reserve(16);
    m_columeTypes.reserve(16);

    std::vector<std::string> names;
    std::vector<std::string> types;
    ModelBase::getSelfPropertys(getBindingModelClass(), names, types, true);
    for (std::size_t i = 0; i < names.size(); ++i) {
        m_propertys.set(names[i], types[i]);
        addColume(names[i], types[i]);
    }

    // One CREATE per table and run, however many bindings are made. A CREATE
    // that failed (the file could not be opened just then) is not recorded,
    // so the next binding tries again instead of leaving the table missing
    // for the rest of the run.
    CreatedTables& created = createdTables();
    const std::string className = typeid(*this).name();
    std::lock_guard guard(created.lock);
    if (!created.classes.contains(className) && createTable())
        created.classes.insert(className);
}

bool DAOBase::createTable() {
    if (texttrim::isEmptyWithTrim(getTableName()))
        return false;
    return execute("CREATE TABLE IF NOT EXISTS " + table() + "(" + getParameterString() + ")", {});
}

void DAOBase::addColume(std::string name, const std::string& type) {
    m_columeNames.push_back(std::move(name));
    m_columeTypes.push_back(toDBType(type));
}

void DAOBase::addColumePrimary(std::string name, const std::string& type) {
    m_columeNames.push_back(std::move(name));
    m_columeTypes.push_back(toDBType(type) + " primary key");
}

std::string DAOBase::getParameterString() const {
    std::string list;
    for (std::size_t i = 0; i < m_columeNames.size(); ++i) {
        if (i > 0)
            list += ",";
        list += quoted(m_columeNames[i]) + " " + m_columeTypes[i];
    }
    return list;
}

// ---- search ----

void DAOBase::searchAll(const SearchCallback& callback) {
    searchWhere(SqlConstant(), SqlConstant(), 0, kDefaultSearchCount, callback);
}

void DAOBase::searchWhere(SqlConstant where, const SearchCallback& callback) {
    searchWhere(where, SqlConstant(), 0, kDefaultSearchCount, callback);
}

void DAOBase::searchWhereDic(const core::Value& where, const SearchCallback& callback) {
    searchWhereDic(where, SqlConstant(), 0, kDefaultSearchCount, callback);
}

void DAOBase::searchWhere(SqlConstant where, SqlConstant orderBy, int offset, int count,
                          const SearchCallback& callback) {
    const bool hasWhere = !texttrim::isEmptyWithTrim(where.text());
    search(hasWhere ? " where " + std::string(where.text()) : std::string(), {}, orderBy, offset, count,
           callback);
}

void DAOBase::searchWhereDic(const core::Value& where, SqlConstant orderBy, int offset, int count,
                             const SearchCallback& callback) {
    if (!where.isNull() && !where.isDictionary()) {
        // Conditions come as a dictionary of column to value; anything else matches nothing.
        if (callback)
            callback({});
        return;
    }
    std::vector<core::Value> values;
    std::string whereSql;
    if (where.size() > 0)
        whereSql = " where " + dictionaryToSqlWhere(where, values);
    search(whereSql, std::move(values), orderBy, offset, count, callback);
}

void DAOBase::search(const std::string& whereSql, std::vector<core::Value> values, SqlConstant orderBy,
                     int offset, int count, const SearchCallback& callback) {
    std::string sql = "select rowid,* from " + table() + " " + whereSql;
    sqlStringAddOder(sql, values, orderBy, offset, count);
    ModelList models;
    run([&](SqlDatabase& db) {
        std::shared_ptr<SqlResultSet> resultSet = db.executeQueryWithArgumentsInArray(sql, values);
        if (!resultSet)
            return false;
        models = executeResult(*resultSet);
        return true;
    });
    // The callback runs on the caller's thread once the queue is free again,
    // so it may start further operations, on this binding or any other.
    if (callback)
        callback(models);
}

// ---- changes ----

bool DAOBase::insertToDB(ModelBase& model, const ResultCallback& callback) {
    // The values are made here, on the caller's thread, before the queue runs the statement.
    std::optional<std::vector<core::Value>> values;
    if (accepts(model))
        values = rowValues(model);
    const bool success = values && run([&](SqlDatabase& db) { return insertRow(db, *values, model); });
    if (callback)
        callback(success);
    return success;
}

bool DAOBase::insertToDB(SqlDatabase& db, ModelBase& model) {
    if (!accepts(model))
        return false;
    std::optional<std::vector<core::Value>> values = rowValues(model);
    if (!values)
        return false;
    prepareConnection(db);
    return insertRow(db, *values, model);
}

bool DAOBase::insertRow(SqlDatabase& db, const std::vector<core::Value>& values, ModelBase& model) {
    std::string columns;
    std::string placeholders;
    for (const std::string& name : m_columeNames) {
        columns += quoted(name) + ",";
        placeholders += "?,";
    }
    if (!columns.empty()) {
        columns.pop_back();
        placeholders.pop_back();
    }
    const std::string sql = "insert into " + table() + "(" + columns + ") values(" + placeholders + ")";
    if (!db.executeUpdateWithArgumentsInArray(sql, values))
        return false;
    // Only a row that was really inserted gives the model its id: the id of
    // some earlier insert would point a later update or delete at another
    // row. Row ids are kept as 32-bit numbers.
    model.setRowid(static_cast<std::int32_t>(db.lastInsertRowId()));
    return true;
}

bool DAOBase::updateToDB(const ModelBase& model, const ResultCallback& callback) {
    bool success = false;
    std::optional<std::vector<core::Value>> values;
    if (accepts(model))
        values = rowValues(model);
    if (values) {
        std::string sets;
        for (const std::string& name : m_columeNames)
            sets += " " + quoted(name) + "=?,";
        if (!sets.empty())
            sets.pop_back();
        std::string sql = "update " + table() + " set " + sets;
        if (model.rowid() < 1) {
            sql += " where " + quoted(model.primaryKey()) + "=?";
            values->push_back(safetyGetModel(model, model.primaryKey()));
        } else {
            sql += " where rowid=?";
            values->push_back(static_cast<long long>(model.rowid()));
        }
        success = execute(std::move(sql), std::move(*values));
    }
    if (callback)
        callback(success);
    return success;
}

bool DAOBase::deleteToDB(const ModelBase& model, const ResultCallback& callback) {
    bool success = false;
    if (accepts(model)) {
        if (model.rowid() < 1) {
            success = execute("DELETE FROM " + table() + " where " + quoted(model.primaryKey()) + "=?",
                              {safetyGetModel(model, model.primaryKey())});
        } else {
            success =
                execute("DELETE FROM " + table() + " where rowid=?", {static_cast<long long>(model.rowid())});
        }
    }
    if (callback)
        callback(success);
    return success;
}

bool DAOBase::deleteToDBWithWhere(SqlConstant where, const ResultCallback& callback) {
    const bool success = execute("DELETE FROM " + table() + " where " + std::string(where.text()), {});
    if (callback)
        callback(success);
    return success;
}

bool DAOBase::deleteToDBWithWhereDic(const core::Value& where, const ResultCallback& callback) {
    bool success = false;
    if (where.isNull() || where.isDictionary()) {
        std::vector<core::Value> values;
        values.reserve(6);
        const std::string whereSql = dictionaryToSqlWhere(where, values);
        // With no condition the statement ends in " where " and fails.
        success = execute("DELETE FROM " + table() + " where " + whereSql, std::move(values));
    }
    if (callback)
        callback(success);
    return success;
}

bool DAOBase::clearTableData() {
    return execute("DELETE FROM " + table(), {});
}

// ---- existence ----

bool DAOBase::isExistsModel(const ModelBase& model, const ResultCallback& callback) {
    // The key's value is bound, never pasted between quotes.
    const bool found = accepts(model) && exists(quoted(model.primaryKey()) + " = ?",
                                                {safetyGetModel(model, model.primaryKey())});
    if (callback)
        callback(found);
    return found;
}

bool DAOBase::isExistsWithWhere(SqlConstant where, const ResultCallback& callback) {
    const bool found = exists(std::string(where.text()), {});
    if (callback)
        callback(found);
    return found;
}

bool DAOBase::exists(const std::string& whereSql, const std::vector<core::Value>& values) {
    const std::string sql = "select count(rowid) from " + table() + " where " + whereSql;
    int count = 0;
    run([&](SqlDatabase& db) {
        std::shared_ptr<SqlResultSet> resultSet = db.executeQueryWithArgumentsInArray(sql, values);
        if (!resultSet)
            return false;
        if (resultSet->next())
            count = resultSet->intForColumnIndex(0);
        resultSet->close();
        return true;
    });
    return count != 0;
}

// ---- SQL building ----

std::string DAOBase::dictionaryToSqlWhere(const core::Value& dictionary, std::vector<core::Value>& values) {
    std::string where;
    if (!dictionary.isDictionary())
        return where;
    for (const auto& [key, value] : dictionary.entries()) {
        const std::string column = quoted(key);
        if (!value.isArray()) {
            where += where.empty() ? " " : " and ";
            where += column + " = ? ";
            values.push_back(value);
            continue;
        }
        if (value.empty())
            continue;
        // Alternatives for one column are grouped: without the parentheses
        // "a = ? and b = ? or b = ?" would also match rows whatever their a.
        where += where.empty() ? " (" : " and (";
        bool first = true;
        for (const core::Value& element : value.items()) {
            where += first ? " " : " or ";
            where += column + " = ? ";
            values.push_back(element);
            first = false;
        }
        where += ") ";
    }
    return where;
}

void DAOBase::sqlStringAddOder(std::string& sql, std::vector<core::Value>& values, SqlConstant orderBy,
                               int offset, int count) {
    if (!texttrim::isEmptyWithTrim(orderBy.text()))
        sql += " order by " + std::string(orderBy.text()) + " ";
    sql += " limit ? offset ? ";
    values.push_back(count);
    values.push_back(offset);
}

DAOBase::ModelList DAOBase::executeResult(SqlResultSet& resultSet) const {
    ModelList models;
    const ModelClass& modelClass = getBindingModelClass();
    while (resultSet.next()) {
        std::shared_ptr<ModelBase> model = modelClass.create();
        model->setRowid(resultSet.intForColumnIndex(0));
        for (const std::string& column : m_columeNames) {
            const ModelProperty* property = model->objectClass().property(column);
            if (!property)
                continue;
            const std::string type = declaredType(column);
            core::Value value;
            if (kNumberTypes.find(type) != std::string_view::npos) {
                value = resultSet.doubleForColumn(column);
            } else if (type == kStringType) {
                std::optional<std::string> text = resultSet.stringForColumn(column);
                if (!text)
                    continue;
                value = std::move(*text);
            } else if (type == kDateType) {
                std::optional<std::string> text = resultSet.stringForColumn(column);
                std::optional<core::Date> date = text ? dateWithString(*text) : std::nullopt;
                if (!date)
                    continue;
                value = *date;
            } else if (type == kImageType || type == kDataType) {
                // A missing file leaves the property unset.
                const std::optional<std::string> path = valueFilePath(
                    type == kImageType ? kImageFolder : kDataFolder, resultSet.stringForColumn(column));
                std::optional<core::Bytes> bytes = path && core::FileSystem::exists(*path)
                                                       ? core::FileSystem::readFile(*path)
                                                       : std::nullopt;
                if (!bytes)
                    continue;
                value = std::move(*bytes);
            } else {
                continue;
            }
            property->set(*model, value);
        }
        models.push_back(std::move(model));
    }
    resultSet.close();
    return models;
}

core::Value DAOBase::safetyGetModel(const ModelBase& model, std::string_view valueKey) {
    core::Value value = model.valueForKey(valueKey);
    return value.isNull() ? core::Value("") : value;
}

// ---- class-wide ----

void DAOBase::clearCreateHistory() {
    CreatedTables& created = createdTables();
    std::lock_guard guard(created.lock);
    created.classes.clear();
}

std::string DAOBase::toDBType(std::string_view type) {
    if (type == "int")
        return "integer";
    // Tested as substrings, so "long", "char" and "short" columns are "float" too.
    if (std::string_view("floatdoublelongcharshort").find(type) != std::string_view::npos)
        return "float";
    if (std::string_view("NSDataUIImage").find(type) != std::string_view::npos)
        return "blob";
    return "text";
}

const char* DAOBase::getDateFormat() {
    return core::dates::kDateTimeFormat;
}

std::string DAOBase::stringWithDate(core::Date date) {
    return core::dates::format(date, getDateFormat());
}

std::optional<core::Date> DAOBase::dateWithString(std::string_view text) {
    return core::dates::parse(text, getDateFormat());
}

// ---- helpers ----

bool DAOBase::run(const std::function<bool(SqlDatabase& db)>& work) const {
    if (!m_bindingQueue)
        return false;
    bool success = false;
    const bool ran = m_bindingQueue->inDatabase([&](SqlDatabase& db) {
        prepareConnection(db);
        success = work(db);
    });
    return ran && success;
}

bool DAOBase::execute(std::string sql, std::vector<core::Value> values) {
    return run([&](SqlDatabase& db) { return db.executeUpdateWithArgumentsInArray(sql, values); });
}

std::string DAOBase::table() const {
    return quoted(getTableName());
}

bool DAOBase::accepts(const ModelBase& model) const {
    return !texttrim::isEmptyWithTrim(getTableName()) &&
           model.objectClass().isKindOfClass(getBindingModelClass());
}

std::optional<std::vector<core::Value>> DAOBase::rowValues(const ModelBase& model) const {
    // One instant per statement names every value file it writes.
    const core::Date now = core::Clock::now();
    std::set<std::string> usedNames;
    std::vector<core::Value> values;
    values.reserve(m_columeNames.size() + 1);
    for (const std::string& column : m_columeNames) {
        core::Value value = safetyGetModel(model, column);
        if (value.isData()) {
            const bool picture = declaredType(column) == kImageType;
            std::optional<std::string> name =
                writeValueFile(picture ? kImageFolder : kDataFolder, picture ? "img" : "data", now,
                               value.asData(), usedNames);
            // A row pointing at a file that was never written would lose the value quietly.
            if (!name)
                return std::nullopt;
            values.emplace_back(std::move(*name));
        } else if (value.isDate()) {
            values.emplace_back(stringWithDate(value.asDate()));
        } else {
            values.push_back(std::move(value));
        }
    }
    return values;
}

std::string DAOBase::declaredType(const std::string& column) const {
    return m_propertys[column].asString();
}

} // namespace lirvo
