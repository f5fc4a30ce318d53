#pragma once

#include "core/Date.h"
#include "core/Value.h"
#include "foundation/sql/SqlDatabaseQueue.h"
#include "storage/ModelBase.h"
#include "storage/SqlConstant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

class SqlDatabase;
class SqlResultSet;

// Binds one table to one model class: the columns are the model class's
// stored properties, and insert, update, delete, count and select become SQL
// run on one database queue. A subclass names the table and the model class.
//
// Every operation runs synchronously: it has finished, and its callback has
// run on the calling thread, when it returns. Values always go into SQL as
// bound parameters and table and column names as quoted identifiers. The few
// operations that take SQL text (a where condition, an ordering) take it as
// SqlConstant, which only program constants convert to. Statements run with
// SQLite's double-quoted-string fallback off, so a key that names no column is
// an error, not a text literal that matches every row; names match without
// regard to case ("orderid" finds orderId). A file name read from a column is
// used only when it is a plain name (no "/", not "." or "..").
class DAOBase {
public:
    using ModelList = std::vector<std::shared_ptr<ModelBase>>;
    using SearchCallback = std::function<void(const ModelList& models)>;
    using ResultCallback = std::function<void(bool success)>;

    // Rows of a search that names no count.
    static constexpr int kDefaultSearchCount = 15;

    // A binding of class `Binding` on the queue, its table created if this is
    // the class's first binding in the run. A null queue (a database that
    // could not be opened) gives a binding whose statements all fail.
    template <typename Binding>
    static std::shared_ptr<Binding> create(std::shared_ptr<SqlDatabaseQueue> queue) {
        auto binding = std::make_shared<Binding>();
        binding->initWithDBQueue(std::move(queue));
        return binding;
    }

    DAOBase() = default;
    virtual ~DAOBase() = default;
    DAOBase(const DAOBase&) = delete;
    DAOBase& operator=(const DAOBase&) = delete;

    // Binds the queue, builds the column list and creates the table once per
    // run (see create()).
    void initWithDBQueue(std::shared_ptr<SqlDatabaseQueue> queue);

    // The table; empty means the binding has no table.
    virtual std::string getTableName() const { return ""; }
    virtual const ModelClass& getBindingModelClass() const { return ModelBase::modelClass(); }

    const std::shared_ptr<SqlDatabaseQueue>& bindingQueue() const { return m_bindingQueue; }
    // Column name to declared type name.
    const core::Value& propertys() const { return m_propertys; }
    const std::vector<std::string>& columeNames() const { return m_columeNames; }
    // SQL column types, parallel to columeNames().
    const std::vector<std::string>& columeTypes() const { return m_columeTypes; }

    // ---- table ----
    // "CREATE TABLE IF NOT EXISTS" for the table; true when it exists afterwards.
    bool createTable();
    void addColume(std::string name, const std::string& type);
    void addColumePrimary(std::string name, const std::string& type);
    // The column list of the CREATE statement: "name type" joined by ",".
    std::string getParameterString() const;

    // ---- search: the callback gets the models (empty when none matched or the query failed) ----
    void searchAll(const SearchCallback& callback);
    void searchWhere(SqlConstant where, const SearchCallback& callback);
    // Columns equal to the dictionary's values; see dictionaryToSqlWhere.
    void searchWhereDic(const core::Value& where, const SearchCallback& callback);
    void searchWhere(SqlConstant where, SqlConstant orderBy, int offset, int count,
                     const SearchCallback& callback);
    void searchWhereDic(const core::Value& where, SqlConstant orderBy, int offset, int count,
                        const SearchCallback& callback);

    // ---- changes: each answers its success and hands it to the callback, if given ----
    // Sets the model's rowid to the new row's id when the row was inserted.
    bool insertToDB(ModelBase& model, const ResultCallback& callback = {});
    // The same on a database the caller holds open in a block of a queue on
    // this binding's file (inside its own transaction, say).
    bool insertToDB(SqlDatabase& db, ModelBase& model);
    // The model's row: by row id when it is at least 1, else by its primary-key value.
    bool updateToDB(const ModelBase& model, const ResultCallback& callback = {});
    bool deleteToDB(const ModelBase& model, const ResultCallback& callback = {});
    bool deleteToDBWithWhere(SqlConstant where, const ResultCallback& callback = {});
    // An empty dictionary matches nothing and fails: it never empties the table.
    bool deleteToDBWithWhereDic(const core::Value& where, const ResultCallback& callback = {});
    bool clearTableData();

    // ---- existence ----
    // Whether a row holds the model's primary-key value.
    bool isExistsModel(const ModelBase& model, const ResultCallback& callback = {});
    bool isExistsWithWhere(SqlConstant where, const ResultCallback& callback = {});

    // ---- SQL building ----
    // The condition for "each key's column equals its value" (keys in the
    // dictionary's order, joined by "and"); an array value matches any of its
    // elements and is grouped in parentheses. Appends the values to bind.
    // Null or empty gives "".
    static std::string dictionaryToSqlWhere(const core::Value& dictionary, std::vector<core::Value>& values);
    // Appends " order by <order> " when the order is not blank, and always the
    // paging " limit ? offset ? " with count and offset appended to the values.
    static void sqlStringAddOder(std::string& sql, std::vector<core::Value>& values, SqlConstant orderBy,
                                 int offset, int count);
    // The rows of a "select rowid,*" as new models; closes the result set.
    ModelList executeResult(SqlResultSet& resultSet) const;
    // The property's value, or "" when it is not set or the model has no such property.
    static core::Value safetyGetModel(const ModelBase& model, std::string_view valueKey);

    // ---- class-wide ----
    // Forgets which tables were created in this run, so the next binding of
    // each class runs its CREATE statement again.
    static void clearCreateHistory();
    // The SQL column type of a declared type.
    static std::string toDBType(std::string_view type);
    // Dates in columns: "yyyy-MM-dd HH:mm:ss" in the platform's time zone.
    static const char* getDateFormat();
    static std::string stringWithDate(core::Date date);
    static std::optional<core::Date> dateWithString(std::string_view text);

    // Folders in Documents that hold picture and data values; the column keeps the file name.
    static constexpr const char* kImageFolder = "dbImages";
    static constexpr const char* kDataFolder = "dbdata";

private:
    // Runs the work on the queue; false when there is no queue, the queue
    // refused the call, or the work failed.
    bool run(const std::function<bool(SqlDatabase& db)>& work) const;
    // The insert of insertToDB on an open database, with the model's values.
    bool insertRow(SqlDatabase& db, const std::vector<core::Value>& values, ModelBase& model);
    void search(const std::string& whereSql, std::vector<core::Value> values, SqlConstant orderBy, int offset,
                int count, const SearchCallback& callback);
    bool execute(std::string sql, std::vector<core::Value> values);
    bool exists(const std::string& whereSql, const std::vector<core::Value>& values);
    // The table name as an identifier.
    std::string table() const;
    // True when the model can be stored in this table.
    bool accepts(const ModelBase& model) const;
    // The values of the model's columns, in column order, ready to bind;
    // absent when a picture or data value could not be written to its file.
    std::optional<std::vector<core::Value>> rowValues(const ModelBase& model) const;
    // The declared type of a column.
    std::string declaredType(const std::string& column) const;

    std::shared_ptr<SqlDatabaseQueue> m_bindingQueue; // shared with whoever opened it; null: statements fail
    core::Value m_propertys{core::Value::dictionary()};
    std::vector<std::string> m_columeNames;
    std::vector<std::string> m_columeTypes;
};

} // namespace lirvo
