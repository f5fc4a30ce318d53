#include "launcher/LauncherText.h"

#include "core/Text.h"
#include "world/ShownText.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace lirvo::launcher::launcherText {

std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty())
            text += separator;
        text += item;
    }
    return text;
}

std::string oneLine(const std::string& value) {
    return world::ShownText::escaped(value);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty())
        return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

std::string shortened(const std::string& word) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < word.size(); ++characters) {
        if (characters == kEchoedCharacters)
            return word.substr(0, at) + "… (" + std::to_string(word.size()) + " bytes)";
        // A character's bytes stay together: its lead byte and up to three continuation bytes.
        const std::size_t lead = at++;
        while (at < word.size() && at - lead < 4 && (static_cast<unsigned char>(word[at]) & 0xC0) == 0x80)
            ++at;
    }
    return word;
}

std::string nearestWord(const std::string& word, const std::vector<std::string>& names) {
    // At most two slips, and fewer than half the word's letters: "xyz" is no slip of "tap".
    std::size_t best = std::min<std::size_t>(3, (word.size() + 1) / 2);
    // A word longer than every command by the slips allowed is a slip of none: no table is built,
    // whatever its size.
    std::size_t longest = 0;
    for (const std::string& name : names)
        longest = std::max(longest, name.size());
    if (word.size() >= longest + best)
        return {};
    // Typing slips: a letter too many, too few or another, two letters swapped (each costs 1); the
    // table's last three rows are all the count needs.
    auto distance = [](const std::string& a, const std::string& b) {
        std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j)
            last[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] != b[j - 1])});
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    row[j] = std::min(row[j], before[j - 2] + 1);
            }
            std::swap(before, last);
            std::swap(last, row);
        }
        return last[b.size()];
    };
    std::string nearest;
    std::vector<std::string> beginning; // the commands the word begins ("scroll": scroll-to-end)
    for (const std::string& name : names) {
        if (word.size() >= 3 && name.rfind(word, 0) == 0)
            beginning.push_back(name);
        // The lengths' difference is slips already: a command that far off is not counted.
        const std::size_t apart =
            word.size() > name.size() ? word.size() - name.size() : name.size() - word.size();
        if (apart >= best)
            continue;
        if (const std::size_t d = distance(word, name); d < best) {
            best = d;
            nearest = name;
        }
    }
    if (nearest.empty() && beginning.size() == 1)
        return beginning.front();
    return nearest;
}

std::string echoBounded(std::string text, const std::string& value) {
    std::vector<std::string> parts{value};
    for (std::size_t begin = 0; begin <= value.size();) {
        const std::size_t comma = std::min(value.find(',', begin), value.size());
        parts.push_back(value.substr(begin, comma - begin));
        begin = comma + 1;
    }
    for (const std::string& part : parts)
        if (shortened(part) != part)
            text = replaceAll(std::move(text), part, shortened(part));
    return text;
}

std::string tooLong(std::size_t bytes) {
    return "the line is " + std::to_string(bytes) + " bytes long, past the " + std::to_string(kLongestLine) +
           " bytes a line may hold";
}

std::string lineFault(std::string_view line) {
    if (line.size() > kLongestLine)
        return tooLong(line.size());
    if (line.find('\0') != std::string_view::npos)
        return "the line holds NUL bytes: UTF-16 text without a byte-order mark, most likely (lines are read "
               "as UTF-8)";
    if (!core::text::isValidUtf8(line))
        return kNotUtf8;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (const std::size_t at = line.find(kByteOrderMark); at != std::string_view::npos) {
        std::size_t characters = 1;
        for (std::size_t i = 0; i < at; ++i)
            characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return "the line holds a byte-order mark (U+FEFF, which no one sees) at its character " +
               std::to_string(characters) + ": delete it";
    }
    return {};
}

namespace {

// The wide characters' blocks (East Asian Width W and F), in order.
constexpr std::pair<char32_t, char32_t> kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

std::size_t columnsOf(char32_t c) {
    // Combining marks take no column of their own.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F))
        return 0;
    for (const auto& [first, last] : kWide)
        if (c >= first && c <= last)
            return 2;
    return 1;
}

} // namespace

std::size_t columns(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        count += columnsOf(c);
        at += length;
    }
    return count;
}

std::vector<std::string> wrapped(const std::string& head, const std::vector<std::string>& items,
                                 std::size_t width) {
    // A line that goes on starts with the separator, under the head's last two columns, so its
    // items stand under the first line's.
    constexpr const char* kBetween = " | ";
    const std::size_t headColumns = columns(head);
    const std::string goesOn = std::string(headColumns > 2 ? headColumns - 2 : 0, ' ') + "| ";
    std::vector<std::string> lines;
    std::string line = head;
    std::size_t used = headColumns;
    bool empty = true; // no item on the line yet
    for (const std::string& item : items) {
        const std::size_t itemColumns = columns(item);
        if (!empty && used + 3 + itemColumns > width) {
            lines.push_back(line);
            line = goesOn;
            used = goesOn.size();
            empty = true;
        }
        if (!empty) {
            line += kBetween;
            used += 3;
        }
        line += item;
        used += itemColumns;
        empty = false;
    }
    lines.push_back(line);
    return lines;
}

} // namespace lirvo::launcher::launcherText
