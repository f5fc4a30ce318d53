#pragma once

#include "core/Bytes.h"

#include "imaging/ImageDecoder.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include <cstddef>
#include <cstdint>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace imaging {
class Bitmap;
}

namespace ui {

class Image;
// Images are immutable values shared by pointer; nullptr is "no image" (nil).
using ImagePtr = std::shared_ptr<const Image>;

// An image without pixels: a size in points, a scale, and what it is (a
// bundle picture by name, a solid colour, a stretchable or scaled copy of
// another image, decoded bytes, or what a drawing produced). That is all
// screens ever read back, and all tests need to check.
class Image final {
public:
    enum class Kind { Bundle, SolidColor, Stretchable, Scaled, Decoded, Drawn };

    // The picture of that name from the image manifest of the bundle (see
    // ImageManifest for the name rules); nullptr and a log line when there is
    // no such picture.
    static ImagePtr imageNamed(std::string_view name);
    // Wider or taller pictures are refused before decoding: a few bytes can
    // claim a size whose pixels cost hundreds of megabytes.
    static constexpr int kMaxPixelsPerSide = imaging::ImageDecoder::kMaxPixelsPerSide;
    // Pixels in all the screens need of a picture from bytes: the photos a
    // user picks arrive at 3000 x 2000, and pictures downloaded for the
    // screens are never larger than 2048 x 2048. A picture claiming more is
    // refused by its header, before anything is decoded.
    static constexpr std::int64_t kMaxPickedPhotoPixels = 3000 * 2000;
    static constexpr std::int64_t kMaxDownloadedPixels = 2048 * 2048;
    // What decoding a picture may hold at once, per pixel of its budget: the
    // most an ordinary form needs (28 for an interlaced 16-bit RGBA PNG, whose
    // inflated rows the decoder grows past their first guess; 14 for an
    // interlaced 8-bit one, 10 for a GIF or a progressive JPEG without
    // subsampling, 8 for a plain 8-bit RGBA PNG) and an eighth to spare.
    static constexpr std::size_t kMaxDecodingBytesPerPixel = 32;
    // PNG, JPEG or GIF bytes (told by their signature); nullptr for any other
    // format, for bytes that do not decode, for a picture without area (no
    // width or no height), for pictures larger than kMaxPixelsPerSide either
    // way, and for more pixels in all than `maxPixels`. The bytes are checked
    // by decoding them to one grey byte a pixel and freeing it; the decoder
    // works in buffers of its own (the compressed data, the unfiltered rows,
    // the pixels at their own depth) and may hold at most
    // kMaxDecodingBytesPerPixel bytes a pixel of `maxPixels` (128 MiB for
    // 2048 x 2048) and a little for its tables; a picture that needs more is
    // refused as undecodable. The image keeps no pixels.
    static ImagePtr imageWithData(const core::Bytes& data, double scale = 1,
                                  std::int64_t maxPixels = kMaxPickedPhotoPixels);
    // The width and height in pixels that PNG, JPEG or GIF bytes claim, read
    // from their header without decoding; none for anything else.
    static std::optional<std::pair<int, int>> pixelSizeOfData(const core::Bytes& data);
    // A plain image of a colour (as an image context filled with it makes).
    static ImagePtr imageWithColor(Color color, Size size = {1, 1}, double scale = 0);
    // A picture with pixels (a camera's photo, a decoded or scaled one): the
    // image is that bitmap, so what is shown and what is encoded are the same
    // pixels. nullptr for no bitmap or one larger than kMaxPixelsPerSide.
    static ImagePtr imageWithBitmap(std::shared_ptr<const imaging::Bitmap> bitmap, double scale = 1);
    // What an image context produced; `what` says what was drawn.
    static ImagePtr drawnImage(Size size, double scale, std::string what,
                               std::optional<Color> solidColor = {}, ImagePtr source = nullptr);

    Kind kind() const { return m_kind; }
    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    // The bundle name the picture came from (kept by stretchable copies).
    const std::string& name() const { return m_name; }
    // The colour of a solid image.
    const std::optional<Color>& solidColor() const { return m_solidColor; }
    // The image a stretchable or scaled copy was made from.
    const ImagePtr& source() const { return m_source; }
    // The pixels of an image made from a bitmap; null for every other image.
    const std::shared_ptr<const imaging::Bitmap>& bitmap() const { return m_bitmap; }
    const EdgeInsets& capInsets() const { return m_capInsets; }
    double leftCapWidth() const { return m_capInsets.left; }
    double topCapHeight() const { return m_capInsets.top; }
    // Where the image came from, in words ("rendering of UIView ...").
    const std::string& what() const { return m_what; }

    // Stretchable copies: the caps are kept, the middle stretches.
    ImagePtr stretchableImageWithLeftCapWidth(double leftCapWidth, double topCapHeight) const;
    ImagePtr resizableImageWithCapInsets(EdgeInsets insets) const;

    // One line: "nav_back_btn.png 30x30@2", "solid rgba(233,233,233,1) 1x1@2",
    // "stretchable number_bg.png 24x24@2 caps 0,12,0,12".
    std::string description() const;

    Image(Kind kind, Size size, double scale)
        : m_kind(kind)
        , m_size(size)
        , m_scale(scale) {}

private:
    Kind m_kind;
    Size m_size;       // points
    double m_scale{1}; // pixels per point
    std::string m_name;
    std::string m_what;
    std::optional<Color> m_solidColor;
    ImagePtr m_source;
    EdgeInsets m_capInsets;
    std::shared_ptr<const imaging::Bitmap> m_bitmap;
};

} // namespace ui
