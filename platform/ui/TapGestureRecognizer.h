#pragma once

#include "ui/GestureRecognizer.h"

namespace ui {

// A tap: discrete (recognized = ended). Recognized by the window when a
// touch ends near where it began with the required tap count.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10; // points

    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int taps) { m_taps = taps; }
    int numberOfTouchesRequired() const { return m_touches; }
    void setNumberOfTouchesRequired(int touches) { m_touches = touches; }

private:
    int m_taps{1};
    int m_touches{1};
};

} // namespace ui
