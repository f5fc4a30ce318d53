#pragma once

#include <string>

namespace lirvo {

// Told of each step a stepped slider settles on (a tap on a dot, the end of
// a drag, a step chosen in code); only informs.
class MySliderViewDelegate {
public:
    virtual ~MySliderViewDelegate() = default;
    virtual void sliderViewResult(const std::string& /*label*/) {}
};

} // namespace lirvo
