#pragma once

#include "core/NotificationCenter.h"

#include <functional>

namespace ui {
class Responder;
}

// Lets any responder hear shakes ("CPDeviceShaken", posted by the window)
// without being first responder. Main thread only.
namespace lirvo::motionRecognizer {

using Action = std::function<void(const core::Notification& notification)>;

// The responder observes "CPDeviceShaken" from any sender with `action`. A
// second call replaces the first registration. The registration ends with
// the responder: once it is gone the action is never called again.
void addMotionRecognizerWithAction(ui::Responder& responder, Action action);
// The responder stops observing; others keep theirs.
void removeMotionRecognizer(ui::Responder& responder);
// Whether the responder observes now (tests).
bool hasMotionRecognizer(const ui::Responder& responder);

} // namespace lirvo::motionRecognizer
