#pragma once

#include "connect/HXJCValue.h"
#include "core/Bytes.h"
#include "core/Error.h"

#include <cstdint>
#include <string>

namespace lirvo {

// The one-shot reading forms on strings and data: each makes a decoder with
// the options, parses once and tears the decoder's state (and cache) down at
// once. Any thread may call them.
namespace HXJSONCodecDeserializing {

// Text that is not valid UTF-8 fails with "An error occurred converting the
// contents of a NSString to UTF8.".
HXJCValue objectFromJSONString(const std::string& string);
HXJCValue objectFromJSONStringWithParseOptions(const std::string& string, std::uint32_t parseOptions,
                                               core::Error* error = nullptr);
HXJCValue mutableObjectFromJSONString(const std::string& string);
HXJCValue mutableObjectFromJSONStringWithParseOptions(const std::string& string, std::uint32_t parseOptions,
                                                      core::Error* error = nullptr);

HXJCValue objectFromJSONData(const core::Bytes& data);
HXJCValue objectFromJSONDataWithParseOptions(const core::Bytes& data, std::uint32_t parseOptions,
                                             core::Error* error = nullptr);
HXJCValue mutableObjectFromJSONData(const core::Bytes& data);
HXJCValue mutableObjectFromJSONDataWithParseOptions(const core::Bytes& data, std::uint32_t parseOptions,
                                                    core::Error* error = nullptr);

} // namespace HXJSONCodecDeserializing

} // namespace lirvo
