/*
 * Reads screen texts and printed log lines by hand-written byte scans that keep no state between
 * calls. The small scan helpers take a byte offset and return the offset where a run ends, or the
 * same offset when nothing matched, and the public checks chain them to recognise amounts, signs,
 * JSON remains, request lines and stay dates. Texts are treated as UTF-8: Chinese words are
 * compared as whole byte sequences, and their bytes count neither as digits nor as letters.
 * Callers of the helpers must keep offsets within the text's length, since std::string::compare
 * throws past it.
 */
#include "explorer/ScreenTextScan.h"

#include "core/PercentEscape.h"
#include "explorer/WirePaths.h"

#include <cstring>
#include <initializer_list>

namespace lirvo::explorer {

namespace {

// Compares plain ASCII ranges, so the locale plays no part and the negative char values of Chinese
// text are harmless here, which std::isdigit does not promise.
bool scanIsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool scanIsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The white space of a pattern's "\s": space, tab, and the line and page breaks.
bool scanIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t scanSkipSpace(const std::string& text, std::size_t at) {
    while (at < text.size() && scanIsSpace(text[at]))
        ++at;
    return at;
}

std::size_t scanSkipDigits(const std::string& text, std::size_t at) {
    while (at < text.size() && scanIsDigit(text[at]))
        ++at;
    return at;
}

// Where an amount starting at `at` ends (digits, then a point and digits if
// any); `at` itself when no digit stands there.
std::size_t scanAmountEnd(const std::string& text, std::size_t at) {
    const std::size_t digits = scanSkipDigits(text, at);
    if (digits == at)
        return at;
    if (digits < text.size() && text[digits] == '.') {
        const std::size_t fraction = scanSkipDigits(text, digits + 1);
        // A point with no digit after it stays outside the amount: "12.5元" ends at offset 4, but
        // "12." ends at 2.
        if (fraction > digits + 1)
            return fraction;
    }
    return digits;
}

bool scanStartsWith(const std::string& text, std::size_t at, const char* part) {
    // An offset equal to the text's length is allowed and simply fails to match a non-empty part,
    // so callers need no end check after skipping spaces or digits.
    return text.compare(at, std::strlen(part), part) == 0;
}

// A " [WORD" mark whose bracket closes later in the line.
bool scanHasMark(const std::string& line, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        const std::string opening = std::string(" [") + word;
        // Only the start of the mark is fixed; more text may stand between the word and its
        // closing bracket.
        const std::size_t at = line.find(opening);
        if (at != std::string::npos && line.find(']', at + opening.size()) != std::string::npos)
            return true;
    }
    return false;
}

// The labels an amount follows on the app's screens.
const char* const kAmountLabels[] = {"订单金额", "担保总额", "费用约", "返"};

// The units a count or an amount is read before.
const char* const kCountUnits[] = {"个", "间", "元", "晚", "分", "张", "条", "公里", "米", "秒", "%"};

// Where `text` ends once the white space and colons before `end` are left out.
std::size_t scanBackOverSpaceAndColons(const std::string& text, std::size_t end) {
    while (end > 0) {
        if (scanIsSpace(text[end - 1]) || text[end - 1] == ':') {
            --end;
        } else if (end >= 3 && text.compare(end - 3, 3, "：") == 0) {
            // The full-width colon takes three bytes in UTF-8, so it is stepped over whole; going
            // back a single byte would cut the character and spoil the label comparison that
            // follows.
            end -= 3;
        } else {
            break;
        }
    }
    return end;
}

bool scanEndsWith(const std::string& text, std::size_t end, const std::string& part) {
    // The length test comes before the subtraction, which would otherwise wrap around for a text
    // shorter than the label.
    return !part.empty() && end >= part.size() && text.compare(end - part.size(), part.size(), part) == 0;
}

} // namespace

bool ScreenTextScan::isAmount(const std::string& text) {
    // The whole text has to be the amount, so "12.50" passes while "12." and "12元" do not. The
    // empty text is ruled out first because its amount end, 0, equals its size.
    return !text.empty() && scanAmountEnd(text, 0) == text.size();
}

bool ScreenTextScan::isNegativeAmount(const std::string& text) {
    // Judges the sign and the form, not the value, so "-0" passes as well as "-3.5"; a lone "-"
    // does not.
    return text.size() > 1 && text[0] == '-' && scanAmountEnd(text, 1) == text.size() && scanIsDigit(text[1]);
}

// Looks for a count in full-width brackets that starts with a minus, such as "（-3）". The closing
// bracket is not required.
bool ScreenTextScan::countsBelowNothing(const std::string& text) {
    static const std::string opening = "（-";
    for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
        const std::size_t next = at + opening.size();
        if (next < text.size() && scanIsDigit(text[next]))
            return true;
    }
    return false;
}

