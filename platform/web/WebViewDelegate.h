#pragma once

#include "core/Error.h"

#include <string>

namespace web {

class WebView;

// How a load came about, in the platform's numbering.
enum class NavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// The request a web view is about to load.
struct WebRequest {
    std::string url; // absolute, as the page or the caller gave it
};

// What a web view tells the screen that shows it. Every call comes on the
// main thread; all are optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // Whether the view may load the request; false keeps the page it shows.
    virtual bool shouldStartLoadWithRequest(WebView& /*webView*/, const WebRequest& /*request*/,
                                            NavigationType /*type*/) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& /*webView*/) {}
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void didFailLoadWithError(WebView& /*webView*/, const core::Error& /*error*/) {}
};

} // namespace web
