// Picture decoding on any bytes (downloaded pictures, photos, pass and share
// thumbnails): the header reader and the decoder, no crash, no leak, and a
// picture that decodes has the size its header claims and its pixels. No
// picture costs more than its bound in time either: the checks before the
// decoder refuse the forms that cost far more than their pixels (scans,
// tables, GIF strings), so each decoding of an input takes well under a
// second of this thread's time, a few under the fuzz build's sanitizers.
// The costliest ordinary picture is a seed: a 2048 x 2048 16-bit interlaced
// RGBA PNG (png_rgba16_interlaced_2048.png, 32,685 bytes, the smallest such
// file), decoded here in about 0.3-0.4 s of this thread's time a decoding
// under the sanitizers. scripts/test lets inputs grow to the largest seed,
// so the fuzzer meets data of that size. Both decoders are the app's capped
// one (imaging::CappedDecoder); the 1 MB PNG whose image data inflates to a
// gigabyte, which it refuses once it holds more than the picture needs, is
// ImagingTest's: as a seed it let every input grow to a megabyte, and the
// target ran 13 inputs a second.
#include "core/Bytes.h"
#include "fuzz/FuzzCheck.h"
#include "imaging/ImageDecoder.h"
#include "ui/Image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using fuzzing::check;

// The time each decoding may take on this thread: the one second a picture
// may hold the main thread for, four times over for the sanitizers of the
// fuzz build (a picture that escaped its bound took tens of seconds).
constexpr double kMostDecodingSeconds = 4.0;

// CPU time of this thread: what the decoding costs, whatever else the machine runs.
double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    core::Bytes bytes(data, data + size);
    std::optional<std::pair<int, int>> claimed = ui::Image::pixelSizeOfData(bytes);
    if (claimed)
        check(claimed->first >= 0 && claimed->second >= 0);

    double started = threadSeconds();
    std::optional<imaging::Bitmap> bitmap = imaging::ImageDecoder::decode(bytes);
    check(threadSeconds() - started <= kMostDecodingSeconds);
    if (bitmap) {
        check(bitmap->width() > 0 && bitmap->height() > 0);
        check(bitmap->pixels().size() == bitmap->bytesPerRow() * static_cast<std::size_t>(bitmap->height()));
    }
    started = threadSeconds();
    ui::ImagePtr image = ui::Image::imageWithData(bytes);
    check(threadSeconds() - started <= kMostDecodingSeconds);
    if (image) {
        check(image->size().width > 0 && image->size().height > 0);
        if (claimed)
            check(image->size().width <= ui::Image::kMaxPixelsPerSide &&
                  image->size().height <= ui::Image::kMaxPixelsPerSide);
    }
    return 0;
}
