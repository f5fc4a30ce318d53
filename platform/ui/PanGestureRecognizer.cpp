/*
 * Keeps a drag's translation and velocity in the coordinates of the recognizer's own view and
 * converts them on the way in or out, with a null view standing for the recognizer's own.
 */
#include "ui/PanGestureRecognizer.h"

#include "ui/View.h"

namespace ui {

namespace {

// A vector of `from`'s coordinates in `to`'s: the difference of two converted points.
Point convertVector(Point v, const View* from, const View* to) {
    if (!from || !to || from == to) {
        return v;
    }
    // Subtracting the converted origin cancels the offset between the views: if (0, 0) lands on
    // (30, 40) and (5, 0) on (35, 40), the vector stays (5, 0).
    Point a = from->convertPointToView({0, 0}, to);
    Point b = from->convertPointToView(v, to);
    return b - a;
}

} // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
    return convertVector(m_translation, this->view(), view ? view : this->view());
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    m_translation = convertVector(translation, view ? view : this->view(), this->view());
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    return convertVector(m_velocity, this->view(), view ? view : this->view());
}

std::string PanGestureRecognizer::description() const {
    return GestureRecognizer::description() + " translation=" + m_translation.description();
}

} // namespace ui
