/*
 * Writes widget fields into one dictionary and reads them back by key. The encoders replace or
 * remove a single entry, and the decoders check the kind of a value before using it. Colours and
 * rectangles share the four-number array form, which fourNumbers checks before each adds its own
 * range rule.
 */
#include "shell/ValueCoder.h"

#include <cmath>

namespace lirvo {

ValueCoder::ValueCoder()
    : m_values(core::Value::dictionary()) {}

// The kind is tested before the move, so the test still sees the caller's value.
ValueCoder::ValueCoder(core::Value values)
    : m_values(values.isDictionary() ? std::move(values) : core::Value::dictionary()) {}

void ValueCoder::encodeBool(bool value, const std::string& key) {
    m_values.set(key, core::Value(value));
}

void ValueCoder::encodeColor(const std::optional<ui::Color>& color, const std::string& key) {
    // Removing the key keeps a colour encoded earlier under it from being read back.
    if (!color) {
        m_values.remove(key);
        return;
    }
    m_values.set(key, core::Value::array({color->red(), color->green(), color->blue(), color->alpha()}));
}

void ValueCoder::encodeImage(const ui::ImagePtr& image, const std::string& key) {
    if (!image || image->name().empty()) {
        m_values.remove(key);
        return;
    }
    m_values.set(key, core::Value(image->name()));
}

void ValueCoder::encodeRect(const ui::Rect& rect, const std::string& key) {
    m_values.set(key, core::Value::array({rect.x(), rect.y(), rect.width(), rect.height()}));
}

bool ValueCoder::containsValueForKey(std::string_view key) const {
    return m_values.contains(key);
}

bool ValueCoder::decodeBoolForKey(std::string_view key) const {
    const core::Value& value = m_values[key];
    return value.isNumber() && value.boolValue();
}

std::optional<std::array<double, 4>> ValueCoder::fourNumbers(std::string_view key) const {
    const core::Value& value = m_values[key];
    if (!value.isArray() || value.size() != 4) {
        return std::nullopt;
    }
    std::array<double, 4> numbers{};
    for (std::size_t i = 0; i < 4; ++i) {
        const core::Value& item = value.at(i);
        // Refusing NaN here matters to the callers: it compares false with both limits and would
        // pass their range checks.
        if (!item.isNumber() || !std::isfinite(item.doubleValue())) {
            return std::nullopt;
        }
        numbers[i] = item.doubleValue();
    }
    return numbers;
}

std::optional<ui::Color> ValueCoder::decodeColorForKey(std::string_view key) const {
    auto n = fourNumbers(key);
    if (!n) {
        return std::nullopt;
    }
    for (double component : *n) {
        // One component out of range drops the whole colour, with no clamping: [1, 0.5, 0, 1.2]
        // gives none.
        if (component < 0 || component > 1) {
            return std::nullopt;
        }
    }
    return ui::Color((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

ui::ImagePtr ValueCoder::decodeImageForKey(std::string_view key) const {
    const core::Value& value = m_values[key];
    if (!value.isString() || value.asString().empty()) {
        return nullptr;
    }
    return ui::Image::imageNamed(value.asString());
}

std::optional<ui::Rect> ValueCoder::decodeRectForKey(std::string_view key) const {
    auto n = fourNumbers(key);
    // The origin may be negative and the size may be zero: [-5, 0, 10, 0] is accepted, [0, 0, -1,
    // 10] is not.
    if (!n || (*n)[2] < 0 || (*n)[3] < 0) {
        return std::nullopt;
    }
    return ui::Rect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

} // namespace lirvo
