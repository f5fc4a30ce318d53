#include "ui/Keyboard.h"

#include "core/NotificationCenter.h"
#include "ui/Device.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"

namespace ui {

namespace {

// The view holding the keys. Its class name is the one screens look for
// in the keyboard window, which changed with system 3.2.
class KeyboardHostView final : public View {
public:
    using View::View;

    std::string className() const override {
        return Device::currentDevice().systemVersionNumber() >= 3.2 ? "UIPeripheralHostView" : "UIKeyboard";
    }
};

// The keyboard's window covers the whole screen but takes only the touches
// that land on its keys (the host view and what screens add to it, such as a
// done key); elsewhere touches go on to the windows behind it.
class KeyboardWindow final : public Window {
public:
    using Window::Window;

    std::string className() const override { return "UITextEffectsWindow"; }

    std::shared_ptr<View> hitTest(Point point, const Event* event) override {
        auto hit = Window::hitTest(point, event);
        return hit.get() == this ? nullptr : hit;
    }
};

// The keys' grey: the keyboard hides what lies under it.
Color keyboardColor() {
    return Color::colorWithRGB255(209, 213, 219);
}

std::unique_ptr<Keyboard>& keyboardSlot() {
    static std::unique_ptr<Keyboard> keyboard;
    return keyboard;
}

// Keeps the slide's end callback tied to the keyboard object alive: a reset
// in between makes the callback find nothing.
std::shared_ptr<int>& lifeToken() {
    static std::shared_ptr<int> token = std::make_shared<int>(0);
    return token;
}

} // namespace

Keyboard& Keyboard::shared() {
    auto& slot = keyboardSlot();
    if (!slot) {
        slot = std::make_unique<Keyboard>();
    }
    return *slot;
}

void Keyboard::resetForTesting() {
    auto& slot = keyboardSlot();
    if (slot && slot->m_window) {
        slot->m_window->setHidden(true);
    }
    slot.reset();
    lifeToken() = std::make_shared<int>(0);
}

Keyboard::HandOver::HandOver() {
    ++Keyboard::shared().m_handOvers;
}

Keyboard::HandOver::~HandOver() {
    --Keyboard::shared().m_handOvers;
}

Rect Keyboard::upFrame() const {
    Rect screen = Screen::mainScreen().bounds();
    return {0, screen.height() - kHeight, screen.width(), kHeight};
}

Rect Keyboard::downFrame() const {
    Rect screen = Screen::mainScreen().bounds();
    return {0, screen.height(), screen.width(), kHeight};
}

Rect Keyboard::frame() const {
    return m_visible ? upFrame() : downFrame();
}

void Keyboard::makeWindow() {
    m_window = std::make_shared<KeyboardWindow>(Screen::mainScreen().bounds());
    m_window->setBackgroundColor(Color::clearColor());
    m_window->setWindowLevel(1);
    m_host = std::make_shared<KeyboardHostView>(downFrame());
    m_host->setBackgroundColor(keyboardColor());
    m_window->addSubview(m_host);
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) const {
    core::Value info = core::Value::dictionary();
    info.set(kFrameBeginUserInfoKey, begin.description());
    info.set(kFrameEndUserInfoKey, end.description());
    info.set(kBoundsUserInfoKey, Rect{0, 0, end.width(), end.height()}.description());
    info.set(kAnimationDurationUserInfoKey, kAnimationDurationSeconds);
    info.set(kAnimationCurveUserInfoKey, static_cast<std::int64_t>(AnimationCurve::EaseInOut));
    core::NotificationCenter::defaultCenter().post(name, nullptr, info);
}

void Keyboard::show(KeyboardType type, ReturnKeyType returnKey) {
    if (!m_window) {
        makeWindow();
    }
    m_keyboardType = type;
    m_returnKeyType = returnKey;
    m_shown.push_back(type);
    const std::uint64_t generation = ++m_generation;
    if (m_visible) {
        post(kWillShowNotification, upFrame(), upFrame());
        post(kDidShowNotification, upFrame(), upFrame());
        return;
    }
    m_visible = true;
    post(kWillShowNotification, downFrame(), upFrame());
    m_window->setHidden(false);
    std::weak_ptr<int> alive = lifeToken();
    ViewAnimation::animate(
        kAnimationDurationSeconds, [&] { m_host->setFrame(upFrame()); },
        [alive, generation](bool) {
            if (alive.expired()) {
                return;
            }
            Keyboard& keyboard = shared();
            if (keyboard.m_generation == generation && keyboard.m_visible) {
                keyboard.post(kDidShowNotification, keyboard.downFrame(), keyboard.upFrame());
            }
        });
}

void Keyboard::inputEnded() {
    if (!m_visible || m_handOvers > 0) {
        return;
    }
    m_visible = false;
    const std::uint64_t generation = ++m_generation;
    post(kWillHideNotification, upFrame(), downFrame());
    std::weak_ptr<int> alive = lifeToken();
    ViewAnimation::animate(
        kAnimationDurationSeconds, [&] { m_host->setFrame(downFrame()); },
        [alive, generation](bool) {
            if (alive.expired()) {
                return;
            }
            Keyboard& keyboard = shared();
            if (keyboard.m_generation == generation && !keyboard.m_visible) {
                keyboard.m_window->setHidden(true);
                keyboard.post(kDidHideNotification, keyboard.upFrame(), keyboard.downFrame());
            }
        });
}

} // namespace ui
