/*
 * Supplies the base picture page with the rights title, its image file and a height of 374 points,
 * and registers a maker under kClassName that ignores the values passed in.
 */
#include "user/AboutAppBanQuanViewController.h"

#include "shell/ScreenFactory.h"

namespace lirvo {

std::shared_ptr<AboutAppBanQuanViewController> AboutAppBanQuanViewController::create() {
    return std::make_shared<AboutAppBanQuanViewController>();
}

void AboutAppBanQuanViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

AboutAppBanQuanViewController::AboutAppBanQuanViewController()
    : AboutPictureViewController("版权声明", "bangQuan_320_374.png", 374) {}

} // namespace lirvo
