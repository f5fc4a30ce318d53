#pragma once

#include "core/Bytes.h"
#include "imaging/Bitmap.h"

#include <optional>

namespace imaging {

// The PNG form of a bitmap (8-bit RGBA, not interlaced), what the phone's
// PNG representation of a picture gives.
class PngEncoder final {
public:
    PngEncoder() = delete;

    // None only when the library refuses (it reports its reason to the log).
    static std::optional<core::Bytes> encode(const Bitmap& bitmap);
};

} // namespace imaging
