#pragma once

#include "core/Value.h"
#include "ui/Image.h"

#include <string>

namespace lirvo {

class ImageCache;

// What a disk-cache lookup tells the object that asked for it. Both messages
// arrive on the main thread and do nothing unless overridden.
class ImageCacheDelegate {
public:
    virtual ~ImageCacheDelegate() = default;

    // The image for the key, from memory or from its file.
    virtual void imageCacheDidFindImage(ImageCache& /*cache*/, const ui::ImagePtr& /*image*/,
                                        const std::string& /*key*/, const core::Value& /*userInfo*/) {}
    // Neither memory nor disk had an image for the key (an empty key when the
    // lookup was asked without one).
    virtual void imageCacheDidNotFindImageForKey(ImageCache& /*cache*/, const std::string& /*key*/,
                                                 const core::Value& /*userInfo*/) {}
};

} // namespace lirvo
