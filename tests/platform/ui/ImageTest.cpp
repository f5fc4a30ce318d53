#include "platform/ui/KitTest.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "imaging/Bitmap.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureDataCheck.h"
#include "support/CostlyPictures.h"
#include "support/HeapPeak.h"
#include "support/TempDir.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageManifest.h"
#include "ui/PictureDecoder.h"
#include "ui/Screen.h"
#include "ui/View.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace ui;

namespace {

using ImageTest = KitTest;

struct LookupCase {
    const char* asked;
    const char* found; // nullptr: no image
    Size size;
    double scale;
};

TEST_F(ImageTest, NamesResolveByThePlatformsRules) {
    support::TempDir dir;
    std::ofstream(dir.file("images.json")) << R"({
        "plain.png": {"width": 30, "height": 20, "scale": 2},
        "both.png": {"width": 60, "height": 40, "scale": 1},
        "both@2x.png": {"width": 30, "height": 20, "scale": 2},
        "btn_done_up@2x.png": {"width": 106, "height": 53, "scale": 2},
        "hotel_detail_ dash_455x592.png": {"width": 12, "height": 40, "scale": 2},
        "MengZhaoPhoto4.png": {"width": 320, "height": 480, "scale": 2},
        "nav_bar_bg.png": {"width": 320, "height": 44, "scale": 2},
        "icon.jpg": {"width": 10, "height": 10}
    })";
    ImageManifest::shared().useBundleDirectory(dir.path());

    const LookupCase cases[] = {
        {"plain.png", "plain.png", {30, 20}, 2},
        {"plain", "plain.png", {30, 20}, 2},      // no extension: ".png"
        {"both.png", "both@2x.png", {30, 20}, 2}, // a scale-2 screen prefers "@2x"
        {"both", "both@2x.png", {30, 20}, 2},
        {"btn_done_up@2x.png", "btn_done_up@2x.png", {106, 53}, 2}, // named with "@2x"
        {"hotel_detail_ dash_455x592.png", "hotel_detail_ dash_455x592.png", {12, 40}, 2},
        {"MengZhaoPhoto4.png", "MengZhaoPhoto4.png", {320, 480}, 2},
        {"nav_bar_bg", "nav_bar_bg.png", {320, 44}, 2},
        {"icon.jpg", "icon.jpg", {10, 10}, 1},   // scale 1 when not given
        {"MengZhaoPhoto%d.png", nullptr, {}, 0}, // the format itself is no name
        {"missing.png", nullptr, {}, 0},
        {"", nullptr, {}, 0},
    };
    for (const auto& c : cases) {
        core::Log::Capture log;
        ImagePtr image = Image::imageNamed(c.asked);
        if (!c.found) {
            EXPECT_EQ(image, nullptr) << c.asked;
            EXPECT_TRUE(log.contains("could not load the image named \"" + std::string(c.asked) + "\""));
            continue;
        }
        ASSERT_TRUE(image) << c.asked;
        EXPECT_EQ(image->name(), c.found);
        EXPECT_EQ(image->size(), c.size) << c.asked;
        EXPECT_EQ(image->scale(), c.scale) << c.asked;
        EXPECT_EQ(image->kind(), Image::Kind::Bundle);
    }

    // On a scale-1 screen the plain name comes first.
    Screen::mainScreen().configure({320, 480}, 1);
    EXPECT_EQ(Image::imageNamed("both")->size(), (Size{60, 40}));
}

TEST_F(ImageTest, TheBundledManifestListsTheScreensPictures) {
    for (const char* name :
         {"splash.png", "splash_4.0.png", "1guideImage_320_568_2.png", "5MengZhaoPhoto5.png",
          "nav_back_btn@2x.png", "btn_done_down@2x.png", "hotel_detail_ dash_455x592.png", "num7.png",
          "menu_camera_selected.png", "lock-icon.png", "home_ad_img"}) {
        EXPECT_TRUE(Image::imageNamed(name)) << name;
    }
    EXPECT_EQ(Image::imageNamed("splash_4.0.png")->size(), (Size{320, 568}));
}

