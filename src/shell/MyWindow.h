#pragma once

#include "ui/Window.h"

namespace lirvo {

// The application's only window. It turns the platform's shake motions into
// one "CPDeviceShaken" notification per shake (the window as sender), so any
// object can react to a shake without being first responder: a long shake
// that the phone reports as several begins before one end posts once.
class MyWindow final : public ui::Window {
public:
    static constexpr const char* kDeviceShakenNotification = "CPDeviceShaken";

    MyWindow() = default;
    explicit MyWindow(const ui::Rect& frame);

    // YES while no shake is in progress.
    bool isEnd() const { return m_isEnd; }

    void motionBegan(ui::EventSubtype motion, const ui::Event& event) override;
    void motionEnded(ui::EventSubtype motion, const ui::Event& event) override;

private:
    bool m_isEnd{true};
};

} // namespace lirvo
