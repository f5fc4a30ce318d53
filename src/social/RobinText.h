#pragma once

#include <cstddef>
#include <string_view>

namespace lirvo::robin_text {

// The length of a text as the Robin side counts it, over its UTF-16 units:
// blanks (space and tab) and narrow units (127 or below) count half, wide
// units (above 127, a full-width space too) one; a text of blanks only is 0.
std::size_t rb_wordCount(std::string_view text);

} // namespace lirvo::robin_text
