#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text helpers that behave as the platform's string class does: lengths and
// positions in UTF-16 code units, prefix number readers, trimming and the
// printf-style formats the client uses.
namespace core::text {

// Number of UTF-16 code units of UTF-8 text (a character outside the BMP counts 2).
std::size_t utf16Length(std::string_view utf8);
// The UTF-8 text of UTF-16 units [start, start + length), clamped to the text.
// A surrogate pair cut in half is dropped rather than split.
std::string utf16Substring(std::string_view utf8, std::size_t start, std::size_t length);
// The first maxUnits UTF-16 units of the text.
std::string utf16Truncate(std::string_view utf8, std::size_t maxUnits);
// UTF-8 to UTF-16 and back (invalid UTF-8 bytes become U+FFFD).
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);
// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);
// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);
// How isValidUtf8 checks long texts: with the widest vector instructions
// the processor has (the default), or a byte at a time, so that tests can
// hold both ways to a plain decoder.
enum class Utf8CheckWidth { Widest, Scalar };
void setUtf8CheckWidthForTesting(Utf8CheckWidth width);
// The length of the bytes without a multi-byte sequence begun at their end
// and not yet finished (text that arrives in pieces is checked up to there).
std::size_t utf8WholeSequencesLength(std::string_view bytes);

// Strips white space and newlines (ASCII and the Unicode spaces) from both ends.
std::string trimWhitespaceAndNewlines(std::string_view text);
// Strips spaces and tabs only.
std::string trimWhitespace(std::string_view text);
// <0, 0, >0 comparing ASCII letters without case.
int caseInsensitiveCompare(std::string_view a, std::string_view b);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
// Replaces every occurrence of `from` (non-empty) by `to`.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Prefix readers: leading white space skipped, an optional sign, the longest
// number prefix; 0 when there is none. Out-of-range integers saturate.
int intValue(std::string_view text);
std::int64_t integerValue(std::string_view text);
float floatValue(std::string_view text);
double doubleValue(std::string_view text);
// YES for a leading "Y", "y", "T", "t" or a non-zero digit (after white space,
// a sign and leading zeros).
bool boolValue(std::string_view text);

// printf formats as the client uses them.
std::string formatF(double value);                 // "%f"   -> "3.140000"
std::string formatFixed(double value, int digits); // "%.Nf"
std::string formatD(std::int64_t value);           // "%d"
std::string format02d(std::int64_t value);         // "%02d"
// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The platform's description of a double: the shortest text that reads back
// to the same value ("%.17g" trimmed), integral values without a point.
std::string describeDouble(double value);

} // namespace core::text
