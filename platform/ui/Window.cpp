#include "ui/Window.h"

#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

Window::Window()
    : Window(Screen::mainScreen().bounds()) {}

namespace {

std::uint64_t nextOrderSequence() {
    static std::uint64_t sequence = 0;
    return ++sequence;
}

} // namespace

Window::Window(const Rect& frame)
    : View(frame)
    , m_orderSequence(nextOrderSequence()) {
    setHidden(true); // a window shows once it is made visible
    Application::registerWindow(this);
}

Window::~Window() {
    // The views of a window that goes away leave the screen with it. The
    // first responder among them resigns whatever it would rather do (the
    // keyboard goes down); views that others keep (a screen's view) hear
    // they left the window, as when removed one by one. Views only the
    // window held go with it and hear nothing.
    endEditing(true);
    std::vector<std::shared_ptr<View>> keptElsewhere;
    for (const auto& subview : subviews()) {
        if (subview.use_count() > 1) {
            keptElsewhere.push_back(subview);
        }
    }
    for (const auto& subview : keptElsewhere) {
        subview->removeFromSuperview();
    }
    Application::unregisterWindow(this);
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    orderFront();
    makeKeyWindow();
    setNeedsLayout();
}

void Window::orderFront() {
    m_orderSequence = nextOrderSequence();
}

void Window::makeKeyWindow() {
    Application::setKeyWindow(this);
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

Responder* Window::nextResponder() const {
    return &Application::shared();
}

// Touches go to the view each touch began on, and from there up the responder
// chain. The recognizers of that view and of its superviews see the touch
// too (those whose delegate lets them). When a touch ends, a tap recognizer
// whose tap count matches and whose touch stayed within its allowable
// movement recognizes; the innermost wins, others only where a delegate lets
// them recognize together. A tap recognizer above a control leaves the
// control's taps to the control. A recognizer that recognizes and cancels
// touches in its view turns the view's touch-ended into touch-cancelled.
void Window::sendEvent(const Event& event) {
    if (event.type() != EventType::Touches) {
        return;
    }
    auto keep = sharedView();
    for (const auto& touch : event.allTouches()) {
        auto view = touch->view();
        TouchSet single{touch};
        auto tracked = std::find_if(m_tracked.begin(), m_tracked.end(),
                                    [&](const TrackedTouch& t) { return t.touch == touch; });
        switch (touch->phase()) {
        case TouchPhase::Began: {
            TrackedTouch t;
            t.touch = touch;
            t.start = touch->locationInView(nullptr);
            for (View* v = view.get(); v; v = v->superview()) {
                for (const auto& r : v->gestureRecognizers()) {
                    if (r->isEnabled() && r->shouldReceiveTouch(*touch)) {
                        t.recognizers.push_back(r);
                    }
                }
            }
            m_tracked.push_back(std::move(t));
            if (view) {
                view->touchesBegan(single, event);
            }
            break;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (view && (tracked == m_tracked.end() || !tracked->cancelled)) {
                view->touchesMoved(single, event);
            }
            break;
        case TouchPhase::Ended:
            if (tracked != m_tracked.end()) {
                TrackedTouch t = std::move(*tracked);
                m_tracked.erase(tracked);
                touchEnded(t, event);
            } else if (view) {
                view->touchesEnded(single, event);
            }
            break;
        case TouchPhase::Cancelled:
            if (tracked != m_tracked.end()) {
                m_tracked.erase(tracked);
            }
            if (view) {
                view->touchesCancelled(single, event);
            }
            break;
        }
    }
}

void Window::touchEnded(TrackedTouch& tracked, const Event& event) {
    auto touch = tracked.touch;
    auto view = touch->view();
    Point end = touch->locationInView(nullptr);
    double moved = std::hypot(end.x - tracked.start.x, end.y - tracked.start.y);

    // The control nearest the touched view keeps its taps from recognizers above it.
    View* control = nullptr;
    for (View* v = view.get(); v; v = v->superview()) {
        if (dynamic_cast<Control*>(v)) {
            control = v;
            break;
        }
    }

    std::vector<std::shared_ptr<GestureRecognizer>> recognized;
    for (const auto& r : tracked.recognizers) {
        auto* tap = dynamic_cast<TapGestureRecognizer*>(r.get());
        if (!tap || !tap->view() || tap->numberOfTapsRequired() != touch->tapCount() ||
            tap->numberOfTouchesRequired() != 1 || moved > TapGestureRecognizer::kAllowableMovement) {
            continue;
        }
        if (control && tap->view() != control && control->isDescendantOfView(tap->view())) {
            continue;
        }
        bool together = std::all_of(recognized.begin(), recognized.end(), [&](const auto& other) {
            return r->canRecognizeSimultaneouslyWith(*other);
        });
        if (!together) {
            continue;
        }
        // Asking now (shouldBegin) is what fire does; a refusal drops it.
        recognized.push_back(r);
    }

    std::vector<std::shared_ptr<GestureRecognizer>> fired;
    for (const auto& r : recognized) {
        if (r->fire(GestureRecognizerState::Ended, end)) {
            fired.push_back(r);
        }
    }
    bool cancels =
        std::any_of(fired.begin(), fired.end(), [](const auto& r) { return r->cancelsTouchesInView(); });
    if (!view) {
        return;
    }
    TouchSet single{touch};
    if (cancels) {
        touch->setPhase(TouchPhase::Cancelled);
        view->touchesCancelled(single, event);
    } else {
        view->touchesEnded(single, event);
    }
}

} // namespace ui
