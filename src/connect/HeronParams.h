#pragma once

#include "core/Value.h"
#include "ui/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lirvo {

// The parameter dictionary of a Kite connect request: keys in the order they
// were first set, values that are texts, numbers, byte blocks (core::Value)
// or pictures. Setting a key again replaces its value in place.
//
// A plain value: a copy is a new dictionary (the request object keeps its
// own copy of what it was given). Pictures are shared, never copied.
class HeronParams final {
public:
    using Entry = std::variant<core::Value, ui::ImagePtr>;

    HeronParams() = default;
    HeronParams(std::initializer_list<std::pair<std::string, Entry>> entries);

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    bool contains(std::string_view key) const;
    // The value of a key; null for a picture or no entry.
    core::Value value(std::string_view key) const;
    // The picture of a key; nullptr for anything else.
    ui::ImagePtr image(std::string_view key) const;
    const std::vector<std::pair<std::string, Entry>>& entries() const { return m_entries; }

    // A null value removes the key (a dictionary holds no nil); so does a
    // null picture.
    void set(std::string key, core::Value value);
    void set(std::string key, ui::ImagePtr image);
    void set(std::string key, Entry entry);
    void remove(std::string_view key);
    // Sets every entry of `other`, in its order.
    void addEntries(const HeronParams& other);

    // True for a picture or a byte block: such entries travel as file parts.
    static bool isFile(const Entry& entry);

private:
    std::vector<std::pair<std::string, Entry>> m_entries;
};

} // namespace lirvo
