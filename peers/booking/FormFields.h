#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace booking {

// One request parameter as it arrived.
struct Field {
    std::string name;
    std::string value;
    bool operator==(const Field&) const = default;
};

// The parameters of a query or a form body, in the order they were sent. The
// service's script reads its parameters the way the web server hands them over:
// '+' is a space, "%XX" a byte, a malformed escape stays as written.
class FormFields final {
public:
    // Parses "a=1&b=x%20y" (an empty segment, as in "?&b=1", adds nothing).
    static FormFields parse(std::string_view encoded);
    // Decodes one level of form encoding.
    static std::string decode(std::string_view text);

    void add(std::string name, std::string value) { m_items.push_back({std::move(name), std::move(value)}); }

    // The first value under `name`, or null when the parameter is missing.
    const std::string* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The first value under `name`, or "" when it is missing.
    std::string value(std::string_view name) const;

    const std::vector<Field>& items() const { return m_items; }
    std::vector<std::string> names() const;
    bool empty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }

private:
    std::vector<Field> m_items;
};

} // namespace booking
