#pragma once

#include <string>
#include <string_view>

namespace lirvo::world {

// Text from outside the launcher (a pasteboard's name, owner and types, a
// text item, a URL another app opened, a peer's line) as the transcript prints
// it: on one line, with nothing a terminal would act on and nothing that
// prints as nothing. Every such character is written in one visible form: LF,
// CR and TAB as \n, \r and \t; the other C0 controls, DEL and a byte that is
// no UTF-8 as \xNN (\x1b for ESC); the C1 controls, the line and paragraph
// separators, every format character (general category Cf:
// FormatCharacterTable.h, made from the Unicode data by
// scripts/make-format-characters) and the fillers (U+115F, U+1160, U+2800,
// U+3164, U+FFA0) as \uNNNN, or \UNNNNNNNN past U+FFFF (\u0085, \u2028,
// \u202e, \u200b, \ufeff, \U000e0001). An item could otherwise erase or
// overwrite the transcript's lines, ring the bell, show its text reversed, or
// pass for another: a board named "finch\u200b_register" printed as
// finch_register. Joiners print escaped too, so a transcript says each
// character a text holds.
class ShownText final {
public:
    ShownText() = delete;

    // The text with its control characters escaped; the rest as it is.
    static std::string escaped(std::string_view text);
    // The same in double quotes, a quote and a backslash escaped as well.
    static std::string quoted(std::string_view text);
};

} // namespace lirvo::world
