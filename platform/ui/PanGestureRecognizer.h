#pragma once

#include "ui/GestureRecognizer.h"

namespace ui {

// A drag: continuous (began, changed..., ended). The translation is how far
// the finger moved since the pan began (or since it was last set).
class PanGestureRecognizer : public GestureRecognizer {
public:
    // In the coordinates of `view` (the recognizer's view when nullptr).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;
    void setVelocity(Point velocityInRecognizerView) { m_velocity = velocityInRecognizerView; }

    std::size_t minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(std::size_t n) { m_minimumTouches = n; }
    std::size_t maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(std::size_t n) { m_maximumTouches = n; }

    std::string description() const override;

private:
    Point m_translation; // in the recognizer's view
    Point m_velocity;    // points per second, in the recognizer's view
    std::size_t m_minimumTouches{1};
    std::size_t m_maximumTouches{10};
};

} // namespace ui
