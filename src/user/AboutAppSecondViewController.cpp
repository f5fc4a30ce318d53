/*
 * Supplies the base picture page with the title and image of the app description, 541 points high,
 * and registers a maker under kClassName that ignores the values passed in.
 */
#include "user/AboutAppSecondViewController.h"

#include "shell/ScreenFactory.h"

namespace lirvo {

std::shared_ptr<AboutAppSecondViewController> AboutAppSecondViewController::create() {
    return std::make_shared<AboutAppSecondViewController>();
}

void AboutAppSecondViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

AboutAppSecondViewController::AboutAppSecondViewController()
    : AboutPictureViewController("关于Lirvo", "aboutLirvo_320_541.png", 541) {}

} // namespace lirvo
