#pragma once

namespace lirvo {

class ArrivalTimeView;

// What the arrival-time panel tells the booking form.
class ArrivalTimeViewDelegate {
public:
    virtual ~ArrivalTimeViewDelegate() = default;
    // Done: the index of the option chosen (or the one the form passed in).
    virtual void timeViewBack(int index) = 0;
    // Cancel.
    virtual void cancelArrivalTimeView(ArrivalTimeView& /*panel*/) {}
};

} // namespace lirvo
