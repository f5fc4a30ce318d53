#pragma once

#include <string>
#include <string_view>

namespace lirvo::world {

// Text from outside the launcher (a pasteboard's name, owner and types, a
// text item, a URL another app opened, a peer's line) as the transcript prints
// it: on one line, and with nothing a terminal would act on. Every control
// character is written in one visible form: LF, CR and TAB as \n, \r and \t;
// the other C0 controls, DEL and a byte that is no UTF-8 as \xNN (\x1b for
// ESC); the C1 controls, the line and paragraph separators and the
// bidirectional controls as \uNNNN (\u0085, \u2028, \u202e). An item could
// otherwise erase or overwrite the transcript's lines, ring the bell, or
// show its text reversed.
class ShownText final {
public:
    ShownText() = delete;

    // The text with its control characters escaped; the rest as it is.
    static std::string escaped(std::string_view text);
    // The same in double quotes, a quote and a backslash escaped as well.
    static std::string quoted(std::string_view text);
};

} // namespace lirvo::world
