#include "shell/CustomUITextField.h"

#include "shell/TextFieldEditing.h"
#include "ui/Keyboard.h"
#include "ui/SystemLook.h"
#include "ui/Window.h"

namespace lirvo {

namespace {

// The bottom-left key of the number pad, in the keyboard's own coordinates.
const ui::Rect kDoneKeyFrame{0, 163, 106, 53};
constexpr double kDoneKeyFontSize = 17;

// The last done key made, for the whole process. Its keyboard holds it; a
// key the keyboard dropped is gone.
std::weak_ptr<ui::Button>& doneKeySlot() {
    static std::weak_ptr<ui::Button> key;
    return key;
}

std::shared_ptr<ui::Button> makeDoneKey() {
    auto key = ui::Button::buttonWithType(ui::ButtonType::Custom);
    key->setFrame(kDoneKeyFrame);
    key->setTag(CustomUITextField::kDoneKeyTag);
    key->titleLabel().setFont(ui::Font::boldSystemFontOfSize(kDoneKeyFontSize));
    key->setAdjustsImageWhenHighlighted(true);
    if (ui::SystemLook::isSevenOrLater()) {
        key->setTitle(std::string(CustomUITextField::kDoneKeyTitle), ui::controlState::kNormal);
        key->setTitleColor(ui::Color::darkGrayColor(), ui::controlState::kNormal);
        key->setTitleColor(ui::Color::blackColor(), ui::controlState::kHighlighted);
    } else {
        key->setImage(ui::Image::imageNamed(CustomUITextField::kDoneKeyImage), ui::controlState::kNormal);
        key->setImage(ui::Image::imageNamed(CustomUITextField::kDoneKeyPressedImage),
                      ui::controlState::kHighlighted);
    }
    return key;
}

} // namespace

ui::Rect CustomUITextField::textRectForBounds(const ui::Rect& bounds) const {
    return bounds.insetBy(kTextInset, 0);
}

ui::Rect CustomUITextField::editingRectForBounds(const ui::Rect& bounds) const {
    return bounds.insetBy(kTextInset, 0);
}

void CustomUITextField::initBackground() {
    textFieldEditing::initBackground(*this);
}

void CustomUITextField::initLogInBackground() {
    textFieldEditing::initBackground(*this);
}

void CustomUITextField::updateKeyboardButtonFor(const std::optional<std::string>& title,
                                                std::weak_ptr<const void> target, std::string actionName,
                                                ui::Control::Action action) {
    ui::Keyboard& keyboard = ui::Keyboard::shared();
    const auto& keyboardWindow = keyboard.window();
    if (!keyboardWindow) {
        return; // no keyboard has shown yet: nowhere to put a key
    }
    while (auto earlier = keyboardWindow->viewWithTag(kDoneKeyTag)) {
        if (earlier == keyboardWindow) {
            break;
        }
        earlier->removeFromSuperview();
    }
    // With a title the key is for the number pad only: the keyboard on the
    // screen, the one of the input being edited, must be that pad.
    if (title && (!keyboard.isVisible() || keyboard.keyboardType() != ui::KeyboardType::NumberPad)) {
        return;
    }
    auto key = makeDoneKey();
    doneKeySlot() = key;
    // The keys' own view, whatever the system calls it ("<UIPeripheralHost..."
    // from 3.2, "<UIKeyboard..." before).
    const auto& host = keyboard.hostView();
    if (!host || host->window() != keyboardWindow.get()) {
        return;
    }
    host->addSubview(key);
    key->addTarget(std::move(target), std::move(actionName), std::move(action),
                   ui::controlEvent::kTouchUpInside);
}

void CustomUITextField::updatedeleteDonn() {
    if (auto key = doneKeySlot().lock()) {
        key->removeFromSuperview();
    }
}

std::shared_ptr<ui::Button> CustomUITextField::doneKey() {
    auto key = doneKeySlot().lock();
    return key && key->superview() ? key : nullptr;
}

} // namespace lirvo
