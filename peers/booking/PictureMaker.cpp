#include "booking/PictureMaker.h"

#include "core/Digest.h"
#include "core/Text.h"

#include <algorithm>
#include <cstdint>
#include <stb_image_write.h>
#include <vector>

namespace booking {

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

constexpr int kJpegQuality = 80;
constexpr int kJpegFromWidth = 300;

} // namespace

PictureMaker::Picture PictureMaker::picture(const std::string& id, int width) {
    width = std::clamp(width, kMinWidth, kMaxWidth);
    std::string cacheKey = id + "@" + std::to_string(width);
    {
        std::lock_guard lock(m_mutex);
        auto it = m_cache.find(cacheKey);
        if (it != m_cache.end())
            return it->second;
    }
    int height = core::text::hasPrefix(id, "app_") ? width : width * 3 / 4;
    auto digest = core::Digest::md5(id);
    // Two colours from the id: a diagonal blend with a lighter band, so the
    // pictures are told apart at a glance and compress like photos, not flat fills.
    std::uint8_t from[3] = {digest[0], digest[1], digest[2]};
    std::uint8_t to[3] = {digest[3], digest[4], digest[5]};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int t = (x + y) * 255 / std::max(1, width + height - 2);
            bool band = (y * 8 / std::max(1, height)) == 5;
            for (int c = 0; c < 3; ++c) {
                int value = (from[c] * (255 - t) + to[c] * t) / 255;
                if (band)
                    value = std::min(255, value + 60);
                pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] = static_cast<std::uint8_t>(value);
            }
        }
    }
    Picture picture;
    if (width >= kJpegFromWidth) {
        picture.contentType = "image/jpeg";
        stbi_write_jpg_to_func(append, &picture.bytes, width, height, 3, pixels.data(), kJpegQuality);
    } else {
        picture.contentType = "image/png";
        stbi_write_png_to_func(append, &picture.bytes, width, height, 3, pixels.data(), width * 3);
    }
    std::lock_guard lock(m_mutex);
    m_cache[cacheKey] = picture;
    return picture;
}

} // namespace booking
