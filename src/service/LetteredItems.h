#pragma once

#include "core/Value.h"
#include "service/ItemList.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lirvo {

// Items by initial letter, as the older interface lists business districts,
// hotel chains and railway stations: one group per letter of the reply's
// "letters", in that order, and the "letters" array itself. Made empty with
// its service and refilled in place by later replies, like the item lists.
template <class Item> class LetteredItems final {
public:
    // The key under which the reply's letters are kept beside the groups.
    static constexpr const char* kLettersKey = "letters";

    // The group of `letter`; null when the reply did not list that letter.
    const ItemList<Item>* items(std::string_view letter) const {
        auto found = m_positions.find(letter);
        return found == m_positions.end() ? nullptr : &m_groups[found->second].second;
    }
    // The letters that have a group, in the reply's order.
    std::vector<std::string> groupLetters() const {
        std::vector<std::string> letters;
        for (const auto& group : m_groups)
            letters.push_back(group.first);
        return letters;
    }
    // The reply's "letters" as it came; null when the reply had none.
    const core::Value& letters() const { return m_letters; }
    // The entries kept: one per group, and one for "letters" when there is one.
    std::size_t count() const { return m_groups.size() + (m_letters.isNull() ? 0 : 1); }
    bool empty() const { return count() == 0; }

    void clear() {
        m_groups.clear();
        m_positions.clear();
        m_letters = core::Value();
    }
    // Sets the group of `letter`; a letter listed twice keeps its first place.
    // Found through the index, so a reply of many letters fills in time in
    // step with its letters.
    void setItems(const std::string& letter, ItemList<Item> items) {
        auto [found, added] = m_positions.try_emplace(letter, m_groups.size());
        if (!added) {
            m_groups[found->second].second = std::move(items);
            return;
        }
        m_groups.emplace_back(letter, std::move(items));
    }
    void setLetters(core::Value letters) { m_letters = std::move(letters); }

    // Refills from a payload {"letters": [...], "districts": {letter: [entries]}}:
    // emptied first; then, for each letter in order, one item per entry of its
    // district made by `make` (entries that are not objects are left out; a
    // letter without entries gets an empty group), `group(position, items)`
    // seeing each group as it is stored; finally the "letters" array. A payload
    // without a "letters" array leaves the list empty.
    // A letter listed again keeps its first place and the items made for it
    // then (its district is the same entries): `group` sees that group again
    // at the later position, and nothing is made twice, so a reply repeating
    // one letter of many entries fills in time in step with its size.
    template <class Make, class Group> void fill(const core::Value& payload, Make&& make, Group&& group) {
        clear();
        const core::Value& letters = payload["letters"];
        if (!letters.isArray())
            return;
        const core::Value& districts = payload["districts"];
        std::size_t position = 0;
        for (const core::Value& letter : letters.itemsView()) {
            const std::string key = letter.description();
            if (auto seen = m_positions.find(key); seen != m_positions.end()) {
                group(position++, m_groups[seen->second].second);
                continue;
            }
            ItemList<Item> items;
            const core::Value& entries = letter.isString() ? districts[letter.asString()] : core::Value();
            for (const core::Value& entry : entries.itemsView()) {
                if (entry.isDictionary())
                    items.push_back(make(entry));
            }
            group(position++, items);
            setItems(key, std::move(items));
        }
        setLetters(letters);
    }

private:
    // Looks letters up by their text without making a string of each.
    struct LetterHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view letter) const {
            return std::hash<std::string_view>{}(letter);
        }
    };

    std::vector<std::pair<std::string, ItemList<Item>>> m_groups;
    // Letter to its position in m_groups.
    std::unordered_map<std::string, std::size_t, LetterHash, std::equal_to<>> m_positions;
    core::Value m_letters;
};

template <class Item> using SharedLetteredItems = std::shared_ptr<LetteredItems<Item>>;

template <class Item> SharedLetteredItems<Item> makeLetteredItems() {
    return std::make_shared<LetteredItems<Item>>();
}

} // namespace lirvo
