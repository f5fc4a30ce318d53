#pragma once

#include "core/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Base64 of RFC 4648: the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/") with "="
// padding and no line breaks. The one encoder and the one decoder of the platform and the app
// (HTTP authentication, the encoding helpers, the Kite kit's URLs); its readers differ in what
// they forgive, so the decoder takes the reading as a mode.
class Base64 final {
public:
    Base64() = delete;

    enum class Reading {
        // "=" and ASCII white space may stand anywhere, so padding may be left out, and a last
        // group of two or three symbols gives one or two bytes; any other character (and any
        // byte that is not ASCII) refuses the text, as does a last group of one symbol. Empty
        // text (or white space and "=" alone) gives no bytes.
        OptionalPadding,
        // Every byte outside the alphabet and "=" is skipped; what is left must be whole groups
        // of four, at least one: the decoded bytes lose one byte for each "=" at the end, two at
        // most.
        WholeGroups,
    };

    // 4 x ceiling(n / 3) characters; "" for no bytes.
    static std::string encode(const std::uint8_t* bytes, std::size_t length);
    static std::string encode(const Bytes& bytes) { return encode(bytes.data(), bytes.size()); }
    static std::string encode(std::string_view bytes) {
        return encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

    // The bytes the text encodes, read by `reading`; none when the text is refused.
    static std::optional<Bytes> decode(std::string_view text, Reading reading);
};

} // namespace core
