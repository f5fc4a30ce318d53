/*
 * Moves a gesture through its states and runs the registered actions. A driver calls fire, which
 * checks that the recognizer is enabled and attached, asks canBegin and then the delegate when the
 * gesture starts, stores the state and point, and calls sendActions. Disabling a gesture under way
 * sends a cancellation the same way. Actions read the state and location back from the recognizer,
 * so both are stored before they run.
 */
#include "ui/GestureRecognizer.h"

#include "ui/Responder.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <algorithm>
#include <typeinfo>

namespace ui {

namespace {

const char* stateName(GestureRecognizerState state) {
    // Indexed by the enum's value, so the order must match GestureRecognizerState.
    static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return names[static_cast<int>(state)];
}

} // namespace

void GestureRecognizer::addTarget(std::weak_ptr<const void> target, std::string actionName, Action action) {
    // Kept only for comparison in removeTarget, which can then match a target that has since died;
    // it is never dereferenced.
    const void* address = target.lock().get();
    m_actions.push_back({std::move(target), true, address, std::move(actionName), std::move(action)});
}

void GestureRecognizer::addAction(std::string actionName, Action action) {
    // The false flag stops sendActions from taking the empty weak pointer for an expired target
    // and skipping the action.
    m_actions.push_back({{}, false, nullptr, std::move(actionName), std::move(action)});
}

void GestureRecognizer::removeTarget(const void* target, std::string_view actionName) {
    std::erase_if(m_actions, [&](const TargetAction& a) {
        return a.targetAddress == target && (actionName.empty() || a.name == actionName);
    });
}

std::vector<std::string> GestureRecognizer::actionNames() const {
    std::vector<std::string> names;
    for (const auto& a : m_actions) {
        names.push_back(a.name);
    }
    return names;
}

void GestureRecognizer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled &&
        (m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed)) {
        // Targets see Cancelled while they run. m_enabled is already false, so an action that
        // calls fire gets a refusal unless it enables the recognizer again.
        m_state = GestureRecognizerState::Cancelled;
        sendActions();
        m_state = GestureRecognizerState::Possible;
    }
}

Point GestureRecognizer::locationInView(const View* view) const {
    // A null view or a detached recognizer gets the stored window point unconverted.
    if (!view || !m_view) {
        return m_locationInWindow;
    }
    return view->convertPointFromView(m_locationInWindow, nullptr);
}

void GestureRecognizer::setView(View* view) {
    m_view = view;
    // Drops a gesture under way without telling the targets.
    m_state = GestureRecognizerState::Possible;
}

bool GestureRecognizer::shouldReceiveTouch(const Touch& touch) {
    auto d = m_delegate.lock();
    if (auto* asks = dynamic_cast<GestureRecognizerShouldReceiveTouch*>(d.get())) {
        return asks->gestureRecognizerShouldReceiveTouch(*this, touch);
    }
    return true;
}

bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer& other) {
    // Each delegate is asked with its own recognizer as the first argument, and one yes from
    // either side is enough.
    for (auto* r : {this, &other}) {
        auto d = r->m_delegate.lock();
        if (auto* asks = dynamic_cast<GestureRecognizerSimultaneous*>(d.get())) {
            if (asks->gestureRecognizerShouldRecognizeSimultaneously(*r, r == this ? other : *this)) {
                return true;
            }
        }
    }
    return false;
}

bool GestureRecognizer::fire(GestureRecognizerState state, Point locationInWindow) {
    if (!m_enabled || !m_view || state == GestureRecognizerState::Possible) {
        return false;
    }
    auto keep = shared_from_this(); // a target may remove this recognizer from its view
    m_locationInWindow = locationInWindow;
    if (state == GestureRecognizerState::Failed) {
        m_state = GestureRecognizerState::Possible; // a failed gesture tells nobody
        return false;
    }
    // Asked only on the step out of possible: Changed and Ended after Began skip it, while a
    // gesture fired straight to Ended is asked once.
    if (m_state == GestureRecognizerState::Possible && state != GestureRecognizerState::Cancelled) {
        bool allowed = canBegin();
        if (allowed) {
            auto d = m_delegate.lock();
            if (auto* asks = dynamic_cast<GestureRecognizerShouldBegin*>(d.get())) {
                allowed = asks->gestureRecognizerShouldBegin(*this);
            }
        }
        if (!allowed) {
            m_state = GestureRecognizerState::Possible; // failed, and ready again
            return false;
        }
    } else if (m_state == GestureRecognizerState::Possible) {
        return false; // nothing under way to cancel or fail
    }
    m_state = state;
    // Set before the actions run, so a target handling Ended or Cancelled reads 0 touches.
    m_numberOfTouches =
        state == GestureRecognizerState::Ended || state == GestureRecognizerState::Cancelled ? 0 : 1;
    sendActions();
    // Tests m_state, not the argument, because an action may have changed it: one that disables
    // the recognizer during Began has already brought it back to possible.
    if (m_state == GestureRecognizerState::Ended || m_state == GestureRecognizerState::Cancelled) {
        m_state = GestureRecognizerState::Possible;
    }
    return true;
}

void GestureRecognizer::sendActions() {
    auto actions = m_actions; // an action may add or remove targets
    // Working on the copy, an action removed by an earlier one still runs this time, and an added
    // one waits for the next call.
    for (auto& a : actions) {
        if (a.weakTarget && a.target.expired()) {
            continue;
        }
        // Keeps the target alive until its action returns, even if the action drops the last other
        // reference. It is null for entries from addAction.
        auto hold = a.target.lock();
        a.action(*this);
    }
}

std::string GestureRecognizer::className() const {
    // typeid of the dereferenced object gives its dynamic type, so the name follows the subclass.
    return platformClassName(typeid(*this));
}

std::string GestureRecognizer::description() const {
    std::string text = className() + " state=" + stateName(m_state);
    if (!m_enabled) {
        text += " disabled";
    }
    std::string names;
    for (const auto& a : m_actions) {
        names += (names.empty() ? "" : ",") + a.name;
    }
    if (!names.empty()) {
        text += " actions=" + names;
    }
    return text;
}

} // namespace ui
