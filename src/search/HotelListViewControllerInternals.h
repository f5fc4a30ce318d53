#pragma once

// Small helpers the hotel list's files share. Only the hotel list's own
// sources include this.

#include "ui/Color.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace lirvo::hotellist_internal {

inline std::string formatDegrees(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

inline std::string number(std::int32_t value) {
    return std::to_string(value);
}

inline ui::Color rgb(int red, int green, int blue) {
    return ui::Color::colorWithRGB255(red, green, blue);
}

} // namespace lirvo::hotellist_internal
