#pragma once

#include "core/Value.h"
#include "shell/ControlActions.h"
#include "shell/MyNavigationBar.h"
#include "shell/ScreenFactory.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/TableView.h"
#include "ui/View.h"
#include "ui/ViewController.h"

#include <any>
#include <cstddef>
#include <memory>

namespace lirvo {
class SiftService;
}

namespace lirvo::filterPicker {

// The left column of the brand and area pickers: a button a category
// ({"name"} each), 44 high down from the column's top, tagged from
// `firstTag`, all drawn selected until one is tapped. `tapped` runs with the
// button tapped.
std::shared_ptr<ui::View> categoryColumn(const core::Value& categories, const ui::Rect& frame,
                                         const ui::Color& background, int firstTag,
                                         std::weak_ptr<const void> target, ui::Control::Action tapped);

// The button of category `index` in a column made by `categoryColumn`; null
// for none.
std::shared_ptr<ui::Button> categoryButton(const std::shared_ptr<ui::View>& column, int firstTag,
                                           std::size_t index);

// Back on the left ("back"), the clearing button of `clearStyle` on the
// right ("navigationAction").
template <class Screen>
void addBackAndClear(MyNavigationBar& bar, int clearStyle, const std::weak_ptr<Screen>& weak) {
    bar.addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak, "back",
                             controlActions::boundTo(weak)(&Screen::back));
    bar.addRightItemWithStyle(clearStyle, weak, "navigationAction",
                              controlActions::boundTo(weak)(&Screen::navigationAction));
}

// The submit button along the bottom of `view`, not yet added.
std::shared_ptr<ui::Button> sureButton(const ui::View& view);

// The submit button added along the bottom of `view`; its touch runs the
// screen's `sure`.
template <class Screen>
std::shared_ptr<ui::Button> addSureButton(ui::View& view, const std::weak_ptr<Screen>& weak,
                                          const char* actionName) {
    auto button = sureButton(view);
    button->addTarget(weak, actionName, controlActions::boundTo(weak)(&Screen::sure),
                      ui::controlEvent::kTouchUpInside);
    view.addSubview(button);
    return button;
}

// Registers a picker with the screen factory, made by `Screen::create`:
// "keyArray" (its categories) and "delegate" (a std::weak_ptr<Delegate>).
template <class Screen, class Delegate> void registerPicker() {
    ScreenFactory::shared().registerScreen(Screen::kClassName, [](const ScreenValues& values) {
        auto screen = Screen::create();
        screen->setKeyArray(values.value("keyArray"));
        if (const auto* entry = values.find("delegate"))
            if (const auto* weak = entry->weakObject<Delegate>())
                screen->setDelegate(*weak);
        return std::static_pointer_cast<ui::ViewController>(screen);
    });
}

// What a picker does as it goes: its service and its table no longer call it.
void letGo(const std::shared_ptr<SiftService>& service, const std::shared_ptr<ui::TableView>& table);

} // namespace lirvo::filterPicker
