#pragma once

#include "ui/Geometry.h"

#include <string>

namespace ui {

// A 2-D affine transform [a b 0; c d 0; tx ty 1] applied to row vectors, so
// that x' = a x + c y + tx and y' = b x + d y + ty. A view's transform works
// about its centre and is kept apart from its frame.
struct AffineTransform {
    double a{1};
    double b{0};
    double c{0};
    double d{1};
    double tx{0};
    double ty{0};

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double x, double y);
    static AffineTransform makeScale(double sx, double sy);
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    bool operator==(const AffineTransform&) const = default;

    // This transform followed by `then`.
    AffineTransform concat(const AffineTransform& then) const;
    AffineTransform translatedBy(double x, double y) const { return makeTranslation(x, y).concat(*this); }
    AffineTransform scaledBy(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform rotatedBy(double radians) const { return makeRotation(radians).concat(*this); }
    // The inverse; the transform itself when it cannot be inverted.
    AffineTransform inverted() const;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Without the translation: for vectors such as a pan's translation.
    Point applyToVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    // "[a, b, c, d, tx, ty]"
    std::string description() const;
};

} // namespace ui
