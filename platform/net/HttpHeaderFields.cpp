/*
 * Keeps the header fields as a vector of name and value pairs that every lookup scans from the
 * front, so order and repeated names survive. Names are stored as given and compared without case;
 * only dictionary() respells them, through canonicalName(). Neither add() nor set() checks what it
 * stores: isValidName() and isValidValue() are separate tests, which a caller such as
 * HttpMessage::setHeaderField() runs first.
 */
#include "net/HttpHeaderFields.h"

#include "core/Text.h"

#include <algorithm>

namespace net {

void HttpHeaderFields::add(std::string name, std::string value) {
    m_fields.emplace_back(std::move(name), std::move(value));
}

void HttpHeaderFields::set(std::string name, std::string value) {
    auto first = std::find_if(m_fields.begin(), m_fields.end(),
                              [&](const Field& f) { return core::text::equalsIgnoringCase(f.first, name); });
    if (first == m_fields.end()) {
        m_fields.emplace_back(std::move(name), std::move(value));
        return;
    }
    first->first = std::move(name);
    first->second = std::move(value);
    auto firstIndex = first - m_fields.begin();
    // `name` was moved from above, so the comparison reads the stored copy instead. That element
    // lies before the range being compacted and therefore stays put while later duplicates are
    // dropped.
    auto rest = std::remove_if(m_fields.begin() + firstIndex + 1, m_fields.end(), [&](const Field& f) {
        return core::text::equalsIgnoringCase(f.first, m_fields[static_cast<std::size_t>(firstIndex)].first);
    });
    m_fields.erase(rest, m_fields.end());
}

void HttpHeaderFields::remove(std::string_view name) {
    std::erase_if(m_fields, [&](const Field& f) { return core::text::equalsIgnoringCase(f.first, name); });
}

bool HttpHeaderFields::contains(std::string_view name) const {
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [&](const Field& f) { return core::text::equalsIgnoringCase(f.first, name); });
}

std::optional<std::string> HttpHeaderFields::value(std::string_view name) const {
    // Stays nullopt only when no line matches; a field that is present but empty yields an empty
    // string.
    std::optional<std::string> result;
    for (const Field& f : m_fields) {
        if (!core::text::equalsIgnoringCase(f.first, name))
            continue;
        if (result)
            *result += ", " + f.second;
        else
            result = f.second;
    }
    return result;
}

std::vector<std::string> HttpHeaderFields::values(std::string_view name) const {
    std::vector<std::string> result;
    for (const Field& f : m_fields) {
        if (core::text::equalsIgnoringCase(f.first, name))
            result.push_back(f.second);
    }
    return result;
}

core::Value HttpHeaderFields::dictionary() const {
    core::Value dict = core::Value::dictionary();
    for (const Field& f : m_fields) {
        std::string key = canonicalName(f.first);
        const core::Value& existing = dict[key];
        // A string already under this key means an earlier line had the same canonical name:
        // "accept: a" then "ACCEPT: b" ends as "Accept" with "a, b".
        if (existing.isString())
            dict.set(key, existing.asString() + ", " + f.second);
        else
            dict.set(key, f.second);
    }
    return dict;
}

std::string HttpHeaderFields::canonicalName(std::string_view name) {
    std::string result(name);
    bool upper = true;
    for (char& c : result) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        // Only a hyphen makes the next character upper case, so "x-2FA-id" becomes "X-2fa-Id": the
        // digit uses up the capital.
        upper = c == '-';
    }
    return result;
}

bool HttpHeaderFields::isValidName(std::string_view name) {
    if (name.empty())
        return false;
    static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               kExtra.find(c) != std::string_view::npos;
    });
}

bool HttpHeaderFields::isValidValue(std::string_view value) {
    // The explicit length 3 keeps the NUL in the search set; a view made from the bare literal
    // would end before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace net
