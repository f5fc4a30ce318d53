#pragma once

#include <string>

namespace ui {
class ViewController;
}

namespace lirvo {

// The icon a screen gives its tab: a screen that names one (`TabIconSource`)
// gives its own, a navigation stack gives its root screen's, every other
// screen nothing ("").
namespace tabBarIcon {

std::string iconImageName(const ui::ViewController& screen);

} // namespace tabBarIcon
} // namespace lirvo
