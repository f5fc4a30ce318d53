#include "shell/MotionRecognizer.h"

#include "shell/MyWindow.h"
#include "ui/Responder.h"

#include <map>
#include <memory>

namespace lirvo::motionRecognizer {

namespace {

struct Registration {
    std::weak_ptr<ui::Responder> responder;
    std::shared_ptr<core::NotificationObserver> token;
};

// By responder address; an entry whose responder is gone is dead (its action
// checks the responder first) and is swept out by the next change.
std::map<const ui::Responder*, Registration>& registrations() {
    static auto* table = new std::map<const ui::Responder*, Registration>;
    return *table;
}

void sweep() {
    auto& table = registrations();
    for (auto it = table.begin(); it != table.end();) {
        it = it->second.responder.expired() ? table.erase(it) : std::next(it);
    }
}

} // namespace

void addMotionRecognizerWithAction(ui::Responder& responder, Action action) {
    sweep();
    std::weak_ptr<ui::Responder> weak = responder.weak_from_this();
    Registration registration;
    registration.responder = weak;
    registration.token = core::NotificationCenter::defaultCenter().addObserver(
        MyWindow::kDeviceShakenNotification, nullptr,
        [weak, action = std::move(action)](const core::Notification& notification) {
            // A responder that is gone hears nothing, even before the sweep.
            if (auto alive = weak.lock())
                action(notification);
        });
    // Replacing the entry ends the earlier registration (its token goes).
    registrations()[&responder] = std::move(registration);
}

void removeMotionRecognizer(ui::Responder& responder) {
    registrations().erase(&responder);
    sweep();
}

bool hasMotionRecognizer(const ui::Responder& responder) {
    auto& table = registrations();
    auto it = table.find(&responder);
    return it != table.end() && !it->second.responder.expired();
}

} // namespace lirvo::motionRecognizer
