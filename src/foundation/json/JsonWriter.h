#pragma once

#include "foundation/json/JsonBase.h"

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

// A tree of values to JSON text, compact by default. Booleans are written
// true/false, integers as plain digits, decimals as their text, doubles as
// their description; NaN and infinities, data and dates have no JSON form.
//
// Every failure is reported through the result (nullopt) and the error trail;
// nothing is logged or thrown. One run at a time per object.
class JsonWriter final : public JsonBase {
public:
    JsonWriter()
        : JsonBase(kErrorDomain) {}
    explicit JsonWriter(std::string errorDomain)
        : JsonBase(std::move(errorDomain)) {}
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Line breaks, two-space indentation and " : " between key and value.
    bool humanReadable() const { return m_humanReadable; }
    void setHumanReadable(bool on) { m_humanReadable = on; }
    // Object members in ascending key order (UTF-16 unit order, case
    // sensitive), else in the dictionary's own order.
    bool sortKeys() const { return m_sortKeys; }
    void setSortKeys(bool on) { m_sortKeys = on; }

    // The text of a dictionary or an array; anything else at the top fails
    // with "Not valid type for JSON".
    std::optional<std::string> stringWithObject(const core::Value& value);
    // The same; on failure the last error of the trail goes to *error.
    std::optional<std::string> stringWithObject(const core::Value& value, core::Error* error);
    // The text of any value with a JSON form.
    std::optional<std::string> stringWithFragment(const core::Value& value);

    // Orders keys as the platform's plain string comparison does: by UTF-16
    // code units (so characters beyond U+FFFF sort before U+E000..U+FFFF).
    static bool keyLess(std::string_view a, std::string_view b);

private:
    bool appendValue(const core::Value& value, std::string& json);
    bool appendArray(const core::Value& array, std::string& json);
    bool appendDictionary(const core::Value& dictionary, std::string& json);
    bool appendString(std::string_view text, std::string& json);
    bool appendNumber(const core::Value& number, std::string& json);
    void indent(std::string& json) const;

    bool m_humanReadable{false};
    bool m_sortKeys{false};
};

} // namespace lirvo
