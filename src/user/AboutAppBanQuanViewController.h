/*
 * Declares a picture page that differs from its base in its constructor arguments and class name;
 * kClassName doubles as the factory's registration key.
 */
#pragma once

#include "user/AboutPictureViewController.h"

namespace lirvo {

// "版权声明": the rights statement.
class AboutAppBanQuanViewController final : public AboutPictureViewController {
public:
    static constexpr const char* kClassName = "AboutAppBanQuanViewController";

    static std::shared_ptr<AboutAppBanQuanViewController> create();
    static void registerScreen();

    AboutAppBanQuanViewController();

    std::string className() const override { return kClassName; }
};

} // namespace lirvo
