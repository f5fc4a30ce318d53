/*
 * Turns a bitmap into PNG bytes held in memory, using libpng. encode creates the library's
 * structures and a table of row pointers, then writeRows sets the output and header and runs the
 * write in one call. During that call libpng comes back through the callbacks: output goes to the
 * caller's buffer, and an error jumps out to writeRows, which returns false.
 */
#include "imaging/PngEncoder.h"

#include "core/Log.h"

#include <csetjmp>
#include <png.h>

namespace imaging {

namespace {

// libpng delivers the file in pieces, in order; each is appended to the buffer registered with
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<core::Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

void reportError(png_structp png, png_const_charp message) {
    core::Log::line(std::string("PNG encoding failed: ") + message);
    // libpng requires that an error handler does not return. The temporary string above is
    // destroyed before this jump, which would skip its destructor.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The library reports a failure by jumping back to the setjmp; this frame
// holds plain values only, so nothing is skipped over or clobbered.
bool writeRows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, png_bytepp rows,
               core::Bytes* out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &appendBytes, &flushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

std::optional<core::Bytes> PngEncoder::encode(const Bitmap& bitmap) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &reportError, &ignoreWarning);
    if (png == nullptr)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(bitmap.height()));
    // libpng's row type is not const, though writing only reads the rows.
    auto* base = const_cast<png_bytep>(bitmap.pixels().data());
    for (std::size_t row = 0; row < rows.size(); ++row)
        rows[row] = base + row * bitmap.bytesPerRow();
    core::Bytes out;
    const bool written = writeRows(png, info, static_cast<png_uint_32>(bitmap.width()),
                                   static_cast<png_uint_32>(bitmap.height()), rows.data(), &out);
    // Reached after success and failure alike, because the jump ends inside writeRows.
    png_destroy_write_struct(&png, &info);
    if (!written)
        return std::nullopt;
    return out;
}

} // namespace imaging
