/*
 * Shows a background picture with up to three icon buttons on it, each chosen by a type number.
 * Setting a type builds a new button, positions it and replaces the one in that place. Actions are
 * attached to the button itself, so a type must be set before its target is added, and targets
 * must be added again after a replacement.
 */
#include "shell/MyBottomBar.h"

#include "ui/ImageView.h"

#include <array>

namespace lirvo {

namespace {

// Indexed by type number, so the order here is fixed by the values callers pass; a new type needs
// both an entry and a higher kItemTypeCount.
constexpr std::array<const char*, MyBottomBar::kItemTypeCount> kIcons = {
    "bottom_icon_cancel", "bottom_icon_done",  "bottom_icon_return",
    "bottom_icon_back",   "bottom_icon_share", "bottom_icon_comment",
    "bottom_icon_write",  "bottom_icon_save",  "bottom_icon_refresh",
};

void addTarget(const std::shared_ptr<ui::Button>& button, std::weak_ptr<const void> target,
               std::string actionName, ui::Control::Action action) {
    // With no button in that place the action is dropped, not kept for a button set later.
    if (button) {
        button->addTarget(std::move(target), std::move(actionName), std::move(action),
                          ui::controlEvent::kTouchUpInside);
    }
}

} // namespace

MyBottomBar::MyBottomBar(const ui::Rect& frame)
    : ui::View(frame) {
    auto background = std::make_shared<ui::ImageView>(bounds());
    background->setImage(ui::Image::imageNamed("bottom_bg"));
    addSubview(background);
}

std::shared_ptr<ui::Button> MyBottomBar::buttonWithType(std::int32_t type) {
    // This check guards the table lookup below, which has no bounds check of its own.
    if (type < 0 || type >= kItemTypeCount) {
        return nullptr;
    }
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    ui::ImagePtr icon = ui::Image::imageNamed(kIcons[static_cast<std::size_t>(type)]);
    button->setImage(icon, ui::controlState::kNormal);
    // An icon that cannot be found gives a button of zero size, not a null one.
    const ui::Size size = icon ? icon->size() : ui::Size{};
    button->setFrame({0, 0, size.width, size.height});
    return button;
}

void MyBottomBar::setItemType(Place place, std::int32_t type) {
    std::int32_t& recorded = place == Place::Left     ? m_leftItemType
                             : place == Place::Middle ? m_midItemType
                                                      : m_rightItemType;
    std::shared_ptr<ui::Button>& slot = place == Place::Left     ? m_leftBtn
                                        : place == Place::Middle ? m_midBtn
                                                                 : m_rightBtn;
    // Recorded before the type is checked, so after an invalid type the recorded number no longer
    // matches the button still in place.
    recorded = type;
    auto button = buttonWithType(type);
    if (!button) {
        return;
    }
    const double barWidth = bounds().width();
    const double buttonWidth = button->frame().width();
    // In a bar 320 wide, a button 40 wide gets x 15 on the left, 140 in the middle and 265 on the
    // right.
    double x = kSideMargin;
    if (place == Place::Middle) {
        x = (barWidth - buttonWidth) / 2;
    } else if (place == Place::Right) {
        x = barWidth - buttonWidth - kSideMargin;
    }
    button->setFrame({x, kButtonTop, buttonWidth, button->frame().height()});
    // One button per place: the earlier one would still show (and take
    // touches) under the new one.
    if (slot) {
        slot->removeFromSuperview();
    }
    addSubview(button);
    slot = button;
}

void MyBottomBar::setLeftItemType(std::int32_t type) {
    setItemType(Place::Left, type);
}

void MyBottomBar::setMidItemType(std::int32_t type) {
    setItemType(Place::Middle, type);
}

void MyBottomBar::setRightItemType(std::int32_t type) {
    setItemType(Place::Right, type);
}

void MyBottomBar::addLeftTarget(std::weak_ptr<const void> target, std::string actionName,
                                ui::Control::Action action) {
    addTarget(m_leftBtn, std::move(target), std::move(actionName), std::move(action));
}

void MyBottomBar::addMidTarget(std::weak_ptr<const void> target, std::string actionName,
                               ui::Control::Action action) {
    addTarget(m_midBtn, std::move(target), std::move(actionName), std::move(action));
}

void MyBottomBar::addRightTarget(std::weak_ptr<const void> target, std::string actionName,
                                 ui::Control::Action action) {
    addTarget(m_rightBtn, std::move(target), std::move(actionName), std::move(action));
}

} // namespace lirvo
