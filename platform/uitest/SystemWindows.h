#pragma once

#include "ui/Geometry.h"

#include <memory>
#include <string>

namespace ui {
class Window;
}

namespace ui::test {

// The class names of the windows the system puts over an application (the
// keyboard's text effects, the alert overlays), which code that moves the
// application's own windows must leave alone.
inline constexpr const char* kTextEffectsWindow = "UITextEffectsWindow";
inline constexpr const char* kAlertNormalizingOverlayWindow = "_UIAlertNormalizingOverlayWindow";
inline constexpr const char* kAlertOverlayWindow = "_UIAlertOverlayWindow";

// A window whose description begins with "<" + className, listed by the
// application like every window (the caller keeps it alive).
std::shared_ptr<Window> makeSystemWindow(const std::string& className, Rect frame);

} // namespace ui::test
