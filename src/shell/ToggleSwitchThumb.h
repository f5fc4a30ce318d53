#pragma once

#include "ui/View.h"

namespace lirvo {

// The switch's knob. While a finger holds it, it is widened by a fifth,
// towards the middle of the track: a thumb resting at the right grows to the
// left, one at the left grows to the right.
class ToggleSwitchThumb final : public ui::View {
public:
    // Which end of the track the thumb rests at.
    static constexpr int kJustifyLeft = 0;
    static constexpr int kJustifyRight = 1;

    using ui::View::View;

    bool isTracking() const { return m_isTracking; }
    void setIsTracking(bool tracking) { m_isTracking = tracking; }

    // Widens the thumb by a fifth of its width; nothing while already tracking.
    void growThumbWithJustification(int justification);
    // Takes the widening back (a sixth of the widened width); nothing unless tracking.
    void shrinkThumbWithJustification(int justification);

private:
    bool m_isTracking{false};
};

} // namespace lirvo
