/*
 * Keeps a list of actions with event masks and runs those that match when events are sent. The
 * touch handlers read the first touch, update the highlight and tracking flags, call the tracking
 * hooks, and then send the event bits, so an action sees the new state. Highlight changes from
 * touches go through the virtual setter, which lets a subclass react. The same flags feed the
 * state mask and the dump.
 */
#include "ui/Control.h"

#include <algorithm>

namespace ui {

// Names come out in table order whatever the caller combined: 0x41 gives
// "touchDown|touchUpInside". Bits without a row are skipped, and 0 gives an empty string.
std::string controlEvent::names(std::uint32_t events) {
    static const std::pair<std::uint32_t, const char*> table[] = {
        {kTouchDown, "touchDown"},
        {kTouchDownRepeat, "touchDownRepeat"},
        {kTouchDragInside, "touchDragInside"},
        {kTouchDragOutside, "touchDragOutside"},
        {kTouchDragEnter, "touchDragEnter"},
        {kTouchDragExit, "touchDragExit"},
        {kTouchUpInside, "touchUpInside"},
        {kTouchUpOutside, "touchUpOutside"},
        {kTouchCancel, "touchCancel"},
        {kValueChanged, "valueChanged"},
        {kEditingDidBegin, "editingDidBegin"},
        {kEditingChanged, "editingChanged"},
        {kEditingDidEnd, "editingDidEnd"},
        {kEditingDidEndOnExit, "editingDidEndOnExit"},
    };
    std::string text;
    for (auto [bit, name] : table) {
        if (events & bit) {
            text += (text.empty() ? "" : "|") + std::string(name);
        }
    }
    return text;
}

void Control::addTarget(std::weak_ptr<const void> target, std::string actionName, Action action,
                        std::uint32_t events) {
    // The address is kept for comparing only; a target that is already gone gives null, which
    // never merges with an earlier entry.
    const void* address = target.lock().get();
    // The same target and action again only adds events, as on the platform.
    for (auto& a : m_actions) {
        if (a.weakTarget && a.targetAddress == address && a.name == actionName && address) {
            // The first callable stays and the new one is dropped, so one entry serves both masks.
            a.events |= events;
            return;
        }
    }
    m_actions.push_back({std::move(target), true, address, std::move(actionName), std::move(action), events});
}

void Control::addAction(std::string actionName, Action action, std::uint32_t events) {
    // The false flag marks an entry without a target, which sending must not mistake for one whose
    // target has died.
    m_actions.push_back({{}, false, nullptr, std::move(actionName), std::move(action), events});
}

// Clears event bits first and drops an entry only when none remain: a mask of 65 (touch down and
// up inside) minus 64 leaves 1, so touch down still fires. Entries from addAction have a null
// address, so only a null target reaches them.
void Control::removeTarget(const void* target, std::string_view actionName, std::uint32_t events) {
    for (auto& a : m_actions) {
        if ((target == nullptr || a.targetAddress == target) &&
            (actionName.empty() || a.name == actionName)) {
            a.events &= ~events;
        }
    }
    std::erase_if(m_actions, [](const TargetAction& a) { return a.events == 0; });
}

std::vector<std::string> Control::actionsForControlEvent(std::uint32_t event) const {
    std::vector<std::string> names;
    for (const auto& a : m_actions) {
        if (a.events & event) {
            names.push_back(a.name);
        }
    }
    return names;
}

std::uint32_t Control::allControlEvents() const {
    std::uint32_t all = 0;
    for (const auto& a : m_actions) {
        all |= a.events;
    }
    return all;
}

// An entry runs once per call even if several of its events are in the mask. Because the loop
// walks a copy, an action added meanwhile waits for the next send, and one removed meanwhile still
// runs in this one.
void Control::sendActionsForControlEvents(std::uint32_t events, const Event* event) {
    auto keep = weak_from_this().lock(); // an action may drop the last other owner of this control
    auto actions = m_actions;            // an action may add or remove targets
    for (auto& a : actions) {
        if (!(a.events & events)) {
            continue;
        }
        // An entry without a target also reads as expired, hence the flag test first.
        if (a.weakTarget && a.target.expired()) {
            continue; // the target is gone: nobody to tell
        }
        // Keeps the target alive until its action returns, even if the action releases its last
        // other owner.
        auto hold = a.target.lock();
        a.action(*this, event);
    }
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) {
        // Set directly, so an overridden setHighlighted is not called; enabling again does not
        // bring the highlight back.
        m_highlighted = false;
    }
}

