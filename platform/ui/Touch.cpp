/*
 * Keeps a finger's current and previous position in window coordinates and converts them to a
 * view's coordinates only when asked, so the answer follows where the view is at that moment.
 */
#include "ui/Touch.h"

#include "ui/Window.h"

namespace ui {

Touch::Touch(std::shared_ptr<Window> window, std::shared_ptr<View> view, Point locationInWindow,
             double timestamp, int tapCount)
    : m_window(window)
    , m_view(view)
    , m_location(locationInWindow)
    , m_previous(locationInWindow)
    , m_timestamp(timestamp)
    , m_tapCount(tapCount) {}

Point Touch::locationInView(const View* view) const {
    // Without a view, or once the window is gone, the stored window coordinates come back
    // unconverted.
    auto window = m_window.lock();
    if (!view || !window) {
        return m_location;
    }
    return view->convertPointFromView(m_location, window.get());
}

Point Touch::previousLocationInView(const View* view) const {
    auto window = m_window.lock();
    if (!view || !window) {
        return m_previous;
    }
    return view->convertPointFromView(m_previous, window.get());
}

void Touch::moveTo(Point locationInWindow, double timestamp) {
    m_previous = m_location;
    m_location = locationInWindow;
    m_timestamp = timestamp;
    m_phase = TouchPhase::Moved;
}

} // namespace ui
