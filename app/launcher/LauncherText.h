#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo::launcher::launcherText {

// The items with `separator` between them.
std::string join(const std::vector<std::string>& items, const char* separator);
// A text of the screen or a field value on one line, nothing in it a terminal acts on or that
// prints as nothing: line breaks, tabs, controls, format characters and fillers written as
// escapes (world::ShownText::escaped).
std::string oneLine(const std::string& value);
// Every `from` in the text replaced by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
// The words of a text, split at blanks and tabs.
std::vector<std::string> words(const std::string& text);
// A user's word as the launcher echoes it: whole up to kEchoedCharacters characters, else its first
// ones and "… (N bytes)", N the whole word's size, so no input fills a line.
constexpr std::size_t kEchoedCharacters = 80;
std::string shortened(const std::string& word);
// The longest line a script or the prompt takes (bytes): a file given or pasted by mistake is refused
// by its size, never read as a command.
constexpr std::size_t kLongestLine = 65536;
// What keeps a line of a script or of the prompt from being read as a command, the same for both
// ("" for nothing): past kLongestLine, NUL bytes (UTF-16 text without a byte-order mark), bytes that
// are not UTF-8, a byte-order mark (which no one sees: `scroll-to-end` read as an unknown command).
// It names the fault and never echoes the line.
std::string lineFault(std::string_view line);
// What refuses a line holding bytes that are not UTF-8.
constexpr const char* kNotUtf8 = "the line holds bytes that are not UTF-8 text (lines are read as UTF-8)";
// What refuses a line of `bytes` past kLongestLine.
std::string tooLong(std::size_t bytes);
// The name of `names` the word is most likely a slip of ("tapp": tap; "scroll": scroll-to-end, the
// one name it begins); "" for none. At most two slips and fewer than half the word's letters; a word
// longer than every name by the slips allowed costs nothing, whatever its size.
std::string nearestWord(const std::string& word, const std::vector<std::string>& names);
// The text with each echo of `value`, and of each comma-separated part of it, shortened as the
// launcher echoes a word (a refusal of a value of 100 KB once echoed it whole).
std::string echoBounded(std::string text, const std::string& value);
// How many columns a terminal gives the UTF-8 text: two for a wide character (Chinese, Japanese and
// Korean characters, full-width forms), none for a combining mark, one for any other.
std::size_t columns(const std::string& text);
// `head` and the items with " | " between them, as lines of at most `width` columns: an item that
// does not fit starts the next line, which begins with "| " under the head's end (its items stand
// under the first line's). An item is never split: one wider than a line stands alone on it.
std::vector<std::string> wrapped(const std::string& head, const std::vector<std::string>& items,
                                 std::size_t width);

} // namespace lirvo::launcher::launcherText
