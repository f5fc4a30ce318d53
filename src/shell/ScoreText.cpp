#include "shell/ScoreText.h"

#include "shell/ReadableAmount.h"

#include <cstdio>
#include <cstdlib>

namespace lirvo::scoreText {

namespace {
constexpr double kTopScore = 10;
} // namespace

std::optional<double> valueOf(const core::Value& score) {
    // A count or amount reader's text: no sign, no word, at most one point.
    const std::string readable = readableAmount::of(score);
    if (readable.empty())
        return std::nullopt;
    const double value = std::strtod(readable.c_str(), nullptr);
    if (value > kTopScore)
        return std::nullopt;
    return value;
}

std::string text(const core::Value& score) {
    const std::optional<double> value = valueOf(score);
    if (!value)
        return {};
    // As the float the score always was printed from: "9.95" reads 9.9.
    const float shown = static_cast<float>(*value);
    char out[64];
    std::snprintf(out, sizeof out, shown == 10.0f ? "%.0f" : "%.1f", static_cast<double>(shown));
    return out;
}

std::string text(const std::string& label, const core::Value& score) {
    const std::string shown = text(score);
    return shown.empty() ? std::string() : label + shown;
}

std::string withUnit(const core::Value& score, std::string_view unit) {
    if (!valueOf(score))
        return {};
    return score.stringValue() + std::string(unit);
}

} // namespace lirvo::scoreText
