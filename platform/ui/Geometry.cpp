/*
 * Computes edges, overlaps and unions of rectangles, and prints numbers and shapes for dumps. The
 * edge methods take the smaller or larger of two opposite corners, so the tests built on them also
 * work for negative widths and heights. The descriptions get their numbers from formatNumber.
 */
#include "ui/Geometry.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ui {

std::string formatNumber(double value) {
    if (value == 0) {
        return "0"; // never "-0"
    }
    // NaN never equals itself, so the read-back test below could not accept it.
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    }
    // The fewest decimals that read back to the same value, never an exponent.
    for (int decimals = 0; decimals <= 17; ++decimals) {
        // The largest double has 309 digits before the point; sign, point and 17 decimals still
        // fit.
        char text[400];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        // For 138.5, no decimals gives "138", which reads back differently; one decimal gives
        // "138.5" and is returned.
        if (std::strtod(text, nullptr) == value) {
            return text;
        }
    }
    // Reached by tiny values such as 1e-30, whose first 17 decimals are zeros.
    return core::text::describeDouble(value);
}

std::string Point::description() const {
    return "{" + formatNumber(x) + ", " + formatNumber(y) + "}";
}

std::string Size::description() const {
    return "{" + formatNumber(width) + ", " + formatNumber(height) + "}";
}

double Rect::minX() const {
    return std::min(origin.x, origin.x + size.width);
}
double Rect::minY() const {
    return std::min(origin.y, origin.y + size.height);
}
double Rect::maxX() const {
    return std::max(origin.x, origin.x + size.width);
}
double Rect::maxY() const {
    return std::max(origin.y, origin.y + size.height);
}

Rect Rect::standardized() const {
    return {minX(), minY(), maxX() - minX(), maxY() - minY()};
}

bool Rect::contains(Point p) const {
    return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

// Edges may coincide here, unlike for points, so a non-empty rectangle contains itself.
bool Rect::contains(const Rect& r) const {
    return !isEmpty() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    return !intersection(r).isEmpty();
}

Rect Rect::intersection(const Rect& r) const {
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    // Touching is not meeting: (0 0; 10 10) and (10 0; 5 5) give x0 = x1 = 10, hence the zero
    // rect.
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    // An empty rectangle is left out altogether, so its origin cannot stretch the union.
    if (isEmpty()) {
        return r.standardized();
    }
    if (r.isEmpty()) {
        return standardized();
    }
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    // Standardizing first makes a positive dx move both sides inwards even when the width was
    // negative.
    Rect s = standardized();
    return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
}

std::string Rect::description() const {
    return "{" + origin.description() + ", " + size.description() + "}";
}

std::string Rect::shortDescription() const {
    return "(" + formatNumber(origin.x) + " " + formatNumber(origin.y) + "; " + formatNumber(size.width) +
           " " + formatNumber(size.height) + ")";
}

} // namespace ui
