#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lirvo::launcher::launcherText {

// The items with `separator` between them.
std::string join(const std::vector<std::string>& items, const char* separator);
// A field value on one line: line breaks and tabs written as escapes.
std::string oneLine(const std::string& value);
// Every `from` in the text replaced by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
// The words of a text, split at blanks and tabs.
std::vector<std::string> words(const std::string& text);
// A user's word as the launcher echoes it: whole up to kEchoedCharacters characters, else its first
// ones and "… (N bytes)", N the whole word's size, so no input fills a line.
constexpr std::size_t kEchoedCharacters = 80;
std::string shortened(const std::string& word);
// How many columns a terminal gives the UTF-8 text: two for a wide character (Chinese, Japanese and
// Korean characters, full-width forms), none for a combining mark, one for any other.
std::size_t columns(const std::string& text);
// `head` and the items with " | " between them, as lines of at most `width` columns: an item that
// does not fit starts the next line, which begins with "| " under the head's end (its items stand
// under the first line's). An item is never split: one wider than a line stands alone on it.
std::vector<std::string> wrapped(const std::string& head, const std::vector<std::string>& items,
                                 std::size_t width);

} // namespace lirvo::launcher::launcherText
