#pragma once

#include "connect/HROSDKJSONBase.h"

#include "foundation/json/JsonParser.h"

#include "core/Value.h"

#include <optional>
#include <string_view>

namespace lirvo {

// JSON text to values for the connect layer: objects become dictionaries (a
// later duplicate key replaces an earlier one), arrays arrays, every number a
// decimal kept as its text, true and false booleans, null the null value.
// Failures give nullopt and leave the errors in the trace. One run at a time.
class HROSDKJSONParser final : public HROSDKJSONBase {
public:
    HROSDKJSONParser() = default;

    // Any JSON value at the top; nullopt text stands for no string at all
    // (code 12 "Input was 'nil'").
    std::optional<core::Value> fragmentWithString(std::optional<std::string_view> text) {
        return m_parser.fragmentWithString(text);
    }
    // Only a dictionary or an array at the top; any other value gives code 4
    // "Valid fragment, but not JSON".
    std::optional<core::Value> objectWithString(std::optional<std::string_view> text) {
        return m_parser.objectWithString(text);
    }

protected:
    JsonBase& codec() override { return m_parser; }
    const JsonBase& codec() const override { return m_parser; }

private:
    JsonParser m_parser{kErrorDomain, JsonParser::Numbers::DecimalsOnly};
};

} // namespace lirvo
