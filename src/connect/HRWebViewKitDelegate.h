#pragma once

#include "core/Error.h"
#include "ui/ViewController.h"
#include "web/WebViewDelegate.h"

#include <optional>

namespace lirvo {

class HRWebViewKit;

// What a web screen host tells its owner (main thread; all optional).
class HRWebViewKitDelegate {
public:
    virtual ~HRWebViewKitDelegate() = default;

    // The screen has gone; the last load error, or none.
    virtual void webViewKitDidFinishedWithError(HRWebViewKit& /*kit*/,
                                                const std::optional<core::Error>& /*error*/) {}
    // A cancelled load.
    virtual void webViewKitDidLoadWithContentError(HRWebViewKit& /*kit*/, const core::Error& /*error*/) {}
    // Any other failed load but an interrupted frame load.
    virtual void webViewKitDidLoadWithNetworkError(HRWebViewKit& /*kit*/, const core::Error& /*error*/) {}
    virtual bool webViewKitShouldStartLoadWithRequest(HRWebViewKit& /*kit*/,
                                                      const web::WebRequest& /*request*/,
                                                      web::NavigationType /*type*/) {
        return true;
    }
    virtual bool webViewKitShouldAutorotateToInterfaceOrientation(HRWebViewKit& /*kit*/,
                                                                  ui::InterfaceOrientation /*o*/) {
        return true;
    }
};

} // namespace lirvo
