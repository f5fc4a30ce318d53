/*
 * Registers a factory entry that makes a new screen for each request and ignores the values passed
 * with it; the page turns white once its view loads.
 */
#include "user/PreferencesViewController.h"

#include "shell/ScreenFactory.h"
#include "ui/Color.h"
#include "ui/View.h"

namespace lirvo {

std::shared_ptr<PreferencesViewController> PreferencesViewController::create() {
    return std::make_shared<PreferencesViewController>();
}

void PreferencesViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

void PreferencesViewController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::whiteColor());
}

} // namespace lirvo
