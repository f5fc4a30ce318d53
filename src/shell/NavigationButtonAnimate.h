#pragma once

namespace ui {
class ViewController;
}

namespace lirvo {

// Slides of a screen's left bar button (the custom view of its navigation
// item's left item) as screens come and go on a stack: 60 points to or from
// one side and a fade, over 0.3 s. A screen without such a button is left
// alone.
namespace navigationButtonAnimate {

inline constexpr double kSlideDistance = 60; // points
inline constexpr double kSlideSeconds = 0.3;

// From 60 points to the left (right) back into place, fully opaque.
void viewAppearFromLeft(ui::ViewController& screen);
void viewAppearFromRight(ui::ViewController& screen);
// 60 points to the right (left) and transparent.
void viewDisappearFromLeft(ui::ViewController& screen);
void viewDisappearFromRight(ui::ViewController& screen);

} // namespace navigationButtonAnimate
} // namespace lirvo
