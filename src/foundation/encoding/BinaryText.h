#pragma once

#include "core/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

// Bytes as hexadecimal or Base64 text and back.
namespace lirvo::encoding {

// Two lower-case hex digits per byte, high nibble first.
std::string stringWithHexBytes1(const core::Bytes& data);
// Two upper-case hex digits per byte, high nibble first.
std::string stringWithHexBytes2(const core::Bytes& data);
std::string base16Encoding(const core::Bytes& data);
// Bytes from hex text: case is ignored and spaces are removed; an odd number
// of digits or a character that is not a hex digit gives nullopt.
std::optional<core::Bytes> dataFromHex16String(std::string_view text);

// Base64 (RFC 4648) with "=" padding and no line breaks.
std::string base64Encoding(const core::Bytes& data);
// Bytes from Base64 text. White space and "=" are skipped wherever they
// stand, so padding is optional; a character outside the alphabet, non-ASCII
// text or a lone symbol in the last group gives nullopt.
std::optional<core::Bytes> dataWithBase64EncodedString(std::string_view text);

} // namespace lirvo::encoding
