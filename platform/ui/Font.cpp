/*
 * Works out weight, line height and dump text from the font's name and size alone.
 */
#include "ui/Font.h"

#include "core/Text.h"
#include "ui/Geometry.h"

#include <cmath>

namespace ui {

bool Font::isBold() const {
    return m_name == kBoldSystemFontName ||
           core::text::toLowerAscii(m_name).find("bold") != std::string::npos;
}

// At the default 17 points, 20.4 rounds up to 21.
double Font::lineHeight() const {
    // The epsilon keeps 1.2 x 15 (17.999...) at 18 rather than 19.
    return std::ceil(1.2 * m_pointSize - 1e-9);
}

std::string Font::description() const {
    return m_name + " " + formatNumber(m_pointSize);
}

} // namespace ui
