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
// ones and "… (N bytes)", N the whole word's size, so no input fills a line; made visible().
constexpr std::size_t kEchoedCharacters = 80;
std::string shortened(const std::string& word);
// The text as the launcher shows what it was given: each control character written as the
// transcript writes it (world::ShownText: \n, \x1b, \u202e), and each blank other than the plain
// space and each character no one sees (isUnseen) as \uNNNN, so nothing given acts on the terminal
// or hides in a line.
std::string visible(std::string_view text);
// A user's text shortened, in double quotes, its quotes and backslashes escaped, made visible.
std::string quoted(const std::string& text);
// What isUnseen says of a character.
enum class Unseen {
    kNo,
    kBlank,     // a blank other than the plain space: U+00A0, U+3000 and the rest of Unicode's spaces
    kInvisible, // a format character (U+200B, U+200F, U+FEFF, ...) or a filler, which no one sees
};
Unseen isUnseen(char32_t character);
// "U+00A0 (NO-BREAK SPACE)": the character's code and its Unicode name.
std::string characterName(char32_t character);
// The code point of the UTF-8 character at `at` and its length in bytes (a byte that is no UTF-8
// as itself, 1 byte long).
char32_t characterAt(std::string_view text, std::size_t at, std::size_t* length);
// The longest line a script or the prompt takes (bytes): a file given or pasted by mistake is refused
// by its size, never read as a command.
constexpr std::size_t kLongestLine = 65536;
// What keeps a line of a script or of the prompt from being read as a command, the same for both
// ("" for nothing): past kLongestLine, NUL bytes (UTF-16 text without a byte-order mark), bytes that
// are not UTF-8, a byte-order mark (which no one sees: `scroll-to-end` read as an unknown command),
// line ends within it (a paste of several lines: refused whole, naming how many and the first; a
// script's reader takes a CR first). It names the fault and never echoes the line.
std::string lineFault(std::string_view line);
// What refuses a line holding bytes that are not UTF-8.
constexpr const char* kNotUtf8 = "the line holds bytes that are not UTF-8 text (lines are read as UTF-8)";
// What refuses a line of `bytes` past kLongestLine.
std::string tooLong(std::size_t bytes);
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
