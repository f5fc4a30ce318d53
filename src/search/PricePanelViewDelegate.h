#pragma once

#include <string>

namespace lirvo {

// The hotel list, told the search radius chosen on the radius panel (metres
// as text: "500" to "10000"). A delegate that leaves it alone hears nothing.
class PricePanelViewDelegate {
public:
    virtual ~PricePanelViewDelegate() = default;
    virtual void priceSelectResult(const std::string& /*value*/) {}
};

} // namespace lirvo
