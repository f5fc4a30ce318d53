#pragma once

#include "ui/Image.h"

#include <cstdint>
#include <string>

namespace ui {
class ViewController;
}

namespace lirvo {

// What the head-picture screen (SetHeadImageViewController) tells the one
// that set the user's Kite head picture (the layer's facade). The screen
// holds its delegate weakly. Both operations are optional: the defaults hand
// nothing on.
class setHeadImageDelegate {
public:
    virtual ~setHeadImageDelegate() = default;

    // The user chose a picture: `image` is the cut-out (nullptr when none
    // could be cut), `fileName` never empty ("kitePic" by default). Answers
    // the request number of the upload, or -1 when the picture was not handed
    // on; the answer comes back through the screen's setViewControllerResponse.
    virtual std::int32_t didFinishedSetUserLocalPic(ui::ViewController& /*screen*/, ui::ImagePtr /*image*/,
                                                    const std::string& /*fileName*/) {
        return -1;
    }
    // The screen is done (cancelled, or its success shown) and may be
    // closed; `seq` is the request number it last had, -1 for none.
    virtual void didCancelled(std::int32_t /*seq*/) {}
};

} // namespace lirvo
