#pragma once

namespace lirvo {

class ShareView;

// What a screen that presents the share panel hears; both optional.
class ShareViewDelegate {
public:
    virtual ~ShareViewDelegate() = default;
    // The panel's cancel button was tapped: the screen slides it out.
    virtual void closePicker(ShareView& /*panel*/) {}
    // Part of the interface, but the panel never sends it.
    virtual void sharePicker(ShareView& /*panel*/, int /*result*/) {}
};

} // namespace lirvo
