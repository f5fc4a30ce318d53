#pragma once

#include "core/Value.h"
#include "storage/ModelClass.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

// The base of every model kept in a table of the local database. A subclass
// lists its stored properties in its ModelClass, answers that class from
// objectClass() and sets primaryKey in its constructor.
class ModelBase {
public:
    ModelBase() = default;
    virtual ~ModelBase() = default;
    ModelBase(const ModelBase& other);
    ModelBase& operator=(const ModelBase& other);

    // The class of plain stored models; it declares `primaryKey` and `rowid`,
    // which are never columns.
    static const ModelClass& modelClass();
    // The class of this object.
    virtual const ModelClass& objectClass() const { return modelClass(); }

    // The property (column) that finds the row while the row id is not known.
    const std::string& primaryKey() const { return m_primaryKey; }
    void setPrimaryKey(std::string primaryKey) { m_primaryKey = std::move(primaryKey); }
    // SQLite's row id of the stored row; 0 for a model never inserted or read.
    std::int32_t rowid() const { return m_rowid.load(); }
    void setRowid(std::int32_t rowid) { m_rowid.store(rowid); }

    // The value of a declared property (of this class or an ancestor); null
    // when the object has no such property or it is not set.
    core::Value valueForKey(std::string_view key) const;
    // False, and nothing changes, when the object has no such property.
    bool setValueForKey(const core::Value& value, std::string_view key);
    // Sets every declared property whose name is a key of the dictionary.
    void setValuesForKeysWithDictionary(const core::Value& dictionary);

    // For each property the object's own class declares: a line break, then
    // " name : value ". For diagnostic output.
    std::string description() const;

    // The stored properties of a class: {"name": [...], "type": [...]}, the
    // class's own first in declaration order, then those of its ancestors.
    static core::Value getPropertys(const ModelClass& cls);
    // Appends the class's own properties (without "primaryKey" and "rowid")
    // to the two lists and, when asked to, repeats for the ancestors.
    static void getSelfPropertys(const ModelClass& cls, std::vector<std::string>& names,
                                 std::vector<std::string>& types, bool isGetSuper);

private:
    std::string m_primaryKey;
    std::atomic<std::int32_t> m_rowid{0};
};

} // namespace lirvo
