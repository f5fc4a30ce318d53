#pragma once

#include "ui/GestureRecognizer.h"

#include <cstdint>

namespace ui {

// Directions, with the platform's values.
namespace swipeDirection {
constexpr std::uint32_t kRight = 1 << 0;
constexpr std::uint32_t kLeft = 1 << 1;
constexpr std::uint32_t kUp = 1 << 2;
constexpr std::uint32_t kDown = 1 << 3;
} // namespace swipeDirection

// A swipe in one of the allowed directions: discrete.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    std::uint32_t direction() const { return m_direction; }
    void setDirection(std::uint32_t direction) { m_direction = direction; }
    int numberOfTouchesRequired() const { return m_touches; }
    void setNumberOfTouchesRequired(int touches) { m_touches = touches; }

private:
    std::uint32_t m_direction{swipeDirection::kRight};
    int m_touches{1};
};

} // namespace ui
