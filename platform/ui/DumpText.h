#pragma once

#include <string>
#include <string_view>

namespace ui {

// A text as the one-line dumps print it: in double quotes, with every line
// break, tab, other control character, quote and backslash escaped ("\n",
// "\r", "\t", "\"", "\\", "\u0007"; the line and paragraph separators
// U+2028 and U+2029 too), so each view stays on one line whatever it shows.
std::string quotedForDump(std::string_view text);

} // namespace ui
