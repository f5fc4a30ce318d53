#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace support {

// Pictures within the byte and pixel limits whose decoding costs far more
// than their pixels (the forms a hostile server may send), and the ordinary
// progressive form they are measured against. Every JPEG here is grey or
// colour with all coefficients 0, coded with one-code Huffman tables: a DC
// difference of 0 is the bit "0", and so is an end-of-band run of 16384
// blocks (so a scan's data is a few bytes, whatever the picture's size).
//
// For tests, benchmarks and fuzz seeds alike.
class CostlyPictures final {
public:
    CostlyPictures() = delete;

    enum class ExtraScan {
        AcBand,       // progressive: the AC band (1 to 63) coded again, 18 bytes at 2048 x 2048
        AcRefinement, // progressive: a refinement of the AC band, each coefficient visited
        DcRefinement, // progressive: a refinement of the DC values, a bit a block (read as zeros)
        Baseline,     // baseline: the whole picture decoded and transformed again
    };

    // A grey JPEG of `width` x `height` (progressive, or baseline for
    // ExtraScan::Baseline), its first scans whole, then `extra` more scans.
    static core::Bytes greyJpeg(int width, int height, ExtraScan kind, std::size_t extra);

    // A colour JPEG scanned as the common encoders' simple progression writes
    // it (DC in two steps, the AC bands by component in successive
    // approximation: ten scans), subsampled 4:2:0 or not.
    static core::Bytes progressiveColourJpeg(int width, int height, bool subsampled);

    // An 8 x 8 grey progressive JPEG with `tables` more AC Huffman tables
    // defined before its scans (each rebuilds the decoder's lookups).
    static core::Bytes jpegWithTables(std::size_t tables);

    // A 1 x 1 GIF whose codes build a string of 4093 pixels and then spell
    // it again and again until the decoder's table is full, `rounds` times
    // over (12 KiB a round): the decoder walks each string whole, though the
    // one pixel was written by the first code.
    static core::Bytes gifSpellingLongStrings(std::size_t rounds);

    // A GIF of `width` x `height` whose codes spell exactly its pixels, in
    // strings as long as its codes allow (what an encoder of a flat picture
    // writes): the decoding the check must still let through.
    static core::Bytes flatGif(int width, int height);

    // The PNG forms a picture comes in, as the servers' tools write them.
    enum class PngForm {
        Rgba8,
        Rgba8Interlaced,
        Rgba16,
        Rgba16Interlaced, // the costliest ordinary picture: 8 bytes a pixel, seven passes
        Rgb16Interlaced,
        PaletteInterlaced,
    };

    // A PNG of `width` x `height` in `form`: each row a ramp of byte values
    // starting at its row number, unfiltered, compressed at zlib's level 6.
    static core::Bytes png(int width, int height, PngForm form);

    // An 8-bit RGBA PNG of `width` x `height` whose image data inflates to
    // `inflatedBytes` zero bytes, far past its picture's rows: about a
    // thousandth of that on the wire (1 MB inflates to about 1 GB). Made
    // piece by piece, never holding the inflated form.
    static core::Bytes pngInflatingPast(int width, int height, std::uint64_t inflatedBytes);
};

} // namespace support
