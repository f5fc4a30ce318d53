#pragma once

#include "ui/Geometry.h"
#include "ui/GestureRecognizerDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Touch;
class View;

enum class GestureRecognizerState {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3,
    Cancelled = 4,
    Failed = 5
};

// Turns touches into a gesture and tells its targets. The kit recognizes
// taps from the touches a window is sent; pans, swipes and long presses are
// driven by the test driver, which moves a recognizer through its states
// (fire). A recognizer belongs to one view, which owns it; targets are weak.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer& recognizer)>;

    GestureRecognizer() = default;
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // ---- targets ----
    // `actionName` is the action's name for dumps ("handelPan:"). The action
    // runs only while `target` lives.
    void addTarget(std::weak_ptr<const void> target, std::string actionName, Action action);
    template <class T, class R>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(R&), std::string actionName);
    // An action owned with the recognizer: for an owner that also owns the
    // recognizer's view, so it outlives every call.
    void addAction(std::string actionName, Action action);
    // Removes the actions of a target (all when actionName is empty).
    void removeTarget(const void* target, std::string_view actionName = {});
    std::vector<std::string> actionNames() const;

    // ---- state ----
    GestureRecognizerState state() const { return m_state; }
    View* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    bool delaysTouchesBegan() const { return m_delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool delays) { m_delaysTouchesBegan = delays; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Where the gesture is, in the coordinates of `view` (the window's when nullptr).
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return m_numberOfTouches; }

    // ---- driving (the window for taps, the test driver for the rest) ----
    // Moves the recognizer to `state` at a point of its window and tells the
    // targets. Leaving the possible state asks the delegate first; a refusal
    // fails the gesture and nobody is told. Ended, cancelled and failed
    // gestures are ready again (possible) once the targets have run. Returns
    // false when the targets were not told.
    bool fire(GestureRecognizerState state, Point locationInWindow);
    // Delegate checks, as the window asks them.
    bool shouldReceiveTouch(const Touch& touch);
    bool canRecognizeSimultaneouslyWith(GestureRecognizer& other);

    // Set by View::addGestureRecognizer; the view owns this recognizer.
    void setView(View* view);

    virtual std::string className() const;
    // "UIPanGestureRecognizer state=began actions=handelPan:"
    virtual std::string description() const;

protected:
    // A subclass may refuse to begin (for example a tap that needs two taps).
    virtual bool canBegin() { return true; }

private:
    struct TargetAction {
        std::weak_ptr<const void> target;
        bool weakTarget{false};
        const void* targetAddress{nullptr};
        std::string name;
        Action action;
    };

    void sendActions();

    std::vector<TargetAction> m_actions;
    GestureRecognizerState m_state{GestureRecognizerState::Possible};
    View* m_view{nullptr}; // owns this recognizer; clears this pointer when it lets go
    bool m_enabled{true};
    bool m_cancelsTouchesInView{true};
    bool m_delaysTouchesBegan{false};
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    Point m_locationInWindow;
    std::size_t m_numberOfTouches{0};
};

template <class T, class R>
void GestureRecognizer::addTarget(const std::shared_ptr<T>& target, void (T::*method)(R&),
                                  std::string actionName) {
    std::weak_ptr<T> weak = target;
    addTarget(std::weak_ptr<const void>(target), std::move(actionName), [weak, method](GestureRecognizer& r) {
        if (auto t = weak.lock()) {
            if (auto* typed = dynamic_cast<R*>(&r)) {
                ((*t).*method)(*typed);
            }
        }
    });
}

} // namespace ui
