#pragma once

#include "social/ShareActionProtocol.h"

namespace lirvo {

// Opens a plain web link ("http://...") in the browser; anything else
// (nothing, an empty text, another scheme, a picture) is refused with NO.
class ShareSafariAction final : public ShareActionProtocol {
public:
    bool sendAction(const ShareObject& object) override;
};

} // namespace lirvo
