#pragma once

#include "ui/TableViewCell.h"
#include "ui/TextFieldDelegate.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace lirvo {

class CustomUITextField;

// The row of the card guarantee forms: a title on the left and, on the
// right, a field to type into, a value chosen elsewhere with a disclosure
// arrow, or one or two lines of small print. All its parts exist from the
// start; the form shows the ones a row uses (the others at alpha 0) and
// sizes the background and the message to the row.
//
// Made with `create` (the cell is its field's delegate until a form takes
// that over; the field holds it weakly).
class DateStyleViewCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    static constexpr const char* kArrowImage = "hotel_detail_indicator_608x392.png";

    static std::shared_ptr<DateStyleViewCell> create(const std::string& reuseIdentifier);

    DateStyleViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    ui::ImageView& bgView() { return *m_bgView; }
    ui::Label& messageView() { return *m_messageView; }
    ui::Label& saveTextView() { return *m_saveTextView; }
    ui::Label& titleLabel() { return *m_titleLabel; }
    CustomUITextField& valueTextField() { return *m_valueTextField; }
    const std::shared_ptr<CustomUITextField>& valueTextFieldPointer() const { return m_valueTextField; }
    ui::Label& valueLabel() { return *m_valueLabel; }
    ui::ImageView& arrowView() { return *m_arrowView; }

    // The return key closes the keyboard.
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    std::shared_ptr<ui::ImageView> m_bgView;
    std::shared_ptr<ui::Label> m_messageView;
    std::shared_ptr<ui::Label> m_saveTextView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<CustomUITextField> m_valueTextField;
    std::shared_ptr<ui::Label> m_valueLabel;
    std::shared_ptr<ui::ImageView> m_arrowView;
};

} // namespace lirvo
