/*
 * Small text helpers for searching, phone number cleaning, blank checks and version ordering. The
 * blank checks run the shared UTF-8 decoder over the text, and the version comparison builds on
 * splitAt.
 */
#include "foundation/encoding/StringTools.h"

#include "foundation/encoding/CharacterSets.h"

#include "core/Text.h"

#include <vector>

namespace lirvo::encoding {

namespace {

// Returns at least one part, even for empty text, so callers may read element 0. The parts are
// views and live only as long as the text.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// True for empty text, so both blank checks below accept it.
template <typename Test> bool everyCharacter(std::string_view text, Test test) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!test(characters::decodeNext(text, pos)))
            return false;
    }
    return true;
}

int sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

bool containsString(std::string_view text, std::string_view part) {
    // Without this an empty part would be found at position 0 and count as contained.
    if (part.empty())
        return false;
    return core::text::toLowerAscii(text).find(core::text::toLowerAscii(part)) != std::string::npos;
}

std::string telephoneWithReformat(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '-' && c != ' ' && c != '(' && c != ')')
            out.push_back(c);
    }
    return out;
}

bool isWhitespaceAndNewlines(std::string_view text) {
    return everyCharacter(text, characters::isWhitespaceOrNewline);
}

bool isEmptyOrWhitespace(std::string_view text) {
    return everyCharacter(text, characters::isWhitespace);
}

// Negative when `version` is the earlier one. "2.1a3" against "2.1a5" has equal first parts, then
// 3 < 5 gives -1.
int versionStringCompare(std::string_view version, std::string_view other) {
    auto mine = splitAt(version, 'a');
    auto theirs = splitAt(other, 'a');
    int first = sign(mine[0].compare(theirs[0]));
    if (first != 0)
        return first;
    // With equal first parts, the one with fewer "a" parts is later: "2.1" against "2.1a5" gives
    // 1.
    if (mine.size() != theirs.size())
        return mine.size() < theirs.size() ? 1 : -1;
    if (mine.size() == 1)
        return 0;
    int a = core::text::intValue(mine[1]);
    int b = core::text::intValue(theirs[1]);
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace lirvo::encoding
