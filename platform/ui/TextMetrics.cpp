/*
 * Measures and wraps text by plain arithmetic on code points. UTF-8 input is decoded into an
 * array, cut into paragraphs at "\n", and each paragraph is broken into [begin, end) index ranges
 * over that array. One public path turns the ranges back into UTF-8 lines, the other counts and
 * measures them. Both use the same wrapping routine, except when a single line is asked for, so
 * their breaks agree for equal font, width and mode. No state is kept between calls.
 */
#include "ui/TextMetrics.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Joins surrogate pairs so that an emoji is one element and advances once: 0xD83D 0xDE00 becomes
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is kept as it is.
std::u32string codePoints(std::string_view text) {
    std::u16string units = core::text::toUtf16(text);
    std::u32string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

std::string utf8(const std::u32string& cps, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        core::text::appendUtf8(out, cps[i]);
    }
    return out;
}

double widthOf(const std::u32string& cps, std::size_t begin, std::size_t end, const Font& font) {
    double w = 0;
    for (std::size_t i = begin; i < end; ++i) {
        w += TextMetrics::advance(cps[i], font);
    }
    return w;
}

// Width without the spaces at the end of a line.
double visibleWidth(const std::u32string& cps, std::size_t begin, std::size_t end, const Font& font) {
    while (end > begin && cps[end - 1] == U' ') {
        --end;
    }
    return widthOf(cps, begin, end, font);
}

// Breaks one paragraph (no "\n") into [begin, end) ranges.
void wrapParagraph(const std::u32string& cps, std::size_t begin, std::size_t end, const Font& font,
                   double width, LineBreakMode mode, std::vector<std::pair<std::size_t, std::size_t>>& out) {
    // An empty paragraph still takes a line, so "a\n\nb" gives three ranges.
    if (begin == end) {
        out.emplace_back(begin, end);
        return;
    }
    std::size_t lineStart = begin;
    while (lineStart < end) {
        // The longest run that fits, at least one character.
        double w = 0;
        std::size_t i = lineStart;
        // While this equals lineStart, no break has been found on the line.
        std::size_t lastBreak = lineStart; // a position a line may end at (exclusive)
        bool overflow = false;
        for (; i < end; ++i) {
            char32_t cp = cps[i];
            double adv = TextMetrics::advance(cp, font);
            if (mode != LineBreakMode::CharacterWrap) {
                // Noted before the overflow test, so a wide character that does not fit can itself
                // start the next line.
                if (TextMetrics::isWide(cp) && i > lineStart) {
                    lastBreak = i; // before a wide character
                }
            }
            // A space never overflows, and the first character is taken even when it is too wide,
            // so every pass moves forward, also at width 0. At size 10 and width 20, "ab cde"
            // reaches 20 with "c" and overflows at "d".
            if (cp != U' ' && w + adv > width && i > lineStart) {
                overflow = true;
                break;
            }
            w += adv;
            if (mode != LineBreakMode::CharacterWrap && (cp == U' ' || TextMetrics::isWide(cp))) {
                lastBreak = i + 1; // after a space or a wide character
            }
        }
        if (!overflow) {
            out.emplace_back(lineStart, end);
            return;
        }
        std::size_t lineEnd = i;
        // Goes back to the last break: "ab cde" above ends after the space and "cde" moves down
        // whole. Without a break the line ends where it overflowed, so "abcdef" splits into "abcd"
        // and "ef".
        if (mode != LineBreakMode::CharacterWrap && lastBreak > lineStart) {
            lineEnd = lastBreak;
        }
        std::size_t shownEnd = lineEnd;
        while (shownEnd > lineStart && cps[shownEnd - 1] == U' ') {
            --shownEnd; // the spaces a line breaks at are not part of it
        }
        out.emplace_back(lineStart, shownEnd);
        lineStart = lineEnd;
        while (lineStart < end && cps[lineStart] == U' ') {
            ++lineStart; // the spaces a line broke at are not carried over
        }
    }
}

} // namespace

// Both ends of each range are included. The answer drives the advance and the line breaks alike,
// so a changed range alters measured widths and wrapping together.
bool TextMetrics::isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
           (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
           (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

double TextMetrics::advance(char32_t cp, const Font& font) {
    return (isWide(cp) ? 1.0 : 0.5) * font.pointSize();
}

// Meant for text without "\n", which would advance here like any narrow character. Spaces at the
// end count, unlike in sizeOfText.
double TextMetrics::lineWidth(std::string_view text, const Font& font) {
    std::u32string cps = codePoints(text);
    return widthOf(cps, 0, cps.size(), font);
}

std::vector<std::string> TextMetrics::lines(std::string_view text, const Font& font, double width,
                                            LineBreakMode mode) {
    std::u32string cps = codePoints(text);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t start = 0;
    // Runs one step past the last character to close the final paragraph. Empty text therefore
    // gives one empty line, and so does the part after a closing "\n".
    for (std::size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == U'\n') {
            wrapParagraph(cps, start, i, font, width, mode, ranges);
            start = i + 1;
        }
    }
    std::vector<std::string> out;
    out.reserve(ranges.size());
    for (auto [b, e] : ranges) {
        out.push_back(utf8(cps, b, e));
    }
    return out;
}

Size TextMetrics::sizeOfText(std::string_view text, const Font& font) {
    return sizeOfText(text, font, Size{kUnbounded, kUnbounded});
}

Size TextMetrics::sizeOfText(std::string_view text, const Font& font, Size constraint, LineBreakMode mode,
                             int maxLines) {
    if (text.empty()) {
        return {};
    }
    std::u32string cps = codePoints(text);
    // A width of zero or less means no limit.
    double width = constraint.width > 0 ? constraint.width : kUnbounded;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == U'\n') {
            if (maxLines == 1) {
                ranges.emplace_back(start, i); // one line: no wrapping, clipped below
                break;
            }
            wrapParagraph(cps, start, i, font, width, mode, ranges);
            start = i + 1;
        }
    }
    double lineHeight = font.lineHeight();
    std::size_t count = ranges.size();
    if (maxLines > 0) {
        count = std::min<std::size_t>(count, static_cast<std::size_t>(maxLines));
    }
    if (constraint.height > 0 && std::isfinite(constraint.height)) {
        // Only whole lines count: a height of 40 with 15-point lines holds 2. The small term keeps
        // an exact multiple from losing a line to rounding error.
        auto fit = static_cast<std::size_t>(std::floor(constraint.height / lineHeight + 1e-9));
        count = std::min(count, std::max<std::size_t>(fit, 1));
    }
    double widest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        widest = std::max(widest, visibleWidth(cps, ranges[i].first, ranges[i].second, font));
    }
    // The small term stops a sum a hair above 30 from becoming 31. The limit applies after
    // rounding up, so a clipped line of 50 within 40.5 reports 40.5, not a whole point.
    widest = std::min(std::ceil(widest - 1e-9), width);
    return {widest, lineHeight * static_cast<double>(count)};
}

} // namespace ui
