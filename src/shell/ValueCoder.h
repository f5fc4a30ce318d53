#pragma once

#include "core/Value.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

// A small keyed coder for the widgets that can be archived: the fields go
// into one dictionary of plain values, so an archive is a property list.
// Colours are [red, green, blue, alpha] (0 to 1), rectangles [x, y, width,
// height], pictures their bundle name (a picture made in code has none and is
// not kept). Reading a key that is missing or of another kind gives NO, none
// or nullptr, as a keyed coder does.
class ValueCoder final {
public:
    // An empty archive, for writing.
    ValueCoder();
    // An archive to read; anything but a dictionary reads as empty.
    explicit ValueCoder(core::Value values);

    // The archive written so far (a dictionary).
    const core::Value& values() const { return m_values; }

    void encodeBool(bool value, const std::string& key);
    void encodeColor(const std::optional<ui::Color>& color, const std::string& key);
    void encodeImage(const ui::ImagePtr& image, const std::string& key);
    void encodeRect(const ui::Rect& rect, const std::string& key);

    bool containsValueForKey(std::string_view key) const;
    bool decodeBoolForKey(std::string_view key) const;
    std::optional<ui::Color> decodeColorForKey(std::string_view key) const;
    ui::ImagePtr decodeImageForKey(std::string_view key) const;
    std::optional<ui::Rect> decodeRectForKey(std::string_view key) const;

private:
    // Four finite numbers, or none.
    std::optional<std::array<double, 4>> fourNumbers(std::string_view key) const;

    core::Value m_values;
};

} // namespace lirvo
