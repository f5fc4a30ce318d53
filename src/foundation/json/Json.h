#pragma once

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

// The string and object conveniences of the JSON library: each call makes a
// fresh parser or writer, so they may be used from any thread, and the error
// trail goes with it.
namespace lirvo::json {

// The dictionary or array that `text` holds; null for anything else (an HTML
// error page, an empty body, a bare number), silently.
core::Value JSONValue(std::string_view text);

// Compact JSON text of a dictionary or an array; nullopt when the value has
// no JSON form.
std::optional<std::string> JSONRepresentation(const core::Value& value);

} // namespace lirvo::json
