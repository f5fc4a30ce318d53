/*
 * Measures wrapped text through one replaceable function, falling back to the kit's metrics when
 * none is set.
 */
#include "shell/MeasuredText.h"

#include "ui/TextMetrics.h"

#include <cmath>

namespace lirvo::measuredText {

namespace {

Measurer& replacement() {
    static Measurer measurer;
    return measurer;
}

} // namespace

double heightOfText(const std::string& text, const ui::Font& font, double width, double maxHeight) {
    if (replacement())
        return replacement()(text, font, width, maxHeight);
    // Rounded up so that a height of 33.2 gives 34 and the last line is not cut; a replacement's
    // result is returned unrounded.
    return std::ceil(ui::TextMetrics::sizeOfText(text, font, {width, maxHeight}).height);
}

void setMeasurerForTesting(Measurer measurer) {
    replacement() = std::move(measurer);
}

} // namespace lirvo::measuredText