TEST_F(ImageTest, ADamagedManifestIsRefusedAndTheOldOneStays) {
    support::TempDir dir;
    ImageManifest manifest;
    std::ofstream(dir.file("good.json")) << R"({"a.png": {"width": 1, "height": 2, "scale": 2}})";
    std::ofstream(dir.file("broken.json")) << R"({"a.png": {"width": 1, )";
    std::ofstream(dir.file("wrong.json")) << R"({"b.png": {"width": "wide", "height": 2}})";
    std::ofstream(dir.file("zero.json")) << R"({"b.png": {"width": 1, "height": 2, "scale": 0}})";
    std::ofstream(dir.file("list.json")) << R"([{"b.png": {"width": 1, "height": 2}}])";
    std::ofstream(dir.file("plain.json")) << R"({"b.png": 5})";
    std::ofstream(dir.file("nested.json")) << R"({"b.png": {"width": {"points": 1}, "height": 2}})";
    std::ofstream(dir.file("later.json")) << R"({"b.png": {"width": 1, "height": 2, "width": null}})";
    ASSERT_TRUE(manifest.load(dir.file("good.json")));
    for (const char* file : {"broken.json", "wrong.json", "zero.json", "list.json", "plain.json",
                             "nested.json", "later.json", "missing.json"}) {
        core::Error error;
        EXPECT_FALSE(manifest.load(dir.file(file), &error)) << file;
        EXPECT_EQ(error.domain, "ImageManifest") << file;
        EXPECT_FALSE(error.message.empty());
    }
    EXPECT_EQ(manifest.count(), 1u);
    EXPECT_TRUE(manifest.find("a", 2));
    // Entries are checked in name order, and a scale that is not a number reads as 1.
    std::ofstream(dir.file("two.json")) << R"({"z.png": {"width": 1}, "m.png": {"height": 1}})";
    core::Error error;
    EXPECT_FALSE(manifest.load(dir.file("two.json"), &error));
    EXPECT_NE(error.message.find("entry \"m.png\""), std::string::npos) << error.message;
    std::ofstream(dir.file("extra.json"))
        << R"({"c.png": {"width": 3, "height": 4, "scale": "2", "note": {"a": [1, {"width": "x"}]}}})";
    ASSERT_TRUE(manifest.load(dir.file("extra.json")));
    const auto extra = manifest.find("c", 1);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->size, (Size{3, 4}));
    EXPECT_EQ(extra->scale, 1);
}

TEST_F(ImageTest, StretchableImagesKeepTheirCaps) {
    ImagePtr bg = Image::imageNamed("number_bg.png"); // 24 x 24
    ASSERT_TRUE(bg);
    ImagePtr stretched = bg->stretchableImageWithLeftCapWidth(12, 0);
    EXPECT_EQ(stretched->kind(), Image::Kind::Stretchable);
    EXPECT_EQ(stretched->name(), "number_bg.png");
    EXPECT_EQ(stretched->size(), bg->size());
    EXPECT_EQ(stretched->leftCapWidth(), 12);
    EXPECT_EQ(stretched->topCapHeight(), 0);
    EXPECT_EQ(stretched->capInsets(), (EdgeInsets{0, 12, 0, 11}));
    EXPECT_EQ(stretched->description(), "stretchable number_bg.png 24x24@2 caps 0,12,0,11");
    EXPECT_EQ(bg->resizableImageWithCapInsets({1, 2, 3, 4})->capInsets(), (EdgeInsets{1, 2, 3, 4}));
}

TEST_F(ImageTest, ImageContextsTellWhatWasDrawn) {
    // A one-point context filled with a colour: a solid image at the screen's scale.
    {
        ImageContext context({1, 1}, false, 0);
        context.context().setFillColor(Color::colorWithRGB255(233, 233, 233));
        context.context().fillRect({0, 0, 1, 1});
        ImagePtr image = context.image();
        EXPECT_EQ(image->kind(), Image::Kind::SolidColor);
        EXPECT_EQ(image->solidColor(), Color::colorWithRGB255(233, 233, 233));
        EXPECT_EQ(image->size(), (Size{1, 1}));
        EXPECT_EQ(image->scale(), 2);
    }
    // An image drawn over a whole context of another size at scale 1: a scaled copy.
    ImagePtr source = Image::imageNamed("320-320.png");
    {
        ImageContext context({50, 50}, false, 1);
        context.context().drawImage(source, {0, 0, 50, 50});
        ImagePtr image = context.image();
        EXPECT_EQ(image->kind(), Image::Kind::Scaled);
        EXPECT_EQ(image->source(), source);
        EXPECT_EQ(image->size(), (Size{50, 50}));
        EXPECT_EQ(image->scale(), 1);
    }
    // A view's layer rendered: a screenshot of the right size and scale.
    auto view = View::create({0, 0, 320, 480});
    {
        ImageContext context(view->bounds().size, view->isOpaque(), Screen::mainScreen().scale());
        view->layer().renderInContext(context.context());
        ImagePtr image = context.image();
        EXPECT_EQ(image->kind(), Image::Kind::Drawn);
        EXPECT_EQ(image->size(), (Size{320, 480}));
        EXPECT_EQ(image->scale(), 2);
        EXPECT_EQ(image->what(), "rendering of UIView (0 0; 320 480)");
    }
    EXPECT_EQ(GraphicsContext::current(), nullptr);
    EXPECT_EQ(Image::imageWithColor(Color::redColor())->description(), "solid rgba(255,0,0,1) 1x1@2");
}

