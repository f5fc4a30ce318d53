#include "imaging/BitmapScaler.h"
#include "imaging/ImageDecoder.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureDataCheck.h"
#include "imaging/PngEncoder.h"
#include "support/CostlyPictures.h"
#include "support/HeapPeak.h"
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

// The offsets of the class-and-id bytes of every Huffman table in a JPEG.
std::vector<std::size_t> huffmanTableIds(const core::Bytes& jpeg) {
    std::vector<std::size_t> ids;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xff && jpeg[at + 1] != 0xda;) {
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        if (jpeg[at + 1] == 0xc4) {
            for (std::size_t table = at + 4; table + 17 <= at + 2 + length;) {
                ids.push_back(table);
                std::size_t codes = 0;
                for (std::size_t i = 1; i <= 16; ++i)
                    codes += jpeg[table + i];
                table += 17 + codes;
            }
        }
        at += 2 + length;
    }
    return ids;
}

TEST(ImagingTest, AJpegWhoseScanNamesAHuffmanTableItNeverDefinedIsRefused) {
    // The decoder would build no table for it and read the one it never
    // built, following garbage as indexes (a read far out of its memory).
    // Made from our own JPEG by defining one of its four tables under an id
    // no scan names; both decoders refuse it, and the untouched file decodes.
    const core::Bytes jpeg = *imaging::JpegEncoder::encode(halves(16, 16), 0.9);
    const std::vector<std::size_t> ids = huffmanTableIds(jpeg);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_TRUE(imaging::PictureDataCheck::jpegScansUseDefinedTables(jpeg));
    EXPECT_TRUE(imaging::ImageDecoder::decode(jpeg));
    EXPECT_TRUE(ui::Image::imageWithData(jpeg));
    for (std::size_t at : ids) {
        core::Bytes renamed = jpeg;
        const int kind = renamed[at] >> 4;
        const int id = renamed[at] & 0x0f;
        SCOPED_TRACE(std::string(kind == 0 ? "DC " : "AC ") + std::to_string(id));
        renamed[at] = static_cast<std::uint8_t>((kind << 4) | 3); // defined as table 3, which no scan names
        EXPECT_FALSE(imaging::PictureDataCheck::jpegScansUseDefinedTables(renamed));
        EXPECT_FALSE(imaging::ImageDecoder::decode(renamed));
        EXPECT_EQ(ui::Image::imageWithData(renamed), nullptr);
    }
    // Bytes that are no JPEG, or end before their scan, are left to the decoder.
    for (const core::Bytes& other :
         {core::Bytes{}, core::Bytes{0xff, 0xd8}, core::Bytes(jpeg.begin(), jpeg.begin() + 30),
          core::bytesFromString("GIF89a")})
        EXPECT_TRUE(imaging::PictureDataCheck::jpegScansUseDefinedTables(other));
}

