#include "imaging/ImageDecoder.h"

#include "imaging/PictureDataCheck.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace imaging {

namespace {

bool isPngOrJpeg(const core::Bytes& data) {
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() >= sizeof kPng && std::memcmp(data.data(), kPng, sizeof kPng) == 0)
        return true;
    return data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

} // namespace

std::optional<Bitmap> ImageDecoder::decode(const core::Bytes& data) {
    if (!isPngOrJpeg(data) || data.size() > static_cast<std::size_t>(INT_MAX) ||
        !PictureDataCheck::mayBeDecoded(data))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
    const int length = static_cast<int>(data.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels))
        return std::nullopt;
    if (width <= 0 || height <= 0 || width > Bitmap::kMaxPixelsPerSide || height > Bitmap::kMaxPixelsPerSide)
        return std::nullopt;
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (pixels == nullptr)
        return std::nullopt;
    std::vector<std::uint8_t> copy(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return Bitmap::withPixels(width, height, std::move(copy));
}

} // namespace imaging
