#pragma once

namespace lirvo {

class ShareView;

// Told when the share panel's cancel button is tapped; optional.
class ShareViewDelegate {
public:
    virtual ~ShareViewDelegate() = default;
    virtual void closePicker(ShareView& /*panel*/) {}
};

} // namespace lirvo
