/*
 * Lets stored models be read and written by property name, using the property list each class
 * describes in its ModelClass. Key access goes through objectClass(), so the code here works on
 * the fields of the derived class. getSelfPropertys collects names and types up the superclass
 * chain, and both dictionary loading and getPropertys rest on it.
 */
#include "storage/ModelBase.h"

#include "core/ValueText.h"

namespace lirvo {

namespace {

// Used both to register the two properties and to filter them out in getSelfPropertys; the names
// have to agree, or the bookkeeping would appear among the columns.
constexpr const char* kPrimaryKeyName = "primaryKey";
constexpr const char* kRowidName = "rowid";

} // namespace

ModelBase::ModelBase(const ModelBase& other)
    : m_primaryKey(other.m_primaryKey)
    , m_rowid(other.rowid()) {}

ModelBase& ModelBase::operator=(const ModelBase& other) {
    if (this != &other) {
        m_primaryKey = other.m_primaryKey;
        setRowid(other.rowid());
    }
    return *this;
}

const ModelClass& ModelBase::modelClass() {
    static const ModelClass cls = ModelClass::make<ModelBase>(
        "ModelBase", nullptr,
        {
            {kPrimaryKeyName, "NSString",
             [](const ModelBase& object) { return core::Value(object.primaryKey()); },
             [](ModelBase& object, const core::Value& value) {
                 object.setPrimaryKey(core::textOrEmpty(value));
             }},
            {kRowidName, "int",
             [](const ModelBase& object) { return core::Value(static_cast<long long>(object.rowid())); },
             [](ModelBase& object, const core::Value& value) {
                 object.setRowid(static_cast<std::int32_t>(value.integerValue()));
             }},
        });
    return cls;
}

core::Value ModelBase::valueForKey(std::string_view key) const {
    const ModelProperty* property = objectClass().property(key);
    return property ? property->get(*this) : core::Value();
}

bool ModelBase::setValueForKey(const core::Value& value, std::string_view key) {
    const ModelProperty* property = objectClass().property(key);
    if (!property)
        return false;
    property->set(*this, value);
    return true;
}

void ModelBase::setValuesForKeysWithDictionary(const core::Value& dictionary) {
    std::vector<std::string> names;
    std::vector<std::string> types;
    // With {"name": "Guest", "age": 3}, a HotelContactModel takes name, keeps its phone and
    // ignores age; a "primaryKey" entry is ignored too, as the collected names leave it out.
    getSelfPropertys(objectClass(), names, types, true);
    for (const std::string& name : names) {
        if (dictionary.contains(name))
            setValueForKey(dictionary[name], name);
    }
}

std::string ModelBase::description() const {
    std::string text;
    // Only the class's own list is walked, so the text of a HotelContactModel shows neither key
    // name nor row id.
    for (const ModelProperty& property : objectClass().ownProperties())
        text += "\n " + property.name + " : " + property.get(*this).description() + " ";
    return text;
}

core::Value ModelBase::getPropertys(const ModelClass& cls) {
    std::vector<std::string> names;
    std::vector<std::string> types;
    getSelfPropertys(cls, names, types, true);
    core::Value nameList = core::Value::array();
    core::Value typeList = core::Value::array();
    // Both lists grow together, so entry i of "type" belongs to entry i of "name".
    for (std::size_t i = 0; i < names.size(); ++i) {
        nameList.append(names[i]);
        typeList.append(types[i]);
    }
    return core::Value::dictionary({{"name", nameList}, {"type", typeList}});
}

// Appends without clearing, the class's own properties first and the superclass's after them; the
// recursion ends at ModelBase, whose superclass is null.
void ModelBase::getSelfPropertys(const ModelClass& cls, std::vector<std::string>& names,
                                 std::vector<std::string>& types, bool isGetSuper) {
    for (const ModelProperty& property : cls.ownProperties()) {
        // The bookkeeping properties of every model are not columns.
        if (property.name == kPrimaryKeyName || property.name == kRowidName)
            continue;
        names.push_back(property.name);
        types.push_back(property.type);
    }
    if (isGetSuper && cls.superclass())
        getSelfPropertys(*cls.superclass(), names, types, true);
}

} // namespace lirvo
