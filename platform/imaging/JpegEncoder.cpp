/*
 * Encodes a bitmap as JPEG in memory through stb_image_write, which is compiled into this file
 * with static functions. The library hands its output piece by piece to a callback that gathers it
 * in one byte buffer.
 */
#include "imaging/JpegEncoder.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace imaging {

namespace {

// `context` is the buffer encode passes as &out; appending keeps the pieces in the order they were
// written.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<core::Bytes*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::optional<core::Bytes> JpegEncoder::encode(const Bitmap& bitmap, double quality) {
    // The library's scale is 1 to 100; 0 would mean "its default", not "smallest".
    const double clamped = std::isnan(quality) ? 0 : std::clamp(quality, 0.0, 1.0);
    // 0.5 becomes 50, while 0.004 rounds to 0 and is raised to 1, as is NaN.
    const int libraryQuality = std::max(1, static_cast<int>(std::lround(clamped * 100)));
    core::Bytes out;
    if (!stbi_write_jpg_to_func(appendBytes, &out, bitmap.width(), bitmap.height(), 4, bitmap.pixels().data(),
                                libraryQuality) ||
        out.empty()) {
        core::Log::line("JPEG encoding failed");
        return std::nullopt;
    }
    return out;
}

} // namespace imaging
