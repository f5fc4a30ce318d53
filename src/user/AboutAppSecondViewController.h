/*
 * Declares a picture page whose layout comes wholly from its base; it adds a factory method, a
 * registration and the name it registers under.
 */
#pragma once

#include "user/AboutPictureViewController.h"

namespace lirvo {

// "关于Lirvo": the long picture about the app.
class AboutAppSecondViewController final : public AboutPictureViewController {
public:
    static constexpr const char* kClassName = "AboutAppSecondViewController";

    static std::shared_ptr<AboutAppSecondViewController> create();
    static void registerScreen();

    AboutAppSecondViewController();

    std::string className() const override { return kClassName; }
};

} // namespace lirvo
