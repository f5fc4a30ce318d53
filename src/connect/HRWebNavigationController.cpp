#include "connect/HRWebNavigationController.h"

#include "connect/HrApiTool.h"
#include "core/Bundle.h"
#include "core/FileSystem.h"
#include "ui/ImageView.h"
#include "ui/NavigationBar.h"

namespace lirvo {

namespace {
constexpr float kBackgroundImageSystem = 5.0F; // the bar takes a background picture from this system on
}

HRWebNavigationController::HRWebNavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {}

ui::ImagePtr HRWebNavigationController::barImage() {
    const core::Value name = HrApiTool::getAppDefinePath().get(kNavigationBarKey);
    if (!name.isString() || name.asString().empty())
        return nullptr;
    const std::string& value = name.asString();
    std::string path;
    if (value.find(".bundle") != std::string::npos) {
        // Relative to the bundle's resource folder.
        path = core::FileSystem::bundleDirectory() + "/" + value;
    } else {
        path = core::Bundle::pathForResource(value, "");
    }
    if (path.empty() || !core::FileSystem::exists(path))
        return nullptr;
    std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
    return bytes ? ui::Image::imageWithData(*bytes) : nullptr;
}

void HRWebNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    ui::ImagePtr image = barImage();
    if (!image)
        return;
    ui::NavigationBar& bar = navigationBar();
    image = image->stretchableImageWithLeftCapWidth(bar.frame().size.width, bar.frame().size.height);
    // The Kite kit's own check (a float reading of the version) of its bar's background image.
    if (HrApiTool::systemVersion() >= kBackgroundImageSystem) {
        bar.setBackgroundImage(image);
        return;
    }
    auto imageView = std::make_shared<ui::ImageView>(image);
    imageView->setFrame(bar.bounds());
    bar.insertSubviewAtIndex(imageView, 0);
}

} // namespace lirvo
