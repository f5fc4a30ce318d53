#pragma once

#include "ui/NavigationController.h"

#include <memory>

namespace lirvo {

// The navigation controller of the layer's web screen: its bar wears the
// picture the host application names under "NavigationBar" in its Info.plist
// "heronSDKResource" entry, when that file exists.
class HRWebNavigationController final : public ui::NavigationController {
public:
    static constexpr const char* kNavigationBarKey = "NavigationBar";

    explicit HRWebNavigationController(std::shared_ptr<ui::ViewController> root = nullptr);

    std::string className() const override { return "HRWebNavigationController"; }
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }
    bool shouldAutorotate() const { return true; }

    // The bar's picture as named by the host; nullptr when none is named or the file is missing.
    static ui::ImagePtr barImage();
};

} // namespace lirvo
