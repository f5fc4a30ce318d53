/*
 * Reads reply values and callers' inputs without keeping state: each method returns a value as it
 * stands, a converted one, or a null or fallback in its place.
 */
#include "service/ReplyValues.h"

#include "foundation/encoding/UrlEncoding.h"

namespace lirvo {

core::Value ReplyValues::text(const core::Value& value) {
    if (value.isNull() || value.isString())
        return value;
    return core::Value(value.description());
}

core::Value ReplyValues::text(const core::Value& object, std::string_view key) {
    return text(object[key]);
}

core::Value ReplyValues::stringOnly(const core::Value& object, std::string_view key) {
    const core::Value& value = object[key];
    return value.isString() ? value : core::Value();
}

core::Value ReplyValues::arrayOnly(const core::Value& object, std::string_view key) {
    const core::Value& value = object[key];
    return value.isArray() ? value : core::Value();
}

core::Value ReplyValues::valueOr(const core::Value& dic, std::string_view key, const core::Value& fallback) {
    const core::Value& value = dic[key];
    // Only null brings in the fallback; an empty string, 0 or false under the key is kept.
    return value.isNull() ? fallback : value;
}

core::Value ReplyValues::percentEncoded(const core::Value& value) {
    // Null is not returned early here, unlike in ReplyFields::percentEncoded; it goes through
    // stringValue() too.
    return core::Value(encoding::URLEncodedString(value.stringValue()));
}

} // namespace lirvo
