/*
 * Builds a guest row's parts once, in the constructor, and slides the green button against the
 * row's width. Most parts start at fixed places, but the background and the done button have empty
 * frames until layoutForRow gives them a size. That call also stores the width both slides work
 * from, so it has to come before showDoneButton or hideDoneButton.
 */
#include "user/CustomerCell.h"

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/ViewAnimation.h"

namespace lirvo {

namespace {

ui::Color grey(double white) {
    return ui::Color::colorWithRGBA(white, white, white, 1);
}

} // namespace

CustomerCell::CustomerCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    m_bgImageView = std::make_shared<ui::ImageView>(ui::Rect{});
    m_bgImageView->setUserInteractionEnabled(true);
    contentView().addSubview(m_bgImageView);

    m_selectButton = std::make_shared<ui::Button>(ui::Rect{10, 13, 18, 18});
    m_selectButton->setBackgroundImage(ui::Image::imageNamed("radio_normal_41x360.png"),
                                       ui::controlState::kNormal);
    m_selectButton->setBackgroundImage(ui::Image::imageNamed("radio_selected_41x273.png"),
                                       ui::controlState::kSelected);
    contentView().addSubview(m_selectButton);

    m_valueTextField = std::make_shared<ui::TextField>(ui::Rect{37, 13, 200, 20});
    m_valueTextField->setFont(ui::Font::systemFontOfSize(15));
    m_valueTextField->setTextColor(grey(0.2));
    m_valueTextField->setPlaceholder("");
    // Off until a rename turns it on, so the name in a closed row is plain text to the user.
    m_valueTextField->setEnabled(false);
    contentView().addSubview(m_valueTextField);

    m_phoneLabel = std::make_shared<ui::Label>(ui::Rect{115, 13, 100, 20});
    m_phoneLabel->setFont(ui::Font::systemFontOfSize(15));
    m_phoneLabel->setHidden(true);
    contentView().addSubview(m_phoneLabel);

    m_editButton = std::make_shared<ui::Button>(ui::Rect{215, 12, 19, 20});
    m_editButton->setBackgroundImage(ui::Image::imageNamed("edit_button_464x271.png"),
                                     ui::controlState::kNormal);
    contentView().addSubview(m_editButton);

    m_deleteButton = std::make_shared<ui::Button>(ui::Rect{0, 0, 20, 20});
    m_deleteButton->setBackgroundImage(ui::Image::imageNamed("delete_button_559x271.png"),
                                       ui::controlState::kNormal);
    setAccessoryView(m_deleteButton);

    m_doneButton = std::make_shared<ui::Button>(ui::Rect{});
    m_doneButton->setBackgroundColor(ui::Color::colorWithRGB255(31, 208, 3));
    m_doneButton->setTitle(std::string("确定"), ui::controlState::kNormal);
    m_doneButton->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
    m_doneButton->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    // Added to the cell itself, not to contentView, and without a size so far: layoutForRow parks
    // it at the right edge.
    addSubview(m_doneButton);
}

// The slides read m_width and not the current frame, so a row whose width changes has to be laid
// out again.
void CustomerCell::layoutForRow(double width, double height) {
    m_width = width;
    m_bgImageView->setFrame({0, 0, width, height});
    m_doneButton->setFrame({width, 0, kDoneButtonWidth, height});
}

void CustomerCell::showDoneButton() {
    // For a row 300 wide, x goes from 300 to 256, and with its 43 points the button ends at 299,
    // one short of the edge. The frame is read back first so that y, width and height stay as laid
    // out.
    ui::ViewAnimation::animate(kDoneSlideSeconds, [this] {
        ui::Rect frame = m_doneButton->frame();
        frame.origin.x = m_width - 44;
        m_doneButton->setFrame(frame);
    });
}

void CustomerCell::hideDoneButton() {
    ui::ViewAnimation::animate(kDoneSlideSeconds, [this] {
        ui::Rect frame = m_doneButton->frame();
        frame.origin.x = m_width;
        m_doneButton->setFrame(frame);
    });
}

void CustomerCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
}

} // namespace lirvo
