#pragma once

#include "core/Value.h"

#include <functional>
#include <string>

namespace ui {

// A keyed layer animation: a property animation ("transform.rotation.z"
// from -0.098 to 0.098 over 0.1 s, autoreversing, four times) or a
// transition (a type such as "fade", "push" or "rippleEffect", with an
// optional subtype such as "fromLeft"). The kit changes no property: the
// layer keeps the animation under its key for tests to read until its time
// has passed, then (removedOnCompletion) takes it off and tells didStop.
struct LayerAnimation {
    std::string keyPath;
    core::Value fromValue;
    core::Value toValue;
    double duration{0.25}; // seconds, one run
    double beginTime{0};   // seconds after it is added
    bool autoreverses{false};
    double repeatCount{0};      // 0 runs once; an infinite count never ends
    std::string timingFunction; // "linear", "easeIn", "easeOut", "easeInEaseOut" or empty (default)
    bool removedOnCompletion{true};
    // Transitions only.
    std::string type;
    std::string subtype;
    // Told once when the animation ends (true) or is removed or replaced
    // before its end (false). Whoever sets it holds what it captures weakly.
    std::function<void(bool finished)> didStop;

    // A transition of `type` ("rippleEffect"), as the platform's transition
    // animation makes it.
    static LayerAnimation transition(std::string type, std::string subtype = {}, double duration = 0.25);

    bool isTransition() const { return !type.empty(); }
    // From being added to the end of the last run, in seconds; infinite for
    // an animation that repeats for ever.
    double activeDuration() const;
    std::string description() const;
};

} // namespace ui
