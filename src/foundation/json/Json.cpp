/*
 * Runs a throwaway parser or writer per call; a failed parse comes back as null, which cannot be
 * mistaken for success because a bare null is refused.
 */
#include "foundation/json/Json.h"

#include "foundation/json/JsonParser.h"
#include "foundation/json/JsonWriter.h"

namespace lirvo::json {

core::Value JSONValue(std::string_view text) {
    JsonParser parser;
    auto value = parser.objectWithString(text);
    return value ? std::move(*value) : core::Value();
}

std::optional<std::string> JSONRepresentation(const core::Value& value) {
    JsonWriter writer;
    return writer.stringWithObject(value);
}

} // namespace lirvo::json
