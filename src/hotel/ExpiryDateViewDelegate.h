#pragma once

#include <string>

namespace lirvo {

class ExpiryDateView;

// Hears the card expiry panel's buttons; both operations are optional. The
// panel does not close itself.
class ExpiryDateViewDelegate {
public:
    virtual ~ExpiryDateViewDelegate() = default;
    virtual void cancelPicker(ExpiryDateView& /*panel*/) {}
    // The year in digits and the month in digits, without leading zero or unit.
    virtual void donePicker(ExpiryDateView& /*panel*/, const std::string& /*year*/,
                            const std::string& /*month*/) {}
};

} // namespace lirvo
