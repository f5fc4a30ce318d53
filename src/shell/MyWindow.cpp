/*
 * Posts a notification when a shake begins and then stays quiet until a motion ends, with m_isEnd
 * carrying that state between the two overrides.
 */
#include "shell/MyWindow.h"

#include "core/NotificationCenter.h"

namespace lirvo {

MyWindow::MyWindow(const ui::Rect& frame)
    : ui::Window(frame) {}

void MyWindow::motionBegan(ui::EventSubtype /*motion*/, const ui::Event& event) {
    if (event.type() != ui::EventType::Motion || event.subtype() != ui::EventSubtype::MotionShake || !m_isEnd)
        return;
    // Cleared before posting, so a begin that arrives while observers run posts nothing more.
    m_isEnd = false;
    core::NotificationCenter::defaultCenter().post(kDeviceShakenNotification, this);
}

void MyWindow::motionEnded(ui::EventSubtype /*motion*/, const ui::Event& /*event*/) {
    m_isEnd = true;
}

} // namespace lirvo
