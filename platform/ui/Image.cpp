#include "ui/Image.h"

#include "core/Log.h"
#include "imaging/Bitmap.h"
#include "ui/ImageManifest.h"
#include "ui/PictureDecoder.h"
#include "ui/Screen.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>

namespace ui {

ImagePtr Image::imageNamed(std::string_view name) {
    auto entry = ImageManifest::shared().find(name, Screen::mainScreen().scale());
    if (!entry) {
        core::Log::line("could not load the image named \"" + std::string(name) + "\"");
        return nullptr;
    }
    auto image = std::make_shared<Image>(Kind::Bundle, entry->size, entry->scale);
    image->m_name = entry->name;
    image->m_what = entry->name;
    return image;
}

namespace {

// The picture formats the phone reads from the network. The decoder knows
// more (TGA among them, whose header has no signature and lets stray bytes
// pass for a picture), so the bytes must open like one of these three.
bool looksLikePicture(const core::Bytes& data) {
    auto startsWith = [&data](std::initializer_list<std::uint8_t> signature) {
        return data.size() >= signature.size() &&
               std::equal(signature.begin(), signature.end(), data.begin());
    };
    return startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}) || // PNG
           startsWith({0xff, 0xd8, 0xff}) ||                            // JPEG
           startsWith({'G', 'I', 'F', '8', '7', 'a'}) || startsWith({'G', 'I', 'F', '8', '9', 'a'});
}

} // namespace

std::optional<std::pair<int, int>> Image::pixelSizeOfData(const core::Bytes& data) {
    if (data.size() > static_cast<std::size_t>(INT_MAX) || !looksLikePicture(data))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &width, &height, &channels))
        return std::nullopt;
    return std::make_pair(width, height);
}

ImagePtr Image::imageWithData(const core::Bytes& data, double scale, std::int64_t maxPixels) {
    if (scale <= 0)
        return nullptr;
    std::optional<std::pair<int, int>> claimed = pixelSizeOfData(data);
    // A picture with no area has nothing to show: undecodable, like damaged bytes.
    if (!claimed || claimed->first <= 0 || claimed->second <= 0 || claimed->first > kMaxPixelsPerSide ||
        claimed->second > kMaxPixelsPerSide ||
        static_cast<std::int64_t>(claimed->first) * claimed->second > maxPixels)
        return nullptr;
    // Decoding in full (not just reading the header) is what tells damaged
    // bytes from a picture; one grey byte a pixel is enough for that. The
    // decoder may hold what the most demanding ordinary form needs a pixel of
    // the budget (and a little for its tables): a picture that needs more is
    // refused like damaged bytes.
    const std::size_t ceiling =
        static_cast<std::size_t>(maxPixels) * kMaxDecodingBytesPerPixel + PictureDecoder::kAllowanceBytes;
    const PictureDecoder::Outcome decoded = PictureDecoder::decodeWithin(data, ceiling);
    if (!decoded.decoded)
        return nullptr;
    const int width = decoded.width;
    const int height = decoded.height;
    auto image = std::make_shared<Image>(Kind::Decoded, Size{width / scale, height / scale}, scale);
    image->m_what = "decoded " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return image;
}

ImagePtr Image::imageWithColor(Color color, Size size, double scale) {
    double s = scale > 0 ? scale : Screen::mainScreen().scale();
    return drawnImage(size, s, "solid " + color.description(), color);
}

ImagePtr Image::imageWithBitmap(std::shared_ptr<const imaging::Bitmap> bitmap, double scale) {
    if (!bitmap || bitmap->width() > kMaxPixelsPerSide || bitmap->height() > kMaxPixelsPerSide)
        return nullptr;
    const double s = scale > 0 ? scale : 1;
    auto image = std::make_shared<Image>(Kind::Drawn, Size{bitmap->width() / s, bitmap->height() / s}, s);
    image->m_what =
        "bitmap " + std::to_string(bitmap->width()) + "x" + std::to_string(bitmap->height()) + " pixels";
    image->m_bitmap = std::move(bitmap);
    return image;
}

ImagePtr Image::drawnImage(Size size, double scale, std::string what, std::optional<Color> solidColor,
                           ImagePtr source) {
    Kind kind = solidColor ? Kind::SolidColor : (source ? Kind::Scaled : Kind::Drawn);
    auto image = std::make_shared<Image>(kind, size, scale);
    image->m_what = std::move(what);
    image->m_solidColor = solidColor;
    image->m_source = std::move(source);
    return image;
}

ImagePtr Image::stretchableImageWithLeftCapWidth(double leftCapWidth, double topCapHeight) const {
    // A cap of 0 leaves that direction unstretched, and the right and bottom
    // caps mirror the left and top ones minus the one stretching point.
    EdgeInsets insets;
    insets.left = leftCapWidth;
    insets.top = topCapHeight;
    insets.right = leftCapWidth > 0 ? m_size.width - leftCapWidth - 1 : 0;
    insets.bottom = topCapHeight > 0 ? m_size.height - topCapHeight - 1 : 0;
    return resizableImageWithCapInsets(insets);
}

ImagePtr Image::resizableImageWithCapInsets(EdgeInsets insets) const {
    auto image = std::make_shared<Image>(Kind::Stretchable, m_size, m_scale);
    image->m_name = m_name;
    image->m_what = m_what;
    image->m_solidColor = m_solidColor;
    image->m_capInsets = insets;
    image->m_source = std::make_shared<Image>(*this);
    return image;
}

std::string Image::description() const {
    std::string text;
    if (m_kind == Kind::Stretchable) {
        text = "stretchable ";
    }
    text += m_what + " " + formatNumber(m_size.width) + "x" + formatNumber(m_size.height) + "@" +
            formatNumber(m_scale);
    if (m_kind == Kind::Stretchable) {
        text += " caps " + formatNumber(m_capInsets.top) + "," + formatNumber(m_capInsets.left) + "," +
                formatNumber(m_capInsets.bottom) + "," + formatNumber(m_capInsets.right);
    }
    return text;
}

} // namespace ui
