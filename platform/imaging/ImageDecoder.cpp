#include "imaging/ImageDecoder.h"

#include "imaging/CappedDecoder.h"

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
    if (!isPngOrJpeg(data) || data.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(data.data()), static_cast<int>(data.size()),
                               &width, &height, &channels))
        return std::nullopt;
    if (width <= 0 || height <= 0 || width > kMaxPixelsPerSide || height > kMaxPixelsPerSide)
        return std::nullopt;
    // Decoded as the app decodes pictures, within what the most demanding
    // ordinary form needs a pixel and the pixels made: image data that
    // inflates far past the picture's rows is refused once it passes that.
    const std::size_t ceiling =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (kMaxDecodingBytesPerPixel + 4) +
        CappedDecoder::kAllowanceBytes;
    std::vector<std::uint8_t> pixels;
    const CappedDecoder::Outcome decoded = CappedDecoder::decode(data, ceiling, 4, &pixels);
    if (!decoded.decoded)
        return std::nullopt;
    return Bitmap::withPixels(decoded.width, decoded.height, std::move(pixels));
}

} // namespace imaging
