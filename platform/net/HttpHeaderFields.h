#pragma once

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// The header fields of one HTTP message, in the order they were set or
// received. Names compare without case.
class HttpHeaderFields final {
public:
    using Field = std::pair<std::string, std::string>;

    // Appends a field (a repeated name keeps every line: Set-Cookie).
    void add(std::string name, std::string value);
    // Replaces every field of that name by one, at the place of the first.
    void set(std::string name, std::string value);
    void remove(std::string_view name);
    bool contains(std::string_view name) const;
    // The value of the field; several lines of one name joined with ", ".
    std::optional<std::string> value(std::string_view name) const;
    // Every line of that name, in order.
    std::vector<std::string> values(std::string_view name) const;
    const std::vector<Field>& fields() const { return m_fields; }
    bool empty() const { return m_fields.empty(); }
    std::size_t size() const { return m_fields.size(); }

    // A dictionary of name to value, names in their canonical spelling
    // ("content-type" -> "Content-Type", "ETag" -> "Etag") and repeated
    // names joined with ", ", so that readers find a field whatever case the
    // server wrote it in.
    core::Value dictionary() const;

    // "content-length" -> "Content-Length".
    static std::string canonicalName(std::string_view name);
    // A token of RFC 9110 (the characters a field name may use).
    static bool isValidName(std::string_view name);
    // No CR, LF or NUL: a value that cannot end the line it is written on.
    static bool isValidValue(std::string_view value);

private:
    std::vector<Field> m_fields;
};

} // namespace net
