/*
 * Builds, combines, inverts and applies transforms, treating points as row vectors, which sets the
 * order of every product here.
 */
#include "ui/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace ui {

AffineTransform AffineTransform::makeTranslation(double x, double y) {
    return {1, 0, 0, 1, x, y};
}

AffineTransform AffineTransform::makeScale(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::makeRotation(double radians) {
    double s = std::sin(radians);
    double co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
}

// Multiplies this matrix by t on its right, so t acts second: a translation by 10 followed by a
// scale of 2 gives tx = 10 * 2 = 20.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    // Only an exact zero counts as not invertible, and it would otherwise be divided by below.
    if (det == 0) {
        return *this;
    }
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Undoes the translation in inverse terms: scale 2 with tx 10 gives a = 0.5 and tx = -5, so 3
    // goes to 16 and back to 3.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

Rect AffineTransform::apply(const Rect& rect) const {
    Rect r = rect.standardized();
    // All four corners are needed, as a rotation can make any of them the extreme: a quarter turn
    // takes {0, 0, 2, 1} to about {-1, 0, 1, 2}.
    Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string AffineTransform::description() const {
    return "[" + formatNumber(a) + ", " + formatNumber(b) + ", " + formatNumber(c) + ", " + formatNumber(d) +
           ", " + formatNumber(tx) + ", " + formatNumber(ty) + "]";
}

} // namespace ui
