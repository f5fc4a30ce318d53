#pragma once

#include "ui/GestureRecognizer.h"

namespace ui {

// A finger held still: continuous; it begins once the minimum duration has passed.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }
    int numberOfTouchesRequired() const { return m_touches; }
    void setNumberOfTouchesRequired(int touches) { m_touches = touches; }

private:
    double m_minimumPressDuration{0.5}; // seconds
    double m_allowableMovement{10};     // points
    int m_touches{1};
};

} // namespace ui
