/*
 * Lays confirmed deletions and renames over guest lists, matching by id. A new read goes through
 * shownOver, which first forgets the changes that read already reflects and then has applied build
 * the list to show. Calling applied alone leaves the kept changes untouched.
 */
#include "shell/ConfirmedGuestChanges.h"

#include "core/ValueText.h"

namespace lirvo {

void ConfirmedGuestChanges::deleted(const std::string& id) {
    m_renamed.erase(id);
    m_deleted.insert(id);
}

void ConfirmedGuestChanges::renamed(const std::string& id, const std::string& name,
                                    const std::optional<std::string>& phone) {
    m_renamed[id] = Rename{name, phone};
}

core::Value ConfirmedGuestChanges::applied(const core::Value& guests) const {
    if (!guests.isArray())
        return guests;
    core::Value shown = core::Value::array();
    for (std::size_t i = 0; i < guests.size(); ++i) {
        const core::Value guest = guests.at(i);
        const std::string id = core::textOrEmpty(guest["id"]);
        // Deletion is tested before the rename, so an id held in both is left out.
        if (!id.empty() && m_deleted.count(id))
            continue;
        const auto renamed = id.empty() ? m_renamed.end() : m_renamed.find(id);
        if (renamed == m_renamed.end()) {
            shown.append(guest);
            continue;
        }
        core::Value changed = guest.mutableCopy();
        changed.set("name", core::Value(renamed->second.name));
        if (renamed->second.phone)
            changed.set("phone", core::Value(*renamed->second.phone));
        shown.append(std::move(changed));
    }
    return shown;
}

core::Value ConfirmedGuestChanges::shownOver(const core::Value& read) {
    if (!read.isArray())
        return read;
    // What the read already shows needs showing no more: a guest deleted and not listed, a guest
    // renamed and listed so (or not listed at all: gone since).
    std::set<std::string> listed;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const core::Value guest = read.at(i);
        const std::string id = core::textOrEmpty(guest["id"]);
        listed.insert(id);
        const auto renamed = m_renamed.find(id);
        // A kept phone must match too: renamed to A with phone 1, a read of A with phone 2 keeps
        // the change.
        if (renamed != m_renamed.end() && core::textOrEmpty(guest["name"]) == renamed->second.name &&
            (!renamed->second.phone || core::textOrEmpty(guest["phone"]) == *renamed->second.phone))
            m_renamed.erase(renamed);
    }
    // Waits for the whole loop, as only the full id set shows who is missing: with 7 and 8 deleted
    // and 8 still listed, 7 is forgotten and 8 stays hidden.
    std::erase_if(m_deleted, [&listed](const std::string& id) { return !listed.count(id); });
    std::erase_if(m_renamed, [&listed](const auto& entry) { return !listed.count(entry.first); });
    return applied(read);
}

} // namespace lirvo