TEST_F(ImageTest, BytesDecodeOrGiveNil) {
    support::TempDir dir;
    std::string path = dir.file("picture.png");
    // python3 writes the PNG: a reference from outside our code.
    std::ofstream(dir.file("make_png.py")) << R"py(import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
w, h = 7, 3
raw = b"".join(b"\x00" + b"\x10\x20\x30" * w for _ in range(h))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
)py";
    int status = -1;
    support::runCommand("python3 " + dir.file("make_png.py") + " " + path, &status);
    ASSERT_EQ(status, 0);
    auto bytes = core::FileSystem::readFile(path);
    ASSERT_TRUE(bytes);

    ImagePtr image = Image::imageWithData(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->kind(), Image::Kind::Decoded);
    EXPECT_EQ(image->size(), (Size{7, 3}));
    EXPECT_EQ(Image::imageWithData(*bytes, 2)->size(), (Size{3.5, 1.5}));

    core::Bytes truncated(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(bytes->size() / 2));
    EXPECT_EQ(Image::imageWithData(truncated), nullptr);
    EXPECT_EQ(Image::imageWithData(core::bytesFromString("<html>not found</html>")), nullptr);
    EXPECT_EQ(Image::imageWithData({}), nullptr);
}

TEST_F(ImageTest, GifDecodesAndFormatsBeyondTheThreeAreRefused) {
    support::TempDir dir;
    // python3 writes a 5x2 GIF (every pixel code followed by a clear code, so
    // the codes stay 3 bits wide) and a 2x2 TGA, a format the decoder knows
    // but the phone does not take from the network.
    std::ofstream(dir.file("make.py")) << R"py(import struct, sys
codes = []
for pixel in [0, 1, 0, 1, 0, 1, 0, 1, 0, 1]:
    codes += [4, pixel]
codes.append(5)
bits, nbits, out = 0, 0, bytearray()
for code in codes:
    bits |= code << nbits
    nbits += 3
    while nbits >= 8:
        out.append(bits & 0xFF); bits >>= 8; nbits -= 8
if nbits:
    out.append(bits & 0xFF)
gif = b"GIF89a" + struct.pack("<HHBBB", 5, 2, 0x80, 0, 0) + b"\xff\x00\x00\x00\x00\xff"
gif += b"\x2c" + struct.pack("<HHHHB", 0, 0, 5, 2, 0) + b"\x02" + bytes([len(out)]) + bytes(out) + b"\x00\x3b"
open(sys.argv[1], "wb").write(gif)
tga = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 2, 2, 24, 0) + b"\x10\x20\x30" * 4
open(sys.argv[2], "wb").write(tga)
)py";
    int status = -1;
    support::runCommand("python3 " + dir.file("make.py") + " " + dir.file("p.gif") + " " + dir.file("p.tga"),
                        &status);
    ASSERT_EQ(status, 0);
    auto gif = core::FileSystem::readFile(dir.file("p.gif"));
    auto tga = core::FileSystem::readFile(dir.file("p.tga"));
    ASSERT_TRUE(gif && tga);

    ImagePtr image = Image::imageWithData(*gif);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{5, 2}));
    EXPECT_EQ(Image::imageWithData(*tga), nullptr);
}

