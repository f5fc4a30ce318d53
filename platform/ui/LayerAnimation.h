#pragma once

#include "core/Value.h"

#include <string>

namespace ui {

// A keyed layer animation ("transform.rotation.z" from -0.098 to 0.098 over
// 0.1 s, autoreversing, four times). The kit stores it on the layer under its
// key for tests to read; it changes no property.
struct LayerAnimation {
    std::string keyPath;
    core::Value fromValue;
    core::Value toValue;
    double duration{0.25}; // seconds
    double beginTime{0};   // seconds after it is added
    bool autoreverses{false};
    double repeatCount{0};
    std::string timingFunction; // "linear", "easeIn", "easeOut", "easeInEaseOut" or empty (default)
    bool removedOnCompletion{true};

    std::string description() const;
};

} // namespace ui
