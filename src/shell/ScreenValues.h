#pragma once

#include "core/Value.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {

// What a caller sets on a screen it creates, in the order it sets it: plain
// values ("gotoType" 1, "orderId" "…") and objects that are no value (a
// block, a delegate, a hotel item), each under the setter's property name.
class ScreenValues final {
public:
    struct Entry {
        std::string name;
        core::Value value;       // null for an object
        std::any object;         // empty for a value
        std::string description; // how an object prints ("<block>")

        // The object as a delegate handed on weakly (a std::weak_ptr<T>, as
        // screens pass themselves), or nullptr when it holds anything else.
        template <class T> const std::weak_ptr<T>* weakObject() const {
            // lint allows weak-delegate-cast: the helper itself
            return std::any_cast<std::weak_ptr<T>>(&object);
        }
    };

    ScreenValues() = default;

    ScreenValues& set(std::string name, core::Value value);
    ScreenValues& setObject(std::string name, std::any object, std::string description);
    // A block without arguments (for example the login's "bark").
    ScreenValues& setBlock(std::string name, std::function<void()> block);

    const std::vector<Entry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    // The last entry of that name, or nullptr.
    const Entry* find(const std::string& name) const;
    // The last value set under the name; null when none.
    core::Value value(const std::string& name) const;
    // The last block set under the name; empty when none.
    std::function<void()> block(const std::string& name) const;
    // "gotoType = 1, orderId = 1001", in the order set.
    std::string description() const;

private:
    std::vector<Entry> m_entries;
};

} // namespace lirvo
