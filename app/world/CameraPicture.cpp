/*
 * Computes a fixed picture and fixed metadata, and passes both to the image picker that is
 * current. Nothing here reads a clock or a device, so each call yields the same pixels.
 */
#include "world/CameraPicture.h"

#include "imaging/Bitmap.h"
#include "photos/ImagePickerController.h"

#include <vector>

namespace lirvo::world {

ui::ImagePtr CameraPicture::image() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    std::size_t at = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Red grows from left to right and green from top to bottom: x = 0 gives 0, x = 1500
            // gives 127, x = 2999 gives 255. Dividing by the width less one lets the last column
            // reach 255.
            pixels[at++] = static_cast<std::uint8_t>(x * 255 / (kWidth - 1));
            pixels[at++] = static_cast<std::uint8_t>(y * 255 / (kHeight - 1));
            pixels[at++] = 160;
            pixels[at++] = 255;
        }
    }
    auto bitmap = imaging::Bitmap::withPixels(kWidth, kHeight, std::move(pixels));
    return ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
}

core::Value CameraPicture::metadata() {
    return core::Value::dictionary(
        {{"{GPS}", core::Value::dictionary(
                       {{"Latitude", core::Value(30.2741)}, {"Longitude", core::Value(120.1552)}})},
         {"{TIFF}", core::Value::dictionary({{"DateTime", core::Value("2013:04:30 18:30:00")},
                                             {"Model", core::Value("Lirvo Cam 2")}})}});
}

bool CameraPicture::take() {
    auto picker = photos::ImagePickerController::current();
    if (!picker)
        return false;
    picker->pick(image(), metadata());
    return true;
}

} // namespace lirvo::world
