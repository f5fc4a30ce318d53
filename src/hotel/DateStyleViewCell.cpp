/*
 * Builds a form row that holds the parts of several row kinds at once, so that a reused cell can
 * turn from one kind into another without adding or removing views. The constructor creates and
 * places the parts, and `create` then makes the cell its own field's delegate. That second step
 * brings the return key to `textFieldShouldReturn`.
 */
#include "hotel/DateStyleViewCell.h"

#include "shell/CustomUITextField.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace lirvo {

namespace {

ui::Color grey(double white) {
    return ui::Color::colorWithRGBA(white, white, white, 1);
}

// Zero lines means no limit, so the text wraps within whatever height the label has been given.
std::shared_ptr<ui::Label> smallPrint(const ui::Rect& frame, double size, double white) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFontOfSize(size));
    label->setTextColor(grey(white));
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

} // namespace

std::shared_ptr<DateStyleViewCell> DateStyleViewCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<DateStyleViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    // This can't move into the constructor, because no shared pointer owns the cell until
    // make_shared has returned. The weak pointer keeps the cell and its field from holding each
    // other alive.
    cell->m_valueTextField->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(cell));
    return cell;
}

DateStyleViewCell::DateStyleViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = frame().size.width;
    const double h = frame().size.height;

    // The height starts at 0, and the message below starts at 1 point high, so neither shows
    // properly until the form sizes it.
    m_bgView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, w, 0});
    m_bgView->setUserInteractionEnabled(true);
    m_messageView = smallPrint({5, 10, 290, 1}, 12, 0.4);
    m_saveTextView = smallPrint({10, 30, 230, 35}, 10, 0.6);

    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 15, w / 2, 15});
    m_titleLabel->setFont(ui::Font::systemFontOfSize(15));
    m_titleLabel->setTextColor(grey(0.2));
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());

    m_valueTextField = std::make_shared<CustomUITextField>(ui::Rect{90, 13, 210, 20});
    m_valueTextField->setFont(ui::Font::systemFontOfSize(15));
    m_valueTextField->setBackgroundColor(ui::Color::clearColor());
    m_valueTextField->setPlaceholder("");
    m_valueTextField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);

    // Ends at w - 45, which leaves 9 points before the arrow at w - 36. At a width of 320 the
    // label runs from 160 to 275 and the arrow from 284 to 290.
    m_valueLabel = std::make_shared<ui::Label>(ui::Rect{w / 2, 15, w / 2 - 45, 15});
    m_valueLabel->setFont(ui::Font::systemFontOfSize(15));
    m_valueLabel->setTextAlignment(ui::TextAlignment::Right);
    m_valueLabel->setBackgroundColor(ui::Color::clearColor());

    m_arrowView = std::make_shared<ui::ImageView>(ui::Rect{w - 36, (h - 9) / 2, 6, 9});
    m_arrowView->setImage(ui::Image::imageNamed(kArrowImage));

    // The order is the stacking order: the background goes in first so that it lies behind the
    // rest, and the field lies above the title, whose frame it overlaps.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(m_bgView), std::static_pointer_cast<ui::View>(m_messageView),
          std::static_pointer_cast<ui::View>(m_saveTextView),
          std::static_pointer_cast<ui::View>(m_titleLabel),
          std::static_pointer_cast<ui::View>(m_valueTextField),
          std::static_pointer_cast<ui::View>(m_valueLabel), std::static_pointer_cast<ui::View>(m_arrowView)})
        contentView().addSubview(part);
}

bool DateStyleViewCell::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

} // namespace lirvo
