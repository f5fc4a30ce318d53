#pragma once

#include "ui/Geometry.h"

#include <memory>

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the glass: where it is in its window, where it was, and the
// view it first touched.
class Touch final {
public:
    Touch(std::shared_ptr<Window> window, std::shared_ptr<View> view, Point locationInWindow,
          double timestamp, int tapCount = 1);

    TouchPhase phase() const { return m_phase; }
    int tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    std::shared_ptr<Window> window() const { return m_window.lock(); }

    // In the coordinates of `view`; of the window when `view` is nullptr.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

    // Moves the finger (the kit's event senders use these).
    void moveTo(Point locationInWindow, double timestamp);
    void setPhase(TouchPhase phase) { m_phase = phase; }

private:
    std::weak_ptr<Window> m_window;
    std::weak_ptr<View> m_view;
    Point m_location;
    Point m_previous;
    double m_timestamp{0};
    int m_tapCount{1};
    TouchPhase m_phase{TouchPhase::Began};
};

} // namespace ui
