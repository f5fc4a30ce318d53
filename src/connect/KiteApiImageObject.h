#pragma once

#include "connect/KiteApiExtendObject.h"

namespace lirvo {

// A picture share: the picture's bytes in `data`.
class KiteApiImageObject final : public KiteApiExtendObject {
public:
    Kind kind() const override { return Kind::Image; }
    const char* className() const override { return "KiteApiImageObject"; }
};

} // namespace lirvo
