#include "shell/ControlActions.h"

#include "core/Value.h"
#include "ui/Button.h"
#include "ui/TapGestureRecognizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

// A stand-in screen that notes which member ran and with what.
struct Screen {
    std::vector<std::string> calls;

    void plain() { calls.push_back("plain"); }
    void withSender(ui::Control& sender) { calls.push_back("sender " + std::to_string(sender.tag())); }
    void withGesture(ui::GestureRecognizer& gesture) {
        calls.push_back(std::string("gesture ") +
                        (dynamic_cast<ui::TapGestureRecognizer*>(&gesture) ? "tap" : "?"));
    }
    void withNote(const core::Value& note) { calls.push_back("note " + note.stringValue()); }
};

// One callback shape per caller: a control's action, a gesture's action and a
// plain callback, each bound to a member that takes the sender, the gesture,
// everything or nothing; once the screen is gone none of them runs.
TEST(ControlActions, BoundMembersTakeWhatTheyAskForAndAScreenThatIsGoneGetsNothing) {
    auto screen = std::make_shared<Screen>();
    auto action = controlActions::boundTo(std::weak_ptr<Screen>(screen));
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTag(7);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();

    const ui::Control::Action controlPlain = action(&Screen::plain);
    const ui::Control::Action controlSender = action(&Screen::withSender);
    const std::function<void(ui::GestureRecognizer&)> gesturePlain = action(&Screen::plain);
    const std::function<void(ui::GestureRecognizer&)> gesture = action(&Screen::withGesture);
    const std::function<void()> callback = action(&Screen::plain);
    const std::function<void(const core::Value&)> noted = action(&Screen::withNote);

    controlPlain(*button, nullptr);
    controlSender(*button, nullptr);
    gesturePlain(*tap);
    gesture(*tap);
    callback();
    noted(core::Value("x"));
    EXPECT_EQ(screen->calls,
              (std::vector<std::string>{"plain", "sender 7", "plain", "gesture tap", "plain", "note x"}));

    std::weak_ptr<Screen> watch = screen;
    screen.reset();
    ASSERT_TRUE(watch.expired());
    controlPlain(*button, nullptr);
    controlSender(*button, nullptr);
    gesture(*tap);
    callback();
    noted(core::Value("y"));
}

} // namespace
} // namespace lirvo
