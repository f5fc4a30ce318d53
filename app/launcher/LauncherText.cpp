#include "launcher/LauncherText.h"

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
    std::string text;
    for (char c : value) {
        if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else
            text += c;
    }
    return text;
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
