#pragma once

#include "core/Coding.h"
#include "core/Value.h"

#include <concepts>
#include <memory>
#include <vector>

namespace core {

// One thing a keyed archive holds in one place: a value of the platform's
// value classes (dictionaries, arrays, strings, data, numbers, dates, the null
// object), an object of an archivable class of our own, or an array that
// holds such objects (a Value array cannot hold them).
//
// Copies are cheap: values and objects are shared, and so is the item list of
// an array of objects.
class ArchiveObject final {
public:
    enum class Kind { Value, Object, Array };

    ArchiveObject() = default;
    ArchiveObject(Value value)
        : m_value(std::move(value)) {}
    template <class T>
    requires std::derived_from<T, Coding> ArchiveObject(std::shared_ptr<T> object)
        : m_kind(Kind::Object)
        , m_object(std::move(object)) {}
    // An array whose items may be objects; it reads back as an array of
    // objects when any item is one, else as a Value array.
    static ArchiveObject array(std::vector<ArchiveObject> items);

    Kind kind() const { return m_kind; }
    // A null value or a null object (the archive's nil).
    bool isNull() const;
    bool isValue() const { return m_kind == Kind::Value; }
    bool isObject() const { return m_kind == Kind::Object && m_object; }

    // The value; null for the other kinds.
    const Value& value() const;
    // The object; null for the other kinds.
    const std::shared_ptr<Coding>& object() const;
    template <class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }
    // The items of either kind of array (a Value array's items as values);
    // empty for anything else.
    std::vector<ArchiveObject> elements() const;

    // The shared item list of an array of objects; null for other kinds (the
    // archiver writes a list met twice once).
    const std::shared_ptr<const std::vector<ArchiveObject>>& itemList() const { return m_items; }

private:
    Kind m_kind{Kind::Value};
    Value m_value;
    std::shared_ptr<Coding> m_object;
    std::shared_ptr<const std::vector<ArchiveObject>> m_items;
};

} // namespace core
