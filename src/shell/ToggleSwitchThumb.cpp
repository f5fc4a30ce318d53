/*
 * Widens and narrows the thumb with one edge held still; neither method changes the tracking flag,
 * so a caller sets it after the resize.
 */
#include "shell/ToggleSwitchThumb.h"

namespace lirvo {

void ToggleSwitchThumb::growThumbWithJustification(int justification) {
    if (m_isTracking) {
        return;
    }
    ui::Rect f = frame();
    const double added = f.width() * 0.2;
    f.size.width += added;
    if (justification == kJustifyRight) {
        f.origin.x -= added; // the right edge stays against the track's end
    }
    setFrame(f);
}

void ToggleSwitchThumb::shrinkThumbWithJustification(int justification) {
    if (!m_isTracking) {
        return;
    }
    ui::Rect f = frame();
    // A width of 30 grew by 6 to 36, and a sixth of 36 is the same 6.
    const double removed = f.width() / 6;
    f.size.width -= removed;
    if (justification == kJustifyRight) {
        f.origin.x += removed;
    }
    setFrame(f);
}

} // namespace lirvo
