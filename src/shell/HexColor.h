#pragma once

#include "ui/Color.h"

#include <string_view>

// Design colours written as hexadecimal text ("#FF8800", "0xf56a0c").
namespace lirvo::hexColor {

// Blanks and line ends around the text are ignored, letters may be of either
// case, and one leading "0x" and then one leading "#" are dropped. Six
// hexadecimal digits left give red, green and blue, opaque; anything else
// (fewer than six characters to begin with, another count after the
// prefixes) gives the clear colour. A pair that is not two hexadecimal digits
// gives that component 0.
ui::Color colorWithHexString(std::string_view text);

} // namespace lirvo::hexColor
