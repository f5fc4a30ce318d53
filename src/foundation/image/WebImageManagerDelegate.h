#pragma once

#include "core/Error.h"
#include "ui/Image.h"

#include <optional>
#include <string>

namespace lirvo {

class WebImageManager;

// What the image loader tells a waiting view, always on the main thread.
// Every message does nothing unless overridden.
class WebImageManagerDelegate {
public:
    virtual ~WebImageManagerDelegate() = default;

    // The image host answered; bytes follow.
    virtual void webImageManagerReceiveResponse(WebImageManager& /*manager*/) {}
    // `progress` is the fraction received so far as "%f" text ("0.250000"),
    // sent only when the host said how many bytes to expect.
    virtual void webImageManagerDidProgressWithImage(WebImageManager& /*manager*/,
                                                     const std::string& /*progress*/) {}
    virtual void webImageManagerDidFinishWithImage(WebImageManager& /*manager*/,
                                                   const ui::ImagePtr& /*image*/) {}
    // The load failed: the transport's error (code 5 of the HTTP engine for an
    // address that is not http or https), or none when the bytes were no picture.
    virtual void webImageManagerDidFailWithError(WebImageManager& /*manager*/,
                                                 const std::optional<core::Error>& /*error*/) {}
};

} // namespace lirvo
