#include "ui/LayerAnimation.h"

#include "ui/Geometry.h"

namespace ui {

std::string LayerAnimation::description() const {
    std::string text = keyPath + " from " + fromValue.description() + " to " + toValue.description() +
                       " over " + formatNumber(duration) + "s";
    if (autoreverses) {
        text += " autoreverses";
    }
    if (repeatCount != 0) {
        text += " repeat " + formatNumber(repeatCount);
    }
    if (!timingFunction.empty()) {
        text += " " + timingFunction;
    }
    return text;
}

} // namespace ui
