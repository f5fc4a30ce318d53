#pragma once

#include "ui/Font.h"
#include "ui/Geometry.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

enum class LineBreakMode {
    WordWrap = 0,
    CharacterWrap,
    Clip,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle
};

// How much room text takes. The kit draws no glyphs, so this is a fixed,
// documented metric that tests can compute by hand:
//   - a wide character (CJK ideographs and kana, Hangul, full-width forms such
//     as "￥" and "（", and emoji) advances 1.0 x the font size;
//   - every other character advances 0.5 x the font size;
//   - a line is ceil(1.2 x size) high (Font::lineHeight);
//   - "\n" starts a new line;
//   - word wrapping breaks after a space or on either side of a wide
//     character, and inside a word only when the word alone is too wide;
//     character wrapping breaks anywhere; the clipping and truncating modes
//     wrap as word wrapping does when more than one line is allowed;
//   - spaces at the end of a wrapped line take no room;
//   - a measured width is rounded up to a whole point.
class TextMetrics final {
public:
    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

    static bool isWide(char32_t codePoint);
    static double advance(char32_t codePoint, const Font& font);
    // The width of one line of text, not rounded.
    static double lineWidth(std::string_view text, const Font& font);

    // The text broken into the lines it takes within `width`.
    static std::vector<std::string> lines(std::string_view text, const Font& font, double width,
                                          LineBreakMode mode = LineBreakMode::WordWrap);

    // Unbounded: every paragraph on one line.
    static Size sizeOfText(std::string_view text, const Font& font);
    // Within a size: as many whole lines as the height holds (always at least
    // one), at most `maxLines` when that is above 0. Empty text measures zero.
    static Size sizeOfText(std::string_view text, const Font& font, Size constraint,
                           LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0);
};

} // namespace ui
