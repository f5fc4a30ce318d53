#pragma once

#include "core/Bytes.h"
#include "imaging/Bitmap.h"

#include <optional>

namespace imaging {

// The JPEG form of a bitmap (baseline, no alpha: JPEG has none), what the
// phone's JPEG representation of a picture gives.
class JpegEncoder final {
public:
    JpegEncoder() = delete;

    // `quality` runs from 0 (smallest) to 1 (best), clamped to that range.
    // None only when the library refuses.
    static std::optional<core::Bytes> encode(const Bitmap& bitmap, double quality);
};

} // namespace imaging
