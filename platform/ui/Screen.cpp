#include "ui/Screen.h"

#include "ui/Application.h"

namespace ui {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

std::optional<Screen::Mode> Screen::currentMode() const {
    if (!m_hasCurrentMode) {
        return std::nullopt;
    }
    return Mode{{m_size.width * m_scale, m_size.height * m_scale}};
}

Rect Screen::applicationFrame() const {
    if (Application::shared().isStatusBarHidden()) {
        return bounds();
    }
    return {0, kStatusBarHeight, m_size.width, m_size.height - kStatusBarHeight};
}

bool Screen::isTall() const {
    auto mode = currentMode();
    return mode && mode->size == Size{640, 1136};
}

void Screen::configure(Size points, double scale, bool hasCurrentMode) {
    m_size = points;
    m_scale = scale;
    m_hasCurrentMode = hasCurrentMode;
}

} // namespace ui
