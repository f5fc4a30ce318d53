#pragma once

#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/TextField.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The text field of the form screens (login, registration, password, the
// booking and guarantee forms): its text sits 6 points in from each side,
// centred vertically, and it knows the form row it is in. The number pad has
// no return key, so a form puts a "完成" (done) key on the pad's empty
// bottom-left key while such a field is edited.
class CustomUITextField : public ui::TextField {
public:
    static constexpr double kTextInset = 6; // points, left and right
    static constexpr int kDoneKeyTag = 10001;
    static constexpr const char* kDoneKeyTitle = "完成";
    static constexpr const char* kDoneKeyImage = "btn_done_up@2x.png";
    static constexpr const char* kDoneKeyPressedImage = "btn_done_down@2x.png";

    using ui::TextField::TextField;

    std::int32_t row() const { return m_row; }
    void setRow(std::int32_t row) { m_row = row; }

    ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
    ui::Rect editingRectForBounds(const ui::Rect& bounds) const override;

    // Both centre the text vertically.
    void initBackground();
    void initLogInBackground();

    // Forms call this when the keyboard is about to show. It takes any done
    // key off the keyboard, then, unless a title is given and the keyboard
    // showing is not the number pad, puts a new one on the keyboard's
    // bottom-left key whose tap runs `action` (only while `target` lives).
    // The title only says "the caller wants the key on number pads alone";
    // the key always reads "完成" (from system 7; pictures before).
    void updateKeyboardButtonFor(const std::optional<std::string>& title, std::weak_ptr<const void> target,
                                 std::string actionName, ui::Control::Action action);
    // Takes the done key off the keyboard; forms call it when editing ends.
    void updatedeleteDonn();

    // The done key on the keyboard now, or nullptr.
    static std::shared_ptr<ui::Button> doneKey();

private:
    std::int32_t m_row{0};
};

} // namespace lirvo
