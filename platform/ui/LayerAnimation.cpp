/*
 * Builds transitions, works out how long an animation stays active and describes it as text.
 */
#include "ui/LayerAnimation.h"

#include "ui/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ui {

LayerAnimation LayerAnimation::transition(std::string type, std::string subtype, double duration) {
    LayerAnimation animation;
    animation.type = std::move(type);
    animation.subtype = std::move(subtype);
    animation.duration = duration;
    return animation;
}

double LayerAnimation::activeDuration() const {
    // A repeat count below 1 still gives one run, and autoreversing doubles each run: 0.1 s,
    // autoreversing, four times, with no begin time, lasts 4 * 0.2 = 0.8 s. Negative durations and
    // begin times count as 0.
    double runs = std::max(1.0, repeatCount);
    double run = std::max(0.0, duration) * (autoreverses ? 2 : 1);
    return std::max(0.0, beginTime) + runs * run;
}

std::string LayerAnimation::description() const {
    std::string text = isTransition() ? "transition " + type + (subtype.empty() ? "" : " " + subtype) +
                                            " over " + formatNumber(duration) + "s"
                                      : keyPath + " from " + fromValue.description() + " to " +
                                            toValue.description() + " over " + formatNumber(duration) + "s";
    if (autoreverses) {
        text += " autoreverses";
    }
    if (repeatCount != 0) {
        // An infinite count is written as a word instead of going through the number formatter.
        text += " repeat " + (std::isinf(repeatCount) ? std::string("forever") : formatNumber(repeatCount));
    }
    if (!timingFunction.empty()) {
        text += " " + timingFunction;
    }
    return text;
}

} // namespace ui
