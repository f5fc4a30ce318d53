#pragma once

namespace lirvo {

class ShareView;

// What the share panel tells the screen that opened it.
class ShareViewDelegate {
public:
    virtual ~ShareViewDelegate() = default;

    // The panel's cancel button was tapped.
    virtual void closePicker(ShareView& /*panel*/) {}
};

} // namespace lirvo
