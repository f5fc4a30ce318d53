/*
 * Keeps request parameters in a vector of key and entry pairs and finds keys by linear search,
 * which preserves their order. Every way of adding an entry ends in the set that takes an Entry,
 * and that is where null entries are turned away and duplicate keys are merged. The lookups
 * therefore need to check just the kind of entry, not whether it is null.
 */
#include "connect/HeronParams.h"

#include <algorithm>

namespace lirvo {

// Duplicates merge as in set: a=1, b=2, a=3 gives a=3, b=2.
HeronParams::HeronParams(std::initializer_list<std::pair<std::string, Entry>> entries) {
    for (const auto& [key, entry] : entries)
        set(key, entry);
}

bool HeronParams::contains(std::string_view key) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const auto& entry) { return entry.first == key; });
}

core::Value HeronParams::value(std::string_view key) const {
    for (const auto& [name, entry] : m_entries) {
        if (name == key)
            return std::holds_alternative<core::Value>(entry) ? std::get<core::Value>(entry) : core::Value();
    }
    return {};
}

ui::ImagePtr HeronParams::image(std::string_view key) const {
    for (const auto& [name, entry] : m_entries) {
        if (name == key)
            return std::holds_alternative<ui::ImagePtr>(entry) ? std::get<ui::ImagePtr>(entry) : nullptr;
    }
    return nullptr;
}

void HeronParams::set(std::string key, core::Value value) {
    set(std::move(key), Entry(std::move(value)));
}

void HeronParams::set(std::string key, ui::ImagePtr image) {
    set(std::move(key), Entry(std::move(image)));
}

void HeronParams::set(std::string key, Entry entry) {
    const bool isNull = std::holds_alternative<core::Value>(entry) ? std::get<core::Value>(entry).isNull()
                                                                   : std::get<ui::ImagePtr>(entry) == nullptr;
    if (isNull) {
        remove(key);
        return;
    }
    // Replacing in place keeps the key's position; removing and setting it again moves it to the
    // end.
    for (auto& [name, current] : m_entries) {
        if (name == key) {
            current = std::move(entry);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(entry));
}

void HeronParams::remove(std::string_view key) {
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == key; });
}

void HeronParams::addEntries(const HeronParams& other) {
    for (const auto& [key, entry] : other.m_entries)
        set(key, entry);
}

// The get cannot throw: an entry that is not a picture must hold a core::Value.
bool HeronParams::isFile(const Entry& entry) {
    return std::holds_alternative<ui::ImagePtr>(entry) || std::get<core::Value>(entry).isData();
}

} // namespace lirvo