TEST_F(ImageTest, PicturesWithoutAreaAreUndecodable) {
    // 20 bytes of GIF: a screen of 20x0 pixels (and of 0x20), a two-colour
    // table and the start of an image.
    const core::Bytes cases[] = {
        {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x14, 0x00, 0x00, 0x00,
         0x80, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x04, 0xff, 0x00, 0x2c},
        {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x00, 0x00, 0x14, 0x00,
         0x80, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x04, 0xff, 0x00, 0x2c},
    };
    for (const core::Bytes& gif : cases) {
        SCOPED_TRACE(std::to_string(gif[6]) + "x" + std::to_string(gif[8]));
        EXPECT_EQ(Image::imageWithData(gif), nullptr);
        EXPECT_EQ(Image::imageWithData(gif, 2, Image::kMaxDownloadedPixels), nullptr);
    }
}

TEST_F(ImageTest, PicturesClaimingMoreThan4096PixelsASideAreRefusedBeforeDecoding) {
    // 32 bytes of GIF whose screen claims 16384x8192 pixels (512 MB decoded).
    const core::Bytes claim = {'G', 'I', 'F', '8',  '9', 'a', 0x00, 0x40, 0x00, 0x20, 0x80, 0, 0, 0, 0, 0,
                               255, 255, 255, 0x2c, 0,   0,   0,    0,    1,    0,    1,    0, 0, 2, 1, 0x44};
    EXPECT_EQ(Image::pixelSizeOfData(claim), std::make_pair(16384, 8192));
    EXPECT_EQ(Image::imageWithData(claim), nullptr);
    EXPECT_EQ(Image::pixelSizeOfData(core::bytesFromString("<html></html>")), std::nullopt);

    // At the edge: python3 writes grey PNGs of 4096x1, 4097x1 and 1x4097.
    support::TempDir dir;
    std::ofstream(dir.file("edge.py")) << R"py(import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for name, w, h in [("wide", 4096, 1), ("wider", 4097, 1), ("taller", 1, 4097)]:
    raw = b"".join(b"\x00" + b"\x80" * w for _ in range(h))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open(sys.argv[1] + "/" + name + ".png", "wb").write(png)
)py";
    int status = -1;
    support::runCommand("python3 " + dir.file("edge.py") + " " + dir.path(), &status);
    ASSERT_EQ(status, 0);
    ImagePtr wide = Image::imageWithData(*core::FileSystem::readFile(dir.file("wide.png")));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), (Size{4096, 1}));
    EXPECT_EQ(Image::imageWithData(*core::FileSystem::readFile(dir.file("wider.png"))), nullptr);
    EXPECT_EQ(Image::imageWithData(*core::FileSystem::readFile(dir.file("taller.png"))), nullptr);
}