// Tells a minus sign from a hyphen by its neighbours: a digit must follow, and the text's start,
// white space, an opening bracket, a colon or a non-ASCII character must come before. In "2-3" the
// byte before is a digit, so that is a range and not a negative number.
bool ScreenTextScan::signAt(const std::string& text, std::size_t at) {
    if (at >= text.size() || text[at] != '-' || at + 1 >= text.size() || !scanIsDigit(text[at + 1]))
        return false;
    if (at == 0)
        return true;
    // Where char is signed, the bytes of a Chinese character are negative, so without the cast the
    // comparison with 0x80 would never hold.
    const auto before = static_cast<unsigned char>(text[at - 1]);
    return before >= 0x80 || scanIsSpace(text[at - 1]) || before == '(' || before == '[' || before == '{' ||
           before == ':';
}

// Returns the number with its minus, or an empty text when none is found. The first pass looks
// behind currency marks, the second at each remaining signed number that has a unit after it or a
// label before it. A negative number with neither, as in "A -3 B", is passed over. The result is
// the first hit in the order of the search, so an amount behind a mark is preferred to a count
// standing earlier in the text.
std::string ScreenTextScan::negativeCountOrAmount(const std::string& text,
                                                  const std::vector<std::string>& codes) {
    std::vector<std::string> marks = {"¥", "￥"};
    // An empty code would be found at each offset and turn any minus before a digit into a hit.
    for (const std::string& code : codes)
        if (!code.empty())
            marks.push_back(code);
    // After a mark the minus is a sign whatever the mark ends with (a code of digits, "3838-20").
    for (const std::string& mark : marks) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            // A code glued to a number or a word is part of it ("HKD" in "XHKD", "38" in "1838").
            if (at > 0 && (scanIsDigit(text[at - 1]) || scanIsLetter(text[at - 1])))
                continue;
            const std::size_t next = scanSkipSpace(text, at + mark.size());
            // For "¥ -20.5" the space is skipped, next lands on the minus, and "-20.5" is
            // returned.
            if (next + 1 < text.size() && text[next] == '-' && scanIsDigit(text[next + 1]))
                return text.substr(next, scanAmountEnd(text, next + 1) - next);
        }
    }
    for (std::size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1)) {
        if (!signAt(text, at))
            continue;
        const std::size_t end = scanAmountEnd(text, at + 1);
        const std::string number = text.substr(at, end - at);
        // White space may part number and unit: "剩 -3 间" gives "-3", because the unit is looked
        // for after the space.
        const std::size_t unit = scanSkipSpace(text, end);
        for (const char* word : kCountUnits)
            if (scanStartsWith(text, unit, word))
                return number;
        // Covers a label in front, with or without a colon: for "返：-20" the scan backs over the
        // full-width colon and finds "返" right before it.
        const std::size_t before = scanBackOverSpaceAndColons(text, at);
        for (const char* label : kAmountLabels)
            if (scanEndsWith(text, before, label))
                return number;
    }
    return {};
}

// True for a text that stops at the label, such as "费用约：", with no amount of its own. The empty
// text gives false.
bool ScreenTextScan::endsWithAmountLabel(const std::string& text) {
    const std::size_t end = scanBackOverSpaceAndColons(text, text.size());
    for (const char* label : kAmountLabels)
        if (scanEndsWith(text, end, label))
            return true;
    return false;
}

// Finds "nil" as a word of its own, in lower case only. Letters on either side rule it out, as in
// "vanilla", but digits, punctuation and Chinese characters do not, so "共nil间" counts.
bool ScreenTextScan::readsNil(const std::string& text) {
    for (std::size_t at = text.find("nil"); at != std::string::npos; at = text.find("nil", at + 1)) {
        const bool before = at == 0 || !scanIsLetter(text[at - 1]);
        const bool after = at + 3 >= text.size() || !scanIsLetter(text[at + 3]);
        if (before && after)
            return true;
    }
    return false;
}

