#pragma once

#include "ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class Value;
}
namespace ui {
class ViewController;
}

namespace lirvo {

class APIResponse;
class HRWebViewKit;
class HRWebViewKitDelegate;
class setHeadImageDelegate;

// The layer's own screens as the login facade drives them: the head-picture
// screen (in a window of its own, or handed to the caller) and the web
// window. The UI host of the kite UI library takes this role; the facade
// makes one through the maker set here, and without a maker nothing is
// shown. Main thread only.
class HeronUiHost {
public:
    // initWithAppId:
    using Maker = std::function<std::shared_ptr<HeronUiHost>(const std::string& appId)>;
    static void setMaker(Maker maker);
    static const Maker& maker();

    virtual ~HeronUiHost() = default;

    virtual bool popSetHeadImageViewWnd(std::weak_ptr<setHeadImageDelegate> delegate, ui::ImagePtr image,
                                        std::optional<std::string> fileName,
                                        std::optional<std::string> userNick) = 0;
    virtual std::shared_ptr<ui::ViewController>
    getHeadImageViewController(std::weak_ptr<setHeadImageDelegate> delegate, ui::ImagePtr image,
                               std::optional<std::string> fileName, std::optional<std::string> userNick) = 0;
    virtual bool popWebViewWnd(std::string url, std::string webTitle,
                               std::weak_ptr<HRWebViewKitDelegate> delegate) = 0;
    // The web window's host while one was opened, else null.
    virtual std::shared_ptr<HRWebViewKit> webViewKit() const = 0;
    // The screen shown in the layer's window, or the one handed out.
    virtual std::shared_ptr<ui::ViewController> headImageScreen() const = 0;
    virtual bool setViewControllerData(const std::optional<core::Value>& data) = 0;
    virtual bool setViewControllerResponse(const std::shared_ptr<APIResponse>& response) = 0;
    // Closes the layer's window.
    virtual void doClose() = 0;
};

} // namespace lirvo
