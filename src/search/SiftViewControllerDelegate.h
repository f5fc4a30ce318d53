#pragma once

#include "core/Value.h"

namespace lirvo {

// Told by the filter screen what the traveller confirmed.
class SiftViewControllerDelegate {
public:
    virtual ~SiftViewControllerDelegate() = default;
    // selsectSure: — the shared filter state's own request dictionary (not a
    // copy): "0" price or stars, "1" brand groups, "2" the area, "3" facility
    // codes, "4" the full-hotel switch, "categoryLayout" the screen's layout.
    virtual void selsectSure(const core::Value& dic) = 0;
};

} // namespace lirvo