bool ScreenTextScan::looksLikeJson(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        switch (text[at]) {
        case '{': {
            const std::size_t next = scanSkipSpace(text, at + 1);
            if (next < text.size() && text[next] == '"')
                return true;
            break;
        }
        // The quote that matters is the one closing a key: in "price": 5 it is followed by a colon
        // and then a digit. A colon followed by ordinary words is left alone, so quoted prose does
        // not match.
        case '"': {
            std::size_t next = scanSkipSpace(text, at + 1);
            if (next < text.size() && text[next] == ':') {
                next = scanSkipSpace(text, next + 1);
                if (next < text.size() &&
                    (text[next] == '"' || text[next] == '[' || text[next] == '{' || scanIsDigit(text[next])))
                    return true;
            }
            break;
        }
        case '[': {
            const std::size_t next = scanSkipSpace(text, at + 1);
            if (next < text.size() && text[next] == '{')
                return true;
            break;
        }
        case '\\':
            // The last hex digit sits at at + 5, so this bound covers the five reads after it.
            if (at + 5 < text.size() && text[at + 1] == 'u' &&
                core::PercentEscape::isHexDigit(text[at + 2]) &&
                core::PercentEscape::isHexDigit(text[at + 3]) &&
                core::PercentEscape::isHexDigit(text[at + 4]) &&
                core::PercentEscape::isHexDigit(text[at + 5]))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// Splits "request: GET /v20/search.php page=2" into call "GET /v20/search.php", path
// "/v20/search.php" and rest "page=2". The method must be capital letters followed by one space
// and a slash, otherwise there is no request.
std::optional<ScreenTextScan::Request> ScreenTextScan::request(const std::string& line) {
    static const std::string opening = "request: ";
    if (line.rfind(opening, 0) != 0)
        return std::nullopt;
    std::size_t at = opening.size();
    const std::size_t method = at;
    while (at < line.size() && line[at] >= 'A' && line[at] <= 'Z')
        ++at;
    if (at == method || at + 1 >= line.size() || line[at] != ' ' || line[at + 1] != '/')
        return std::nullopt;
    const std::size_t path = at + 1;
    at = path;
    while (at < line.size() && line[at] != ' ' && line[at] != '?')
        ++at;
    Request request;
    request.call = line.substr(method, at - method);
    request.path = line.substr(path, at - path);
    // Only a space is dropped; after a path that ends at a question mark, rest keeps the mark as
    // its first character.
    if (at < line.size() && line[at] == ' ')
        ++at;
    request.rest = line.substr(at);
    return request;
}

// An arrow counts when a digit, a small letter or a second space follows it; a capital letter or
// the line's end does not. Later arrows are tried too, and the bracketed marks are looked for only
// when no arrow counted.
bool ScreenTextScan::marksFailure(const std::string& line) {
    static const std::string arrow = " -> ";
    for (std::size_t at = line.find(arrow); at != std::string::npos; at = line.find(arrow, at + 1)) {
        const char next = at + arrow.size() < line.size() ? line[at + arrow.size()] : '\0';
        if (scanIsDigit(next) || (next >= 'a' && next <= 'z') || next == ' ')
            return true;
    }
    return scanHasMark(line, {"failed", "dropped", "answer lost", "held"});
}

bool ScreenTextScan::marksUnreadable(const std::string& line) {
    return scanHasMark(line, {"rewritten", "scripted reply"});
}

bool ScreenTextScan::asksFurtherPage(const std::string& fields) {
    static const std::string name = "page=";
    for (std::size_t at = fields.find(name); at != std::string::npos; at = fields.find(name, at + 1)) {
        // The name must start a field, so "perpage=2" is not taken for a page.
        if (at > 0 && fields[at - 1] != ' ')
            continue;
        const std::size_t value = at + name.size();
        const std::size_t end = scanSkipDigits(fields, value);
        // The value must be digits up to the next space or the end, so "page=2x" is skipped and
        // the search goes on.
        if (end == value || (end < fields.size() && fields[end] != ' '))
            continue;
        const std::string number = fields.substr(value, end - value);
        // "page=2" and "page=10" ask for a further page; "page=1" does not, nor does a number with
        // a leading zero. Comparing text means a very long number cannot overflow.
        if (number[0] != '0' && number != "1")
            return true;
    }
    return false;
}

bool ScreenTextScan::backgroundCall(const std::string& call) {
    for (const char* path : {"/interface/hotelpic.php", WirePaths::kStatistics, WirePaths::kUpdateCheck,
                             WirePaths::kAddressOfPosition, WirePaths::kActivity}) {
        // Searches inside the call, so the method in front of the path does not matter.
        if (call.find(path) != std::string::npos)
            return true;
    }
    return false;
}

// Gives check-in month and day, then check-out month and day, as the digits stand: "5月6日入住 ——
// 5月8日离店" yields "5", "6", "5", "8". Other text may surround the phrase, and the numbers are not
// checked against a calendar.
std::optional<std::array<std::string, 4>> ScreenTextScan::stay(const std::string& text) {
    // Month, "月", day, "日入住 —— ", month, "月", day, "日离店", from a run of digits.
    static const char* const words[] = {"月", "日入住 —— ", "月", "日离店"};
    for (std::size_t start = 0; start < text.size(); ++start) {
        // Tries only the first digit of a run; otherwise a failed "12月" would be tried again as
        // "2月".
        if (!scanIsDigit(text[start]) || (start > 0 && scanIsDigit(text[start - 1])))
            continue;
        std::array<std::string, 4> parts;
        std::size_t at = start;
        bool whole = true;
        for (std::size_t part = 0; part < parts.size() && whole; ++part) {
            const std::size_t end = scanSkipDigits(text, at);
            // Each number needs at least one digit and its own word directly behind it; the first
            // miss ends this attempt and the outer loop moves to the next run of digits.
            whole = end > at && scanStartsWith(text, end, words[part]);
            if (whole) {
                parts[part] = text.substr(at, end - at);
                at = end + std::strlen(words[part]);
            }
        }
        if (whole)
            return parts;
    }
    return std::nullopt;
}

// The text must be nothing but digits and the unit: "3间" gives "3", while "共3间" and a bare "间"
// give an empty text.
std::string ScreenTextScan::rooms(const std::string& text) {
    static const std::string room = "间";
    if (text.size() <= room.size() || text.compare(text.size() - room.size(), room.size(), room) != 0)
        return {};
    const std::size_t digits = text.size() - room.size();
    if (scanSkipDigits(text, 0) != digits)
        return {};
    return text.substr(0, digits);
}

} // namespace lirvo::explorer
