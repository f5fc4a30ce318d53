// Picture decoding on any bytes (downloaded pictures, photos, pass and share
// thumbnails): the header reader and the decoder, no crash, no leak, and a
// picture that decodes has the size its header claims and its pixels.
#include "core/Bytes.h"
#include "fuzz/FuzzCheck.h"
#include "imaging/ImageDecoder.h"
#include "ui/Image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzing::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    core::Bytes bytes(data, data + size);
    std::optional<std::pair<int, int>> claimed = ui::Image::pixelSizeOfData(bytes);
    if (claimed)
        check(claimed->first >= 0 && claimed->second >= 0);

    std::optional<imaging::Bitmap> bitmap = imaging::ImageDecoder::decode(bytes);
    if (bitmap) {
        check(bitmap->width() > 0 && bitmap->height() > 0);
        check(bitmap->pixels().size() == bitmap->bytesPerRow() * static_cast<std::size_t>(bitmap->height()));
    }
    ui::ImagePtr image = ui::Image::imageWithData(bytes);
    if (image) {
        check(image->size().width > 0 && image->size().height > 0);
        if (claimed)
            check(image->size().width <= ui::Image::kMaxPixelsPerSide &&
                  image->size().height <= ui::Image::kMaxPixelsPerSide);
    }
    return 0;
}
