#include "core/ArchiveObject.h"

namespace core {

ArchiveObject ArchiveObject::array(std::vector<ArchiveObject> items) {
    ArchiveObject made;
    made.m_kind = Kind::Array;
    made.m_items = std::make_shared<const std::vector<ArchiveObject>>(std::move(items));
    return made;
}

bool ArchiveObject::isNull() const {
    switch (m_kind) {
    case Kind::Value:
        return m_value.isNull();
    case Kind::Object:
        return !m_object;
    case Kind::Array:
        return false;
    }
    return true;
}

const Value& ArchiveObject::value() const {
    // Never destroyed: another thread can still use it while the process exits.
    static const Value& none = *new Value();
    return m_kind == Kind::Value ? m_value : none;
}

const std::shared_ptr<Coding>& ArchiveObject::object() const {
    // Never destroyed: another thread can still use it while the process exits.
    static const std::shared_ptr<Coding>& none = *new std::shared_ptr<Coding>();
    return m_kind == Kind::Object ? m_object : none;
}

std::vector<ArchiveObject> ArchiveObject::elements() const {
    if (m_kind == Kind::Array)
        return *m_items;
    std::vector<ArchiveObject> items;
    if (m_kind == Kind::Value && m_value.isArray()) {
        items.reserve(m_value.size());
        for (const Value& item : m_value.items())
            items.emplace_back(item);
    }
    return items;
}

} // namespace core
