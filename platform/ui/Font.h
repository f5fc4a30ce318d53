#pragma once

#include <string>

namespace ui {

// A font: a name and a size in points. The kit draws no glyphs; what a font
// decides is how much room text takes (see TextMetrics).
class Font final {
public:
    static constexpr const char* kSystemFontName = "System";
    static constexpr const char* kBoldSystemFontName = "System-Bold";
    static constexpr double kDefaultLabelFontSize = 17; // points

    Font() = default;
    Font(std::string name, double pointSize)
        : m_name(std::move(name))
        , m_pointSize(pointSize) {}

    static Font systemFontOfSize(double pointSize) { return {kSystemFontName, pointSize}; }
    static Font boldSystemFontOfSize(double pointSize) { return {kBoldSystemFontName, pointSize}; }
    static Font fontWithName(std::string name, double pointSize) { return {std::move(name), pointSize}; }

    const std::string& fontName() const { return m_name; }
    double pointSize() const { return m_pointSize; }
    bool isBold() const;
    Font fontWithSize(double pointSize) const { return {m_name, pointSize}; }
    // ceil(1.2 x size): the height of one line of text.
    double lineHeight() const;

    bool operator==(const Font&) const = default;
    // "System 15", "Helvetica 14"
    std::string description() const;

private:
    std::string m_name{kSystemFontName};
    double m_pointSize{kDefaultLabelFontSize};
};

} // namespace ui
