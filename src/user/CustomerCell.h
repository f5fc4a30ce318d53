#pragma once

#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace ui

namespace lirvo {

// A guest row of the booking form's guest picker: the background picture,
// the radio button, the guest's name (an editable field, off until the user
// edits it), the hidden phone, the edit button, the delete button as the
// accessory, and the green "确定" button that waits just outside the right
// edge and slides in while the name is edited. The picker sets the
// pictures, texts and actions. Main thread only.
class CustomerCell final : public ui::TableViewCell {
public:
    static constexpr const char* kClassName = "CustomerCell";
    static constexpr double kDoneSlideSeconds = 0.3;
    static constexpr double kDoneButtonWidth = 43; // points

    explicit CustomerCell(const std::string& reuseIdentifier);

    std::string className() const override { return kClassName; }

    // Places the parts for a row of that size (the done button at x = width).
    void layoutForRow(double width, double height);

    ui::ImageView& bgImageView() { return *m_bgImageView; }
    ui::Button& selectButton() { return *m_selectButton; }
    ui::TextField& valueTextField() { return *m_valueTextField; }
    const std::shared_ptr<ui::TextField>& valueTextFieldPointer() const { return m_valueTextField; }
    ui::Label& phoneLabel() { return *m_phoneLabel; }
    ui::Button& editButton() { return *m_editButton; }
    ui::Button& deleteButton() { return *m_deleteButton; }
    ui::Button& doneButton() { return *m_doneButton; }

    // Slides the done button in (x = width − 44) or back out (x = width), 0.3 s.
    void showDoneButton();
    void hideDoneButton();

    void setSelected(bool selected, bool animated) override;

private:
    double m_width{320};
    std::shared_ptr<ui::ImageView> m_bgImageView;
    std::shared_ptr<ui::Button> m_selectButton;
    std::shared_ptr<ui::TextField> m_valueTextField;
    std::shared_ptr<ui::Label> m_phoneLabel;
    std::shared_ptr<ui::Button> m_editButton;
    std::shared_ptr<ui::Button> m_deleteButton;
    std::shared_ptr<ui::Button> m_doneButton;
};

} // namespace lirvo
