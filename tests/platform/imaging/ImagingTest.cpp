#include "imaging/BitmapScaler.h"
#include "imaging/ImageDecoder.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PngEncoder.h"
#include "support/TempDir.h"
#include "ui/Image.h"
#include "ui/ImageRepresentation.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A 4 x 2 bitmap: left half red, right half blue, opaque.
imaging::Bitmap halves(int width = 4, int height = 2) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(left ? 255 : 0), 0,
                                         static_cast<std::uint8_t>(left ? 0 : 255), 255});
        }
    return *imaging::Bitmap::withPixels(width, height, pixels);
}

std::vector<std::uint8_t> pixel(const imaging::Bitmap& bitmap, int x, int y) {
    const auto* at = bitmap.pixels().data() + (static_cast<std::size_t>(y) * bitmap.width() + x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

TEST(ImagingTest, PngBytesDecodeToTheSamePixelsAndPythonReadsTheSize) {
    const imaging::Bitmap source = halves(6, 3);
    const auto png = imaging::PngEncoder::encode(source);
    ASSERT_TRUE(png);
    const auto decoded = imaging::ImageDecoder::decode(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 6);
    EXPECT_EQ(decoded->height(), 3);
    EXPECT_EQ(decoded->pixels(), source.pixels());

    support::TempDir dir;
    const std::string file = dir.path() + "/p.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    int status = -1;
    const std::string out = support::runCommand(
        "python3 -c 'import struct,sys; d=open(sys.argv[1],\"rb\").read(); print(\"%dx%d\" % "
        "struct.unpack(\">II\", d[16:24]))' " +
            file,
        &status);
    EXPECT_EQ(out, "6x3\n");
}

TEST(ImagingTest, JpegDecodesAtItsSizeAndOtherBytesDoNot) {
    const auto jpeg = imaging::JpegEncoder::encode(halves(16, 8), 0.9);
    ASSERT_TRUE(jpeg);
    const auto decoded = imaging::ImageDecoder::decode(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 16);
    EXPECT_EQ(decoded->height(), 8);
    EXPECT_GT(pixel(*decoded, 1, 1)[0], 200) << "the red half stays red";

    const std::string gif = "GIF89a\x01\x00\x01\x00";
    for (const core::Bytes& bad :
         {core::Bytes{}, core::Bytes(gif.begin(), gif.end()), core::Bytes(jpeg->begin(), jpeg->begin() + 20)})
        EXPECT_FALSE(imaging::ImageDecoder::decode(bad));
}

TEST(ImagingTest, APictureClaimingTooManyPixelsIsRefusedBeforeDecoding) {
    auto png = *imaging::PngEncoder::encode(halves(2, 2));
    // The IHDR width, 20000 pixels (the CRC no longer matches: the header alone is read first).
    png[16] = 0;
    png[17] = 0;
    png[18] = 0x4e;
    png[19] = 0x20;
    EXPECT_FALSE(imaging::ImageDecoder::decode(png));
}

TEST(ImagingTest, ScalingAveragesTheCoveredPixels) {
    const imaging::Bitmap source = halves(4, 2);
    const auto half = imaging::BitmapScaler::scale(source, 2, 1);
    ASSERT_TRUE(half);
    EXPECT_EQ(pixel(*half, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*half, 1, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    const auto one = imaging::BitmapScaler::scale(source, 1, 1);
    EXPECT_EQ(pixel(*one, 0, 0), (std::vector<std::uint8_t>{128, 0, 128, 255}));
    const auto larger = imaging::BitmapScaler::scale(source, 8, 4);
    ASSERT_TRUE(larger);
    EXPECT_EQ(pixel(*larger, 7, 3), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_FALSE(imaging::BitmapScaler::scale(source, 0, 4));
    EXPECT_FALSE(imaging::BitmapScaler::scale(source, 9000, 4));
}

TEST(ImagingTest, AnImageCarryingABitmapIsEncodedFromItsOwnPixels) {
    auto bitmap = std::make_shared<const imaging::Bitmap>(halves(4, 2));
    ui::ImagePtr image = ui::Image::imageWithBitmap(bitmap);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 4);
    EXPECT_EQ(image->bitmap(), bitmap);
    const auto png = ui::ImageRepresentation::PNGRepresentation(image);
    ASSERT_TRUE(png);
    EXPECT_EQ(imaging::ImageDecoder::decode(*png)->pixels(), bitmap->pixels());
    EXPECT_FALSE(ui::Image::imageWithBitmap(nullptr));
}

} // namespace
