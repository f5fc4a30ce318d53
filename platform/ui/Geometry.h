#pragma once

#include <string>

namespace ui {

// Points throughout; the screen is 320 points wide. Plain values, compared exactly.

struct Point {
    double x{0};
    double y{0};

    bool operator==(const Point&) const = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    // "{x, y}"
    std::string description() const;
};

struct Size {
    double width{0};
    double height{0};

    bool operator==(const Size&) const = default;
    bool isZero() const { return width == 0 && height == 0; }
    // "{w, h}"
    std::string description() const;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s)
        : origin(o)
        , size(s) {}
    Rect(double x, double y, double w, double h)
        : origin{x, y}
        , size{w, h} {}

    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }

    // The same rectangle with a non-negative width and height.
    Rect standardized() const;
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // Edges are half-open: the maximum x and y lie outside.
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    Rect intersection(const Rect& r) const; // zero rect when they do not meet
    Rect unionWith(const Rect& r) const;
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Shrinks by dx on the left and right and dy on the top and bottom.
    Rect insetBy(double dx, double dy) const;

    // "{{x, y}, {w, h}}"
    std::string description() const;
    // The short form the view dumps use: "(x y; w h)".
    std::string shortDescription() const;
};

struct EdgeInsets {
    double top{0};
    double left{0};
    double bottom{0};
    double right{0};

    bool operator==(const EdgeInsets&) const = default;
    Rect inset(const Rect& r) const {
        return {r.origin.x + left, r.origin.y + top, r.size.width - left - right,
                r.size.height - top - bottom};
    }
};

// A number as the dumps print it: the shortest text that reads back, no
// trailing ".0" ("10", "138.5", "-0.25").
std::string formatNumber(double value);

} // namespace ui