TEST(ImagingTest, APngWhoseChunkClaimsMoreThanTheFileHoldsIsRefusedBeforeDecoding) {
    // The decoder sizes its buffer for the image data by the length a chunk
    // claims, before reading it: a small file claiming a chunk of 1.4 GB
    // made it ask for 2 GiB. Refused before either decoder sees it; the
    // heap does not move.
    const core::Bytes png = *imaging::PngEncoder::encode(halves(57, 57));
    ASSERT_TRUE(imaging::PictureDataCheck::pngChunksFitTheData(png));
    // The first chunk after the header is at 33: its length, then "IDAT".
    ASSERT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
    struct Case {
        const char* name;
        core::Bytes bytes;
    };
    core::Bytes lying = png;
    lying[33] = 0x56; // 0x5656xxxx bytes
    lying[34] = 0x56;
    core::Bytes cut(png.begin(), png.end() - 20); // the image data cut short, no end
    for (const Case& c : {Case{"a chunk of 1.4 GB", lying}, Case{"cut short", cut}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(imaging::PictureDataCheck::pngChunksFitTheData(c.bytes));
        support::HeapPeak::reset();
        EXPECT_FALSE(imaging::ImageDecoder::decode(c.bytes));
        EXPECT_EQ(ui::Image::imageWithData(c.bytes), nullptr);
        if (support::HeapPeak::available()) {
            EXPECT_LT(support::HeapPeak::growth(), 1 << 20);
        }
    }
    // Bytes after the end chunk are not looked at; no PNG passes.
    core::Bytes trailing = png;
    trailing.insert(trailing.end(), {0x7f, 0xff, 0xff, 0xff, 'I', 'D', 'A', 'T'});
    EXPECT_TRUE(imaging::PictureDataCheck::pngChunksFitTheData(trailing));
    EXPECT_TRUE(imaging::ImageDecoder::decode(trailing));
    EXPECT_TRUE(imaging::PictureDataCheck::pngChunksFitTheData(core::bytesFromString("GIF89a")));
}

// A PNG whose image data inflates far past its picture's rows (32 KB that
// inflate to 32 MB here; 1 MB to a gigabyte): the decoder
// gathered all of it before looking, 7.5 s and a gigabyte for the larger
// one, where the app's path refuses it at once. Decoded as the app decodes
// pictures, every allocation counted against what the picture needs, it is
// refused once it passes that, whatever its size.
TEST(ImagingTest, APngWhoseDataInflatesFarPastItsPictureIsRefusedWithinItsBound) {
    for (const int side : {1, 64, 512}) {
        SCOPED_TRACE(side);
        const core::Bytes bomb = support::CostlyPictures::pngInflatingPast(side, side, 32u << 20);
        ASSERT_LT(bomb.size(), 1u << 20);
        support::HeapPeak::reset();
        EXPECT_FALSE(imaging::ImageDecoder::decode(bomb));
        if (support::HeapPeak::available()) {
            EXPECT_LT(support::HeapPeak::growth(), 32 << 20);
        }
    }
    // A picture of the same sides decodes as before.
    EXPECT_TRUE(imaging::ImageDecoder::decode(*imaging::PngEncoder::encode(halves(512, 512))));
}

// The costliest such picture the fuzzing met: 64 x 64 pixels whose 1 MB of
// image data inflates to a gigabyte (the decoder left to itself took 7.5 s
// and a gigabyte). Both decoders refuse it, the decoder to pixels within
// what the picture needs.
TEST(ImagingTest, APngWhoseDataInflatesToAGigabyteIsRefusedByBothDecoders) {
    const core::Bytes bomb = support::CostlyPictures::pngInflatingPast(64, 64, std::uint64_t(1) << 30);
    ASSERT_LT(bomb.size(), 1200u << 10);
    support::HeapPeak::reset();
    EXPECT_FALSE(imaging::ImageDecoder::decode(bomb));
    if (support::HeapPeak::available()) {
        EXPECT_LT(support::HeapPeak::growth(), 32 << 20);
    }
    EXPECT_EQ(ui::Image::imageWithData(bomb), nullptr);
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

// Pictures from bytes are held to one side, whoever decodes them: the app's
// images and the decoder to pixels both stop at 4096 (the decoder went on to
// the drawn bitmaps' 8192: a 261 KB PNG claiming 8192 x 8192 took 9 s and
// 517 MB), and a longer side is refused by its header, before any pixel.
TEST(ImagingTest, PicturesFromBytesAreHeldToOneSideBeforeDecoding) {
    struct Case {
        int width;
        int height;
        bool decodes;
    };
    const Case cases[] = {{4096, 1, true}, {1, 4096, true}, {4097, 1, false}, {1, 4097, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const core::Bytes png = *imaging::PngEncoder::encode(halves(c.width, c.height));
        EXPECT_EQ(imaging::ImageDecoder::decode(png).has_value(), c.decodes);
        EXPECT_EQ(ui::Image::imageWithData(png) != nullptr, c.decodes);
        // Past the side only the header is read: data that inflates to 32 MB costs nothing.
        const core::Bytes bomb = support::CostlyPictures::pngInflatingPast(c.width, c.height, 32u << 20);
        support::HeapPeak::reset();
        EXPECT_FALSE(imaging::ImageDecoder::decode(bomb));
        if (support::HeapPeak::available() && !c.decodes) {
            EXPECT_LT(support::HeapPeak::growth(), 64 << 10);
        }
    }
    EXPECT_EQ(ui::Image::kMaxPixelsPerSide, imaging::ImageDecoder::kMaxPixelsPerSide);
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
