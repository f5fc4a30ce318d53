#pragma once

#include <string>

namespace lirvo {

// A screen that names its tab icon: the tab bar takes each tab's icon from
// the root screen of its stack. Screens without one are not asked.
class TabIconSource {
public:
    virtual ~TabIconSource() = default;
    virtual std::string iconImageName() const = 0;
};

} // namespace lirvo
