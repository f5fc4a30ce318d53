#pragma once

#include "core/Error.h"
#include "ui/Image.h"

#include <optional>
#include <string>

namespace lirvo {

class WebImageDownloader;

// What one download tells its owner, always on the main thread, in the order
// response, progress (per piece of data), then finish or failure. Every
// message does nothing unless overridden.
class WebImageDownloaderDelegate {
public:
    virtual ~WebImageDownloaderDelegate() = default;

    virtual void imageDownloaderReceiveResponse(WebImageDownloader& /*downloader*/) {}
    // `progress` is the fraction received so far as "%f" text ("0.250000").
    virtual void imageDownloaderDidProgressWithImage(WebImageDownloader& /*downloader*/,
                                                     const std::string& /*progress*/) {}
    // Every byte arrived; the decoded image follows at once.
    virtual void imageDownloaderDidFinish(WebImageDownloader& /*downloader*/) {}
    // The image decoded from all the bytes, or nullptr when they are no picture.
    virtual void imageDownloaderDidFinishWithImage(WebImageDownloader& /*downloader*/,
                                                   const ui::ImagePtr& /*image*/) {}
    virtual void imageDownloaderDidFailWithError(WebImageDownloader& /*downloader*/,
                                                 const std::optional<core::Error>& /*error*/) {}
};

} // namespace lirvo
