/*
 * Keeps what a caller sets on a screen as an append-only list, so setting a name twice leaves both
 * entries. Lookups go through find, which takes the newest, while description prints them all in
 * order.
 */
#include "shell/ScreenValues.h"

namespace lirvo {

ScreenValues& ScreenValues::set(std::string name, core::Value value) {
    m_entries.push_back({std::move(name), std::move(value), {}, {}});
    return *this;
}

ScreenValues& ScreenValues::setObject(std::string name, std::any object, std::string description) {
    m_entries.push_back({std::move(name), {}, std::move(object), std::move(description)});
    return *this;
}

ScreenValues& ScreenValues::setBlock(std::string name, std::function<void()> block) {
    return setObject(std::move(name), std::move(block), "<block>");
}

// Searches from the back: after set("a", 1) and set("a", 2) this gives the 2. The pointer goes
// into the vector, so a later set may leave it dangling.
const ScreenValues::Entry* ScreenValues::find(const std::string& name) const {
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->name == name)
            return &*it;
    }
    return nullptr;
}

core::Value ScreenValues::value(const std::string& name) const {
    const Entry* entry = find(name);
    return entry ? entry->value : core::Value();
}

std::function<void()> ScreenValues::block(const std::string& name) const {
    const Entry* entry = find(name);
    if (entry == nullptr)
        return {};
    // The cast needs exactly std::function<void()>; a bare lambda given to setObject does not
    // match and yields an empty function.
    if (const auto* block = std::any_cast<std::function<void()>>(&entry->object))
        return *block;
    return {};
}

std::string ScreenValues::description() const {
    std::string text;
    for (const Entry& entry : m_entries) {
        if (!text.empty())
            text += ", ";
        text += entry.name + " = ";
        if (entry.object.has_value())
            text += entry.description;
        else if (entry.value.isString())
            text += "\"" + entry.value.asString() + "\"";
        else
            text += entry.value.description();
    }
    return text;
}

} // namespace lirvo
