#pragma once

#include "ui/GestureRecognizer.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

// A window: the root of a view tree on the screen. Windows start hidden;
// makeKeyAndVisible shows one and makes it the key window, the one that gets
// motion events (a shake) and keyboard input. The application lists every
// window that exists (make windows with std::make_shared).
class Window : public View {
public:
    static constexpr double kNormalLevel = 0;
    static constexpr double kStatusBarLevel = 1000;
    static constexpr double kAlertLevel = 2000;

    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Hooks: the key window changes.
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

    double windowLevel() const { return m_windowLevel; }
    void setWindowLevel(double level) { m_windowLevel = level; }
    // Windows of one level lie in the order they were made (or last made
    // key and visible, which orders a window in front): a later sequence lies
    // in front. See Application::windowsBackToFront.
    std::uint64_t orderSequence() const { return m_orderSequence; }
    void orderFront();

    // Hands a touch event to the views its touches are on, letting the gesture
    // recognizers along the way see it first (see the .cpp for the rules).
    void sendEvent(const Event& event);

    // A window's next responder is the application.
    Responder* nextResponder() const override;

private:
    // A touch under way: the recognizers that see it and where it began.
    struct TrackedTouch {
        std::shared_ptr<Touch> touch;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        Point start;
        bool cancelled{false};
    };

    void touchEnded(TrackedTouch& tracked, const Event& event);

    std::vector<TrackedTouch> m_tracked;
    double m_windowLevel{kNormalLevel};
    std::uint64_t m_orderSequence{0};
};

} // namespace ui
