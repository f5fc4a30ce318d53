/*
 * Reads a colour out, as separate numbers or as text.
 */
#include "ui/Color.h"

#include "ui/Geometry.h"

#include <cmath>

namespace ui {

bool Color::getRed(double* red, double* green, double* blue, double* alpha) const {
    // Callers pass null for a component they don't need.
    if (red) {
        *red = m_red;
    }
    if (green) {
        *green = m_green;
    }
    if (blue) {
        *blue = m_blue;
    }
    if (alpha) {
        *alpha = m_alpha;
    }
    return true;
}

std::string Color::description() const {
    // Halves round away from zero: 0.5 gives 127.5, shown as 128.
    auto byte = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
    return "rgba(" + byte(m_red) + "," + byte(m_green) + "," + byte(m_blue) + "," + formatNumber(m_alpha) +
           ")";
}

} // namespace ui
