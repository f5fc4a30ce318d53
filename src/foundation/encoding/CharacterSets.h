#pragma once

#include <string_view>

// The platform's white-space character sets, over UTF-8 text.
namespace lirvo::encoding::characters {

// Marks a byte that does not start a well-formed UTF-8 character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The character at `pos` (kInvalid for a malformed byte); advances past it.
char32_t decodeNext(std::string_view text, std::size_t& pos);
// Spaces (general category Zs) and the tab.
bool isWhitespace(char32_t c);
// The above, line feed to carriage return, U+0085, and the line and paragraph separators.
bool isWhitespaceOrNewline(char32_t c);

} // namespace lirvo::encoding::characters
