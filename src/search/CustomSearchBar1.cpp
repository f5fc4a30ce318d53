/*
 * Makes the bar and adapts it to the system version. The longer builder goes through the plain one
 * and then, before 7, stores picture, target and action; no button comes of them until
 * layoutSubviews finds the text field among the bar's parts. Parts are recognised by class name,
 * so the dressing depends on the names the system bar gives them.
 */
#include "search/CustomSearchBar1.h"

#include "ui/Image.h"
#include "ui/SystemLook.h"

namespace lirvo {

std::shared_ptr<CustomSearchBar1> CustomSearchBar1::initWithFrame(const ui::Rect& frame) {
    auto bar = std::make_shared<CustomSearchBar1>(frame);
    bar->setBackgroundColor(ui::Color::clearColor());
    if (!ui::SystemLook::isSevenOrLater())
        bar->removeBackground();
    else
        bar->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    return bar;
}

std::shared_ptr<CustomSearchBar1> CustomSearchBar1::initWithFrame(const ui::Rect& frame, std::string image,
                                                                  std::weak_ptr<const void> id0,
                                                                  std::string selName,
                                                                  ui::Control::Action sel) {
    auto bar = initWithFrame(frame);
    // From 7 the four values are dropped and image() stays empty; the strip owns the button there.
    if (!ui::SystemLook::isSevenOrLater()) {
        bar->m_image = std::move(image);
        bar->m_id0 = std::move(id0);
        bar->m_selName = std::move(selName);
        bar->m_sel = std::move(sel);
    }
    return bar;
}

CustomSearchBar1::CustomSearchBar1(const ui::Rect& frame)
    : ui::SearchBar(frame) {}

void CustomSearchBar1::removeBackground() {
    // A copy is walked, since removing a view changes the bar's own list.
    const auto parts = subviews();
    for (const auto& view : parts)
        if (view->className() == kBackgroundClassName)
            view->removeFromSuperview();
}

void CustomSearchBar1::layoutSubviews() {
    ui::SearchBar::layoutSubviews();
    if (!!ui::SystemLook::isSevenOrLater())
        return;
    const auto parts = subviews();
    for (const auto& view : parts) {
        const std::string name = view->className();
        // Layout can run many times; the button test lets the first pass that finds a text field
        // make it and later ones skip it. An empty picture name means no button.
        if (name == kTextFieldClassName && !m_image.empty() && !m_customLeftButtom) {
            auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            button->setFrame({0, 0, 50, 28});
            button->setBackgroundImage(ui::Image::imageNamed(m_image), ui::controlState::kNormal);
            button->setBackgroundColor(ui::Color::clearColor());
            button->addTarget(m_id0, m_selName, m_sel, ui::controlEvent::kTouchUpInside);
            button->setTag(kLeftButtonTag);
            m_customLeftButtom = button;
            // The cast is unchecked and rests on the class name compared above.
            auto& field = static_cast<ui::TextField&>(*view);
            field.setLeftView(button);
            field.setLeftViewMode(ui::TextFieldViewMode::Always);
        } else if (name == kCancelButtonClassName) {
            // There is no once-only test here: a cancel button is dressed at each layout that
            // finds it, so one that appears later is covered too.
            auto& cancel = static_cast<ui::Button&>(*view);
            for (std::uint32_t state : {ui::controlState::kNormal, ui::controlState::kHighlighted}) {
                cancel.setBackgroundImage(ui::Image::imageNamed(kCancelImage), state);
                cancel.setTitle(std::string(kCancelTitle), state);
            }
        }
    }
}

} // namespace lirvo
