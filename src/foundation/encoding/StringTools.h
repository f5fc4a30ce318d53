#pragma once

#include <string>
#include <string_view>

// Small tests and clean-ups of text.
namespace lirvo::encoding {

// True when `part` occurs in `text`, ignoring the case of ASCII letters; an
// empty part is never found.
bool containsString(std::string_view text, std::string_view part);
// The telephone number with every "-", " ", "(" and ")" removed.
std::string telephoneWithReformat(std::string_view text);
// True when every character is white space or a line break (so for the empty text).
bool isWhitespaceAndNewlines(std::string_view text);
// True when the text is empty or only white space; a line break is not white space here.
bool isEmptyOrWhitespace(std::string_view text);
// Orders two version strings such as "1.2" and "1.2a3": -1 ascending (`version`
// before `other`), 0 the same, 1 descending. The parts before the first "a"
// compare as plain text; when those match, a version with fewer "a" parts
// orders later, and the numbers after the first "a" decide.
int versionStringCompare(std::string_view version, std::string_view other);

} // namespace lirvo::encoding
