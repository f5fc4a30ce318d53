/*
 * Helpers for picker screens: they build the column of kind buttons, find a button in it by tag,
 * make a submit button and unhook a screen from its service and table. The column keeps no record
 * of the chosen kind; the screen that built it sets and clears the selected state through
 * categoryButton.
 */
#include "search/FilterPicker.h"

#include "core/ValueText.h"
#include "search/SiftSummary.h"
#include "service/SiftService.h"
#include "ui/Font.h"

#include <cmath>

namespace lirvo::filterPicker {

namespace {

ui::ImagePtr stretchedFromCentre(const char* name) {
    ui::ImagePtr image = ui::Image::imageNamed(name);
    if (!image)
        return image;
    // Half the size, rounded down, leaves the middle to stretch and the edges as drawn: an image
    // 21 wide gets a left cap of 10.
    return image->stretchableImageWithLeftCapWidth(std::floor(image->size().width / 2),
                                                   std::floor(image->size().height / 2));
}

} // namespace

std::shared_ptr<ui::View> categoryColumn(const core::Value& categories, const ui::Rect& frame,
                                         const ui::Color& background, int firstTag,
                                         std::weak_ptr<const void> target, ui::Control::Action tapped) {
    auto column = std::make_shared<ui::View>(frame);
    column->setBackgroundColor(background);
    const ui::ImagePtr normal = stretchedFromCentre("table_left_buuton_normal.png");
    const ui::ImagePtr high = stretchedFromCentre("table_left_buuton_high.png");
    for (std::size_t i = 0; i < categories.size(); ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({0, 44.0 * static_cast<double>(i), 116, 44});
        // categoryButton finds the button by the same sum: with a first tag of 100 the third one
        // gets 102.
        button->setTag(firstTag + static_cast<int>(i));
        button->titleLabel().setFont(ui::Font::systemFontOfSize(15));
        button->setTitle(core::textOrEmpty(categories.at(i)["name"]), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
        button->setTitleColor(ui::Color::blackColor(), ui::controlState::kSelected);
        button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
        button->setBackgroundImage(normal, ui::controlState::kNormal);
        button->setBackgroundImage(high, ui::controlState::kSelected);
        // Target and action are copied, not moved, as the next buttons need them too.
        button->addTarget(target, "leftButtonSEL:", tapped, ui::controlEvent::kTouchUpInside);
        // Buttons start selected, so the caller must clear them and select one, as leftButtonSEL
        // does.
        button->setSelected(true);
        column->addSubview(button);
    }
    return column;
}

std::shared_ptr<ui::Button> categoryButton(const std::shared_ptr<ui::View>& column, int firstTag,
                                           std::size_t index) {
    if (!column)
        return nullptr;
    // Null when the view found is not a button or there is none, so callers test the result.
    return std::dynamic_pointer_cast<ui::Button>(column->viewWithTag(firstTag + static_cast<int>(index)));
}

std::shared_ptr<ui::Button> sureButton(const ui::View& view) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Placed from the bottom: in a view 480 high it runs from 410 to 458, leaving 22 points below.
    button->setFrame({10, view.frame().height() - 70, 300, 48});
    button->setBackgroundColor(ui::Color::clearColor());
    button->setBackgroundImage(ui::Image::imageNamed("submit_button_20x469.png"), ui::controlState::kNormal);
    return button;
}

// Service and table are shared and can outlive the screen, so clearing the links keeps them from
// calling back into it.
void letGo(const std::shared_ptr<SiftService>& service, const std::shared_ptr<ui::TableView>& table) {
    if (service)
        service->setDelegate({});
    if (table) {
        table->setDelegate({});
        table->setDataSource({});
    }
}

} // namespace lirvo::filterPicker
