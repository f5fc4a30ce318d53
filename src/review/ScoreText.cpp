/*
 * Formats a score through a float: exactly 10 prints as "10", other values with one decimal, so
 * 8.5 gives "8.5".
 */
#include "review/ScoreText.h"

#include <cstdio>

namespace lirvo::scoreText {

std::string text(const core::Value& score) {
    const float value = score.floatValue();
    char out[64];
    std::snprintf(out, sizeof out, value == 10.0f ? "%.0f" : "%.1f", static_cast<double>(value));
    return out;
}

std::string text(const std::string& label, const core::Value& score) {
    return label + text(score);
}

} // namespace lirvo::scoreText
