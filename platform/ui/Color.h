#pragma once

#include <string>

namespace ui {

// A colour: red, green, blue and alpha, each 0 to 1. A value; "no colour"
// (nil) is std::optional<Color> where the kit needs it.
class Color final {
public:
    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha)
        : m_red(red)
        , m_green(green)
        , m_blue(blue)
        , m_alpha(alpha) {}

    static Color colorWithRGBA(double red, double green, double blue, double alpha) {
        return {red, green, blue, alpha};
    }
    // Components 0 to 255, as design colours are given.
    static Color colorWithRGB255(double red, double green, double blue, double alpha = 1) {
        return {red / 255, green / 255, blue / 255, alpha};
    }
    static Color colorWithWhite(double white, double alpha) { return {white, white, white, alpha}; }
    Color colorWithAlphaComponent(double alpha) const { return {m_red, m_green, m_blue, alpha}; }

    static Color clearColor() { return {0, 0, 0, 0}; }
    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
    static Color grayColor() { return colorWithWhite(0.5, 1); }
    static Color lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color orangeColor() { return {1, 0.5, 0, 1}; }
    // The grouped table's background pattern, as one opaque grey.
    static Color groupTableViewBackgroundColor() { return colorWithRGB255(239, 239, 244); }

    double red() const { return m_red; }
    double green() const { return m_green; }
    double blue() const { return m_blue; }
    double alpha() const { return m_alpha; }
    // Fills the four components; always succeeds for an RGB colour.
    bool getRed(double* red, double* green, double* blue, double* alpha) const;
    bool isClear() const { return m_alpha == 0; }

    bool operator==(const Color&) const = default;

    // Components rounded to 0..255 with the alpha kept: "rgba(255,136,0,1)".
    std::string description() const;

private:
    double m_red{0};
    double m_green{0};
    double m_blue{0};
    double m_alpha{0};
};

} // namespace ui
