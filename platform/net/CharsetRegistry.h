#pragma once

#include "core/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The platform's string-encoding numbers. Response bodies are decoded with
// one of these, chosen from the "charset" of "Content-Type".
namespace StringEncoding {
inline constexpr std::uint32_t kASCII = 1;
inline constexpr std::uint32_t kJapaneseEUC = 3;
inline constexpr std::uint32_t kUTF8 = 4;
inline constexpr std::uint32_t kISOLatin1 = 5;
inline constexpr std::uint32_t kShiftJIS = 8;
inline constexpr std::uint32_t kISOLatin2 = 9;
inline constexpr std::uint32_t kUnicode = 10; // UTF-16 with a byte-order mark
inline constexpr std::uint32_t kWindowsCP1251 = 11;
inline constexpr std::uint32_t kWindowsCP1252 = 12;
inline constexpr std::uint32_t kWindowsCP1253 = 13;
inline constexpr std::uint32_t kWindowsCP1254 = 14;
inline constexpr std::uint32_t kWindowsCP1250 = 15;
inline constexpr std::uint32_t kISO2022JP = 21;
inline constexpr std::uint32_t kMacOSRoman = 30;
inline constexpr std::uint32_t kUTF16BigEndian = 0x90000100;
inline constexpr std::uint32_t kUTF16LittleEndian = 0x94000100;
inline constexpr std::uint32_t kUTF32 = 0x8c000100;
inline constexpr std::uint32_t kUTF32BigEndian = 0x98000100;
inline constexpr std::uint32_t kUTF32LittleEndian = 0x9c000100;
inline constexpr std::uint32_t kGBK = 0x80000631;
inline constexpr std::uint32_t kGB18030 = 0x80000632;
inline constexpr std::uint32_t kEUCCN = 0x80000930; // "gb2312"
inline constexpr std::uint32_t kEUCKR = 0x80000940;
inline constexpr std::uint32_t kKOI8R = 0x80000A02;
inline constexpr std::uint32_t kBig5 = 0x80000A03;
// What a name the registry does not know turns into.
inline constexpr std::uint32_t kInvalid = 0xFFFFFFFF;
} // namespace StringEncoding

// IANA character-set names to string encodings and back, and text decoding
// and encoding in those encodings (through iconv where it is not UTF-8,
// ASCII or ISO Latin-1). Text inside the program is always UTF-8.
class CharsetRegistry final {
public:
    // Case-insensitive, surrounding white space and quotes ignored;
    // StringEncoding::kInvalid for a name it does not know.
    static std::uint32_t encodingForIanaName(std::string_view name);
    // The preferred IANA name; empty for an unknown encoding.
    static std::string ianaNameForEncoding(std::uint32_t encoding);

    // The UTF-8 text of bytes in the encoding; nullopt when the bytes are not
    // valid in it or the encoding is unknown.
    static std::optional<std::string> decode(std::string_view bytes, std::uint32_t encoding);
    static std::optional<std::string> decode(const core::Bytes& bytes, std::uint32_t encoding) {
        return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), encoding);
    }
    // The bytes of UTF-8 text in the encoding; nullopt when the text has a
    // character the encoding cannot hold (or is not valid UTF-8).
    static std::optional<core::Bytes> encode(std::string_view utf8, std::uint32_t encoding);
};

} // namespace net
