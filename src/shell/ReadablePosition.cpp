#include "shell/ReadablePosition.h"

#include "shell/ReadableAmount.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace lirvo::readablePosition {

namespace {

constexpr double kMostLatitude = 90;   // degrees
constexpr double kMostLongitude = 180; // degrees

// One degree figure: a number, or a decimal text with an optional sign.
std::optional<double> degreesOf(const core::Value& value, double most) {
    double degrees = 0;
    if (value.isInteger() || value.isDouble()) {
        degrees = value.doubleValue();
    } else if (value.isString() || value.isDecimal()) {
        std::string text = value.stringValue();
        const bool negative = !text.empty() && text.front() == '-';
        if (negative)
            text.erase(0, 1);
        // The amount reader takes digits and one point, nothing else.
        if (readableAmount::ofText(text).empty())
            return std::nullopt;
        degrees = std::strtod(text.c_str(), nullptr) * (negative ? -1 : 1);
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(degrees) || std::fabs(degrees) > most)
        return std::nullopt;
    return degrees;
}

} // namespace

std::optional<Position> of(const core::Value& latitude, const core::Value& longitude) {
    const std::optional<double> lat = degreesOf(latitude, kMostLatitude);
    const std::optional<double> lng = degreesOf(longitude, kMostLongitude);
    if (!lat || !lng)
        return std::nullopt;
    return Position{*lat, *lng};
}

} // namespace lirvo::readablePosition