void Control::setSelected(bool selected) {
    m_selected = selected;
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
}

// Flags combine: highlighted and selected together give 1 | 4 = 5.
std::uint32_t Control::state() const {
    std::uint32_t s = controlState::kNormal;
    if (m_highlighted) {
        s |= controlState::kHighlighted;
    }
    if (!m_enabled) {
        s |= controlState::kDisabled;
    }
    if (m_selected) {
        s |= controlState::kSelected;
    }
    return s;
}

bool Control::inside(const Touch& touch) const {
    // The platform counts a finger up to 70 points outside the bounds as
    // still inside, so a tap does not fail on a slight slip.
    constexpr double kSlop = 70; // points
    // A negative inset grows the rectangle: bounds of 100 by 40 at the origin accept x from -70 to
    // 170 and y from -70 to 110.
    return bounds().insetBy(-kSlop, -kSlop).contains(touch.locationInView(this));
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    if (!m_enabled || touches.empty()) {
        return;
    }
    const Touch& touch = *touches.front();
    m_touchInside = true;
    // The hook's answer decides whether the later tracking hooks run; the control events are sent
    // either way.
    m_tracking = beginTrackingWithTouch(touch, event);
    setHighlighted(true);
    sendActionsForControlEvents(touch.tapCount() > 1
                                    ? (controlEvent::kTouchDown | controlEvent::kTouchDownRepeat)
                                    : controlEvent::kTouchDown,
                                &event);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!m_enabled || touches.empty()) {
        return;
    }
    const Touch& touch = *touches.front();
    bool wasInside = m_touchInside;
    m_touchInside = inside(touch);
    setHighlighted(m_touchInside);
    if (m_tracking) {
        m_tracking = continueTrackingWithTouch(touch, event);
    }
    std::uint32_t events = m_touchInside ? controlEvent::kTouchDragInside : controlEvent::kTouchDragOutside;
    if (wasInside != m_touchInside) {
        // Enter or exit joins the drag bit in a single send: leaving gives 8 | 32 = 40, so an
        // action registered for both runs once.
        events |= m_touchInside ? controlEvent::kTouchDragEnter : controlEvent::kTouchDragExit;
    }
    sendActionsForControlEvents(events, &event);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!m_enabled || touches.empty()) {
        return;
    }
    const Touch& touch = *touches.front();
    // Tested afresh at the lift, since the finger may have moved since the last event; this picks
    // up inside or up outside.
    m_touchInside = inside(touch);
    setHighlighted(false);
    if (m_tracking) {
        endTrackingWithTouch(touch, event);
    }
    m_tracking = false;
    sendActionsForControlEvents(m_touchInside ? controlEvent::kTouchUpInside : controlEvent::kTouchUpOutside,
                                &event);
    m_touchInside = false;
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!m_enabled) {
        return;
    }
    // No touch is read here, so an empty set still clears the flags and sends the cancel.
    setHighlighted(false);
    if (m_tracking) {
        cancelTrackingWithEvent(&event);
    }
    m_tracking = false;
    m_touchInside = false;
    sendActionsForControlEvents(controlEvent::kTouchCancel, &event);
    (void)touches;
}

std::vector<std::string> Control::stateFields() const {
    std::vector<std::string> fields;
    if (!m_enabled) {
        fields.push_back("disabled");
    }
    if (m_selected) {
        fields.push_back("selected");
    }
    if (m_highlighted) {
        fields.push_back("highlighted");
    }
    return fields;
}

// Builds entries such as "actions=touchUpInside>selSearchButton:", comma separated in the order
// added; the field is left out when there are none.
std::vector<std::string> Control::dumpFields() const {
    std::vector<std::string> fields = stateFields();
    std::string actions;
    for (const auto& a : m_actions) {
        actions += (actions.empty() ? "" : ",") + controlEvent::names(a.events) + ">" + a.name;
    }
    if (!actions.empty()) {
        fields.push_back("actions=" + actions);
    }
    return fields;
}

} // namespace ui
