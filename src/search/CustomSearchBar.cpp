/*
 * Builds the strip and puts a CustomSearchBar1 in it, tagged so that searchBar() can find it
 * again. The second builder splits on the system version: from 7 the strip makes and keeps the
 * button itself, before 7 it hands picture and action to the bar, which makes the button at
 * layout. setRightButtonImage follows the same split, so the two must change together.
 */
#include "search/CustomSearchBar.h"

#include "ui/Image.h"
#include "ui/SystemLook.h"

namespace lirvo {

std::shared_ptr<CustomSearchBar>
CustomSearchBar::initWithFrame(const ui::Rect& frame, std::weak_ptr<ui::SearchBarDelegate> delegate) {
    auto view = std::make_shared<CustomSearchBar>(frame);
    // Inset by one point on each side, so a white rim of the strip shows: a 320 by 44 frame gives
    // a 318 by 42 bar at (1, 1).
    auto bar = CustomSearchBar1::initWithFrame({1, 1, frame.width() - 2, frame.height() - 2});
    bar->setDelegate(delegate);
    bar->setTag(kBarTag);
    view->addSubview(bar);
    return view;
}

std::shared_ptr<CustomSearchBar>
CustomSearchBar::initWithFrame(const ui::Rect& frame, const std::string& image,
                               std::weak_ptr<ui::SearchBarDelegate> delegate, std::weak_ptr<const void> id0,
                               std::string selName, ui::Control::Action sel) {
    auto view = std::make_shared<CustomSearchBar>(frame);
    const double w = frame.width();
    const double h = frame.height();
    if (ui::SystemLook::isSevenOrLater()) {
        // What the bar gives up on the left it also loses in width, so its right edge stays at the
        // strip's.
        auto bar = CustomSearchBar1::initWithFrame({kLeftButtonWidth, 0, w - kLeftButtonWidth, h});
        bar->setDelegate(delegate);
        bar->setTag(kBarTag);
        view->addSubview(bar);
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // Centred by height: in a strip 44 high the button starts at 8 and ends at 36.
        button->setFrame({5, h / 2 - 14, kLeftButtonWidth, 28});
        button->setBackgroundImage(ui::Image::imageNamed(image), ui::controlState::kNormal);
        button->setBackgroundColor(ui::Color::clearColor());
        button->addTarget(std::move(id0), std::move(selName), std::move(sel),
                          ui::controlEvent::kTouchUpInside);
        view->m_customLeftButtom = button;
        view->addSubview(button);
    } else {
        auto bar = CustomSearchBar1::initWithFrame({0, 0, w, h}, image, std::move(id0), std::move(selName),
                                                   std::move(sel));
        bar->setTag(kBarTag);
        bar->setDelegate(delegate);
        view->addSubview(bar);
    }
    return view;
}

CustomSearchBar::CustomSearchBar(const ui::Rect& frame)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::whiteColor());
}

void CustomSearchBar::setRightButtonImage(const std::string& imageName) {
    if (!ui::SystemLook::isSevenOrLater()) {
        // Before 7 the button exists once the bar has been laid out with a picture name; until
        // then this call changes nothing.
        if (auto bar = searchBar(); bar && bar->customLeftButtom())
            bar->customLeftButtom()->setBackgroundImage(ui::Image::imageNamed(imageName),
                                                        ui::controlState::kNormal);
        return;
    }
    if (m_customLeftButtom)
        m_customLeftButtom->setBackgroundImage(ui::Image::imageNamed(imageName), ui::controlState::kNormal);
}

std::shared_ptr<CustomSearchBar1> CustomSearchBar::searchBar() {
    return std::dynamic_pointer_cast<CustomSearchBar1>(viewWithTag(kBarTag));
}

} // namespace lirvo
