#pragma once

#include "ui/Geometry.h"
#include "ui/TextInputTraits.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

// The on-screen keyboard. It lives in a second window of its own, made the
// first time a text input starts editing and kept from then on (shown while
// the keyboard is up, hidden while it is down). That window holds the host
// view of the keys, whose description starts with "<UIPeripheralHost" on
// system 3.2 and later and "<UIKeyboard" before, so screens can find it and
// add keys of their own.
//
// Showing posts will-show at once and did-show when the keys have slid up
// (kAnimationDurationSeconds later by the clock); hiding posts will-hide and
// did-hide the same way. Passing from one input to another keeps it up and
// posts will-show and did-show again for the new input. The userInfo holds
// the frames as "{{x, y}, {w, h}}" texts, the duration and the curve.
class Keyboard final {
public:
    static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* kFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* kFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kBoundsUserInfoKey = "UIKeyboardBoundsUserInfoKey";
    static constexpr const char* kAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr const char* kAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
    static constexpr double kHeight = 216; // points, portrait
    static constexpr double kAnimationDurationSeconds = 0.25;

    static Keyboard& shared();
    // Drops the keyboard window (a fresh phone).
    static void resetForTesting();

    bool isVisible() const { return m_visible; }
    // The keyboard of the input that showed it last.
    KeyboardType keyboardType() const { return m_keyboardType; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    // Every keyboard shown, oldest first.
    const std::vector<KeyboardType>& shownKeyboardTypes() const { return m_shown; }
    // The frame on the screen while up (below the screen while down).
    Rect frame() const;
    // nullptr until the keyboard first showed.
    const std::shared_ptr<Window>& window() const { return m_window; }
    const std::shared_ptr<View>& hostView() const { return m_host; }

    // Called by text inputs.
    void show(KeyboardType type, ReturnKeyType returnKey);
    // The input stopped editing: the keyboard goes down unless another input
    // takes it over (a HandOver is under way).
    void inputEnded();

    // While one lives, an input that stops editing leaves the keyboard up
    // for the one that starts.
    class HandOver {
    public:
        HandOver();
        ~HandOver();
        HandOver(const HandOver&) = delete;
        HandOver& operator=(const HandOver&) = delete;
    };

private:
    void makeWindow();
    void post(const char* name, const Rect& begin, const Rect& end) const;
    Rect upFrame() const;
    Rect downFrame() const;

    bool m_visible{false};
    int m_handOvers{0};
    std::uint64_t m_generation{0}; // tells a stale slide's end from the current one
    KeyboardType m_keyboardType{KeyboardType::Default};
    ReturnKeyType m_returnKeyType{ReturnKeyType::Default};
    std::vector<KeyboardType> m_shown;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<View> m_host;
};

} // namespace ui
