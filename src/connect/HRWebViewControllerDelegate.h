#pragma once

#include "core/Error.h"
#include "ui/ViewController.h"
#include "web/WebViewDelegate.h"

#include <optional>

namespace lirvo {

class HRWebViewController;

// What the layer's web page screen tells its host (main thread; all optional).
class HRWebViewControllerDelegate {
public:
    virtual ~HRWebViewControllerDelegate() = default;

    // The screen closed; the last load error, or none.
    virtual void webViewControllerDidCloseWithLastError(HRWebViewController& /*controller*/,
                                                        const std::optional<core::Error>& /*error*/) {}
    virtual void webViewControllerDidFailLoadWithError(HRWebViewController& /*controller*/,
                                                       const core::Error& /*error*/) {}
    virtual bool webViewControllerShouldStartLoadWithRequest(HRWebViewController& /*controller*/,
                                                             const web::WebRequest& /*request*/,
                                                             web::NavigationType /*type*/) {
        return true;
    }
    virtual bool webViewControllerShouldAutorotateToInterfaceOrientation(HRWebViewController& /*controller*/,
                                                                         ui::InterfaceOrientation /*o*/) {
        return true;
    }
};

} // namespace lirvo
