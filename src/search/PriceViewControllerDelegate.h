#pragma once

#include "core/Value.h"

#include <cstdint>

namespace lirvo {

class PriceViewController;

// Hears the price and star pop-up's ending. The pop-up holds it weakly and
// does not close itself: its owner slides it away.
class PriceViewControllerDelegate {
public:
    virtual ~PriceViewControllerDelegate() = default;
    // controller:type:result: — type 1 a price band (two stop labels), 2 star
    // classes (the chosen class labels, or "不限" alone).
    virtual void controller(PriceViewController& popup, std::int32_t type, const core::Value& result) = 0;
    virtual void cancelHandler() = 0;
};

} // namespace lirvo