// A real JPEG of 8x8 pixels whose frame header is made to claim another
// size: a few hundred bytes that a full decoder would fill out to the
// claimed size (the missing data reads as zeros).
core::Bytes jpegClaiming(int width, int height) {
    std::optional<imaging::Bitmap> bitmap = imaging::Bitmap::filled(8, 8, 200, 120, 40, 255);
    std::optional<core::Bytes> jpeg = bitmap ? imaging::JpegEncoder::encode(*bitmap, 0.9) : std::nullopt;
    if (!jpeg)
        return {};
    for (std::size_t i = 0; i + 8 < jpeg->size(); ++i) {
        if ((*jpeg)[i] == 0xFF && ((*jpeg)[i + 1] == 0xC0 || (*jpeg)[i + 1] == 0xC2)) {
            (*jpeg)[i + 5] = static_cast<std::uint8_t>(height >> 8);
            (*jpeg)[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            (*jpeg)[i + 7] = static_cast<std::uint8_t>(width >> 8);
            (*jpeg)[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return *jpeg;
        }
    }
    return {};
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST_F(ImageTest, PicturesClaimingMorePixelsThanTheScreensUseAreRefusedByTheirHeader) {
    // Every side within 4096, but more pixels in all than the budget: refused
    // before a pixel is decoded, on the main thread where pictures are made.
    const core::Bytes bomb = jpegClaiming(4096, 4096);
    ASSERT_FALSE(bomb.empty());
    EXPECT_EQ(Image::pixelSizeOfData(bomb), std::make_pair(4096, 4096));
    support::HeapPeak::reset();
    const double started = threadSeconds();
    ImagePtr image = Image::imageWithData(bomb);
    const double spent = threadSeconds() - started;
    const std::int64_t growth = support::HeapPeak::growth();
    EXPECT_EQ(image, nullptr);
    if (support::HeapPeak::available()) {
        EXPECT_LT(growth, 64 * 1024);
    }
    std::printf(
        "[ figures ] %zu-byte JPEG claiming 4096x4096: heap growth %lld bytes, %.4f s on the main thread\n",
        bomb.size(), static_cast<long long>(growth), spent);

    struct Case {
        int width;
        int height;
        std::int64_t budget;
        bool refused;
    } cases[] = {
        {3001, 2000, Image::kMaxPickedPhotoPixels, true}, // a picked photo one column too wide
        {2000, 3001, Image::kMaxPickedPhotoPixels, true},
        {2049, 2048, Image::kMaxDownloadedPixels, true},  // a downloaded picture one column too wide
        {4096, 1024, Image::kMaxDownloadedPixels, false}, // the same pixels, another shape
        {64, 48, Image::kMaxDownloadedPixels, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ImagePtr read = Image::imageWithData(jpegClaiming(c.width, c.height), 1, c.budget);
        EXPECT_EQ(read == nullptr, c.refused);
        if (read) {
            EXPECT_EQ(read->size(), (Size{static_cast<double>(c.width), static_cast<double>(c.height)}));
        }
    }
}

// Writes the ordinary forms a picture of the budget's size may come in, as
// the servers' tools write them: PNG plain and interlaced at 8 and 16 bits,
// a palette PNG, GIF and progressive JPEG (flat grey: every coefficient 0),
// each file named after its form and size.
const char* const kPictureFormsScript = R"py(import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(path, w, h, depth, colour, interlaced):
    size = depth // 8 * {0: 1, 2: 3, 3: 1, 6: 4}[colour]
    ramp = bytes(range(256)) * (size * w // 256 + 2)
    def rows(x0, y0, dx, dy):
        return b"".join(b"\x00" + ramp[y % 256:y % 256 + size * ((w - x0 + dx - 1) // dx)] for y in range(y0, h, dy))
    if interlaced:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        raw = b"".join(rows(x, y, dx, dy) for x, y, dx, dy in passes if x < w and y < h)
    else:
        raw = rows(0, 0, 1, 1)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, int(interlaced)))
    if colour == 3:
        data += chunk(b"PLTE", bytes(range(256)) * 3)
    open(path, "wb").write(data + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
def gif(path, w, h):
    # 128 colours in 8-bit codes, a clear code every 120 pixels keeps them at 8 bits.
    codes = bytearray([128])
    ramp = bytes(range(128)) * (w // 128 + 2)
    for y in range(h):
        row = ramp[y % 128:y % 128 + w]
        for start in range(0, w, 120):
            codes += row[start:start + 120]
            codes.append(128)
    codes.append(129)
    blocks = b"".join(bytes([len(codes[i:i + 255])]) + codes[i:i + 255] for i in range(0, len(codes), 255))
    palette = b"".join(bytes([i * 2, 255 - i * 2, i]) for i in range(128))
    data = b"GIF89a" + struct.pack("<HHBBB", w, h, 0xf6, 0, 0) + palette
    open(path, "wb").write(data + b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x07" + blocks + b"\x00\x3b")
def progressive_jpeg(path, w, h, subsampled):
    # A scan of the DC values of all components, then a scan of the AC values
    # of each, as runs of 16384 empty blocks.
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    def entropy(bits):
        bits += "1" * (-len(bits) % 8)
        return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)).replace(b"\xff", b"\xff\x00")
    s = 2 if subsampled else 1
    out = b"\xff\xd8" + segment(0xdb, b"\x00" + b"\x01" * 64)
    out += segment(0xc2, struct.pack(">BHHB", 8, h, w, 3) + bytes([1, s * 17, 0, 2, 17, 0, 3, 17, 0]))
    out += segment(0xc4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    out += segment(0xc4, b"\x10" + bytes([1] + [0] * 15) + b"\xe0")
    dc_bits = ((w + 8 * s - 1) // (8 * s)) * ((h + 8 * s - 1) // (8 * s)) * (s * s + 2)
    out += segment(0xda, bytes([3, 1, 0, 2, 0, 3, 0, 0, 0, 0])) + bytes(dc_bits // 8) + entropy("0" * (dc_bits % 8))
    for c in (1, 2, 3):
        blocks = ((w + 7) // 8) * ((h + 7) // 8) if c == 1 or s == 1 else ((w + 15) // 16) * ((h + 15) // 16)
        assert blocks % 16384 == 0
        out += segment(0xda, bytes([1, c, 0, 1, 63, 0])) + entropy("0" * 15 * (blocks // 16384))
    open(path, "wb").write(out + b"\xff\xd9")
d = sys.argv[1]
for w, h in ((2048, 2048), (2048, 2049)):
    name = "%s/%%s %dx%d" % (d, w, h)
    png(name % "rgba8.png", w, h, 8, 6, False)
    gif(name % "picture.gif", w, h)
    if h > 2048:
        continue
    png(name % "rgba8 interlaced.png", w, h, 8, 6, True)
    png(name % "rgba16.png", w, h, 16, 6, False)
    png(name % "rgba16 interlaced.png", w, h, 16, 6, True)
    png(name % "rgb16 interlaced.png", w, h, 16, 2, True)
    png(name % "palette interlaced.png", w, h, 8, 3, True)
    progressive_jpeg(name % "progressive 420.jpg", w, h, True)
    progressive_jpeg(name % "progressive 444.jpg", w, h, False)
)py";

// Every ordinary form of a downloaded picture at the budget's 2048 x 2048
// decodes, and what each needs at most sets the ceiling: measured (the
// decoder's counted peak, a block moved by realloc counting twice), in bytes
// a pixel, 8 for a plain 8-bit RGBA PNG, 10 for a GIF or a progressive JPEG
// without subsampling, 14 for an interlaced 8-bit RGBA PNG, 16 for a 16-bit
// one and 28 for an interlaced 16-bit RGBA PNG. A picture one row past the
// budget stays refused by its header.
TEST_F(ImageTest, EveryOrdinaryFormWithinThePixelBudgetDecodes) {
    support::TempDir dir;
    std::ofstream(dir.file("make.py")) << kPictureFormsScript;
    int status = -1;
    const std::string out = support::runCommand("python3 " + dir.file("make.py") + " " + dir.path(), &status);
    ASSERT_EQ(status, 0) << out;

    const std::size_t ceiling =
        static_cast<std::size_t>(Image::kMaxDownloadedPixels) * Image::kMaxDecodingBytesPerPixel;
    std::optional<imaging::Bitmap> bitmap = imaging::Bitmap::filled(2048, 2048, 90, 160, 220, 255);
    ASSERT_TRUE(bitmap);
    struct Case {
        std::string form;
        std::optional<core::Bytes> bytes;
        bool decodes;
    };
    auto file = [&](const std::string& name) { return core::FileSystem::readFile(dir.file(name)); };
    const std::vector<Case> cases = {
        {"baseline JPEG 4:2:0", imaging::JpegEncoder::encode(*bitmap, 0.8), true},
        {"baseline JPEG 4:4:4", imaging::JpegEncoder::encode(*bitmap, 1.0), true},
        {"progressive JPEG 4:2:0", file("progressive 420.jpg 2048x2048"), true},
        {"progressive JPEG 4:4:4", file("progressive 444.jpg 2048x2048"), true},
        {"PNG 8-bit RGBA", file("rgba8.png 2048x2048"), true},
        {"PNG 8-bit RGBA interlaced", file("rgba8 interlaced.png 2048x2048"), true},
        {"PNG 16-bit RGBA", file("rgba16.png 2048x2048"), true},
        {"PNG 16-bit RGBA interlaced", file("rgba16 interlaced.png 2048x2048"), true},
        {"PNG 16-bit RGB interlaced", file("rgb16 interlaced.png 2048x2048"), true},
        {"PNG palette interlaced", file("palette interlaced.png 2048x2048"), true},
        {"GIF", file("picture.gif 2048x2048"), true},
        {"PNG 8-bit RGBA, one row more", file("rgba8.png 2048x2049"), false},
        {"GIF, one row more", file("picture.gif 2048x2049"), false},
    };
    std::printf("[ figures ] decoding at 2048x2048, ceiling %zu bytes a pixel:\n",
                Image::kMaxDecodingBytesPerPixel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        ASSERT_TRUE(c.bytes);
        ImagePtr image = Image::imageWithData(*c.bytes, 1, Image::kMaxDownloadedPixels);
        if (!c.decodes) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), (Size{2048, 2048}));
        // What it needs, with an eighth to spare, stays under the ceiling.
        const PictureDecoder::Outcome unbounded = PictureDecoder::decodeWithin(*c.bytes, SIZE_MAX);
        ASSERT_TRUE(unbounded.decoded);
        EXPECT_LE(unbounded.peakBytes + unbounded.peakBytes / 8, ceiling);
        std::printf("[ figures ]   %-28s %8zu bytes: peak %6.2f MiB, %5.2f bytes a pixel\n", c.form.c_str(),
                    c.bytes->size(), static_cast<double>(unbounded.peakBytes) / (1 << 20),
                    static_cast<double>(unbounded.peakBytes) / Image::kMaxDownloadedPixels);
    }
    // The picture benchmark decodes these PNG forms as the support library writes them: the same bytes.
    using Png = support::CostlyPictures::PngForm;
    const std::pair<const char*, Png> benched[] = {
        {"rgba8.png 2048x2048", Png::Rgba8},
        {"rgba8 interlaced.png 2048x2048", Png::Rgba8Interlaced},
        {"rgba16.png 2048x2048", Png::Rgba16},
        {"rgba16 interlaced.png 2048x2048", Png::Rgba16Interlaced},
        {"rgb16 interlaced.png 2048x2048", Png::Rgb16Interlaced},
        {"palette interlaced.png 2048x2048", Png::PaletteInterlaced},
    };
    for (const auto& [name, form] : benched) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(file(name) == support::CostlyPictures::png(2048, 2048, form)); // 100 KiB: not printed
    }
}

TEST_F(ImageTest, ADecoderHeldBelowWhatAPictureNeedsStopsAtItsCeiling) {
    support::TempDir dir;
    std::ofstream(dir.file("make.py")) << kPictureFormsScript;
    int status = -1;
    support::runCommand("python3 " + dir.file("make.py") + " " + dir.path(), &status);
    ASSERT_EQ(status, 0);
    std::optional<core::Bytes> deep = core::FileSystem::readFile(dir.file("rgba16 interlaced.png 2048x2048"));
    ASSERT_TRUE(deep);
    // Held to 8 bytes a pixel, a PNG whose header tells it needs more is
    // refused before anything is decoded, within the ceiling.
    const std::size_t eight = std::size_t{2048} * 2048 * 8 + PictureDecoder::kAllowanceBytes;
    support::HeapPeak::reset();
    const PictureDecoder::Outcome outcome = PictureDecoder::decodeWithin(*deep, eight);
    const std::int64_t growth = support::HeapPeak::growth();
    EXPECT_FALSE(outcome.decoded);
    EXPECT_TRUE(outcome.overBudget);
    EXPECT_LE(outcome.peakBytes, eight);
    if (support::HeapPeak::available()) {
        EXPECT_LE(growth, static_cast<std::int64_t>(eight + (64 << 10)));
    }
    // A GIF's or a JPEG's header tells nothing of what it needs: held to a
    // fraction of that, their counted allocations stop the decoding where
    // they pass it.
    std::optional<imaging::Bitmap> bitmap = imaging::Bitmap::filled(2048, 2048, 90, 160, 220, 255);
    ASSERT_TRUE(bitmap);
    for (const std::optional<core::Bytes>& bytes :
         {imaging::JpegEncoder::encode(*bitmap, 0.8),
          core::FileSystem::readFile(dir.file("picture.gif 2048x2048"))}) {
        ASSERT_TRUE(bytes);
        const PictureDecoder::Outcome held = PictureDecoder::decodeWithin(*bytes, 2u << 20);
        EXPECT_FALSE(held.decoded);
        EXPECT_TRUE(held.overBudget);
        EXPECT_LE(held.peakBytes, 2u << 20);
    }
}

// Pictures within the byte and pixel limits whose decoding would cost far
// more than their pixels are refused before the decoder sees them (by
// imaging::PictureDataCheck): the picture downloader decodes on the main
// thread, where a progressive JPEG of 100,000 scans held it for half a
// minute and a one-pixel GIF of 8 MiB for a minute and more. What decoding
// costs is counted from the picture's structure (scans, blocks,
// coefficients, tables, the strings a GIF's codes spell), never by a clock:
// the same bytes are refused on any machine. The ordinary forms decode (and
// those at the pixel budget's size, EveryOrdinaryFormWithinThePixelBudgetDecodes);
// so does a progressive JPEG with a few scans more than any encoder writes.
// What each costs in time is measured by bench_picture.
TEST_F(ImageTest, PicturesCostlierThanTheirPixelsAreRefusedBeforeDecoding) {
    using support::CostlyPictures;
    using Scan = CostlyPictures::ExtraScan;
    struct Case {
        const char* form;
        core::Bytes bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"progressive JPEG, 100,000 more AC scans (1.8 MB)",
         CostlyPictures::greyJpeg(2048, 2048, Scan::AcBand, 100000), false},
        {"progressive JPEG, 1,000 more AC scans", CostlyPictures::greyJpeg(2048, 2048, Scan::AcBand, 1000),
         false},
        {"progressive JPEG, 100 more AC refinements",
         CostlyPictures::greyJpeg(2048, 2048, Scan::AcRefinement, 100), false},
        {"progressive JPEG, 500 more DC refinements",
         CostlyPictures::greyJpeg(2048, 2048, Scan::DcRefinement, 500), false},
        {"baseline JPEG, scanned 100 times more", CostlyPictures::greyJpeg(2048, 2048, Scan::Baseline, 100),
         false},
        {"JPEG of 8 x 8, 400,000 more scans", CostlyPictures::greyJpeg(8, 8, Scan::AcBand, 400000), false},
        {"JPEG of 8 x 8, 350,000 more Huffman tables", CostlyPictures::jpegWithTables(350000), false},
        {"GIF of one pixel spelling long strings", CostlyPictures::gifSpellingLongStrings(10), false},
        {"progressive JPEG, 6 more AC scans", CostlyPictures::greyJpeg(2048, 2048, Scan::AcBand, 6), true},
        {"progressive JPEG, 6 more AC refinements",
         CostlyPictures::greyJpeg(2048, 2048, Scan::AcRefinement, 6), true},
        {"baseline JPEG, scanned 6 times more", CostlyPictures::greyJpeg(2048, 2048, Scan::Baseline, 6),
         true},
        {"JPEG of 8 x 8, 1,000 more Huffman tables", CostlyPictures::jpegWithTables(1000), true},
        {"progressive JPEG 4:2:0, the encoders' ten scans",
         CostlyPictures::progressiveColourJpeg(2048, 2048, true), true},
        {"progressive JPEG 4:4:4, the encoders' ten scans",
         CostlyPictures::progressiveColourJpeg(2048, 2048, false), true},
        {"GIF spelling its pixels in long strings", CostlyPictures::flatGif(2048, 2048), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(imaging::PictureDataCheck::mayBeDecoded(c.bytes), c.decodes);
        const double started = threadSeconds();
        ImagePtr image = Image::imageWithData(c.bytes, 1, Image::kMaxDownloadedPixels);
        const double spent = threadSeconds() - started;
        EXPECT_EQ(image != nullptr, c.decodes);
        if (image) {
            const std::pair<int, int> claimed = Image::pixelSizeOfData(c.bytes).value_or(std::pair{0, 0});
            EXPECT_EQ(image->size(),
                      (Size{static_cast<double>(claimed.first), static_cast<double>(claimed.second)}));
        }
        std::printf("[ figures ] %-52s %8zu bytes: %s in %.3f s\n", c.form, c.bytes.size(),
                    image ? "decoded" : "refused", spent);
    }
}

} // namespace

namespace {

TEST(GraphicsContextTest, PathsAndBlendModesAreRecordedInWords) {
    ui::GraphicsContext context({20, 20}, 2);
    EXPECT_EQ(ui::GraphicsContext::current(), &context);
    // A quarter pie from the top, as a progress ring draws one, then the hole.
    context.setFillColor(ui::Color::whiteColor());
    context.moveToPoint({10, 10});
    context.addArc({10, 10}, 10, -1.5707963, 0, false);
    context.closePath();
    context.fillPath();
    context.setBlendMode(ui::BlendMode::Clear);
    context.fillEllipseInRect({3, 3, 14, 14});
    context.moveToPoint({0, 0});
    context.addLineToPoint({5, 8});
    context.fillPath();
    context.fillRect({0, 0, 20, 20});

    const auto& ops = context.operations();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].description(),
              "fillPath (0 0; 20 20) rgba(255,255,255,1) M 10 10 A 10 10 r 10 -1.571 0 ccw Z");
    EXPECT_EQ(ops[1].description(), "blendMode (0 0; 0 0) clear");
    EXPECT_EQ(ops[2].description(), "fillEllipse (3 3; 14 14) rgba(255,255,255,1)");
    EXPECT_EQ(ops[3].description(), "fillPath (0 0; 5 8) rgba(255,255,255,1) M 0 0 L 5 8");
    EXPECT_FALSE(ops[4].color) << "a fill that clears is no solid colour";
}

} // namespace
