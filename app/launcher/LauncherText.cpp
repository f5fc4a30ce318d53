#include "launcher/LauncherText.h"

#include "core/Hex.h"
#include "core/Text.h"
#include "world/ShownText.h"

#include <algorithm>
#include <sstream>
#include <unicode/uchar.h>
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

namespace {

// The word's first kEchoedCharacters characters and its size, as it is.
std::string cut(const std::string& word) {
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

} // namespace

std::string shortened(const std::string& word) {
    return visible(cut(word));
}

Unseen isUnseen(char32_t character) {
    // The fillers of Hangul, which are letters by their category and show nothing.
    if (character == 0x115F || character == 0x1160 || character == 0x3164 || character == 0xFFA0)
        return Unseen::kInvisible;
    switch (u_charType(static_cast<UChar32>(character))) {
    case U_SPACE_SEPARATOR:
        return character == U' ' ? Unseen::kNo : Unseen::kBlank;
    case U_FORMAT_CHAR:
        return Unseen::kInvisible;
    default:
        return Unseen::kNo;
    }
}

std::string characterName(char32_t character) {
    char name[128] = {};
    UErrorCode failure = U_ZERO_ERROR;
    u_charName(static_cast<UChar32>(character), U_UNICODE_CHAR_NAME, name, sizeof name, &failure);
    const std::string code =
        "U+" + core::Hex::digits(character, character > 0xFFFF ? 6 : 4, core::Hex::Case::Upper);
    return U_SUCCESS(failure) && name[0] != '\0' ? code + " (" + name + ")" : code;
}

char32_t characterAt(std::string_view text, std::size_t at, std::size_t* length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (at + size > text.size() || size == 1) {
        *length = 1;
        return lead;
    }
    char32_t c = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            *length = 1;
            return lead;
        }
        c = (c << 6) | (next & 0x3F);
    }
    *length = size;
    return c;
}

std::string visible(std::string_view text) {
    const std::string escaped = world::ShownText::escaped(text);
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t at = 0; at < escaped.size();) {
        std::size_t length = 1;
        const char32_t c = characterAt(escaped, at, &length);
        if (c >= 0x80 && isUnseen(c) != Unseen::kNo)
            out += "\\u" + core::Hex::digits(c, c > 0xFFFF ? 6 : 4);
        else
            out.append(escaped, at, length);
        at += length;
    }
    return out;
}

std::string quoted(const std::string& text) {
    std::string escaped;
    for (char c : cut(text)) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return "\"" + visible(escaped) + "\"";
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
    // A paste of several lines comes as one line holding their ends: none of it runs (a transcript
    // pasted holds its "== 3. ..." lines; part of a journey run leaves the service half-changed).
    if (const std::size_t first = line.find_first_of("\r\n"); first != std::string_view::npos) {
        std::size_t lines = 1;
        for (std::size_t at = first; at < line.size(); ++at)
            if (line[at] == '\n' || (line[at] == '\r' && (at + 1 == line.size() || line[at + 1] != '\n')))
                ++lines;
        return "the line holds " + std::to_string(lines) + " lines (a paste of several?), the first " +
               quoted(std::string(line.substr(0, first))) +
               ": none of them runs; to run several lines, put them in a file and give it with --script FILE";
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
