#pragma once

#include "core/Bytes.h"

#include <cstdint>

namespace imaging {

// Checks of a picture's structure made before a decoder sees it, for the
// faults the packaged decoder does not guard against itself.
class PictureDataCheck final {
public:
    // What decoding a JPEG may cost, in visits of a block's coefficients.
    // Every scan visits each block of its components (or of its MCUs)
    // whatever its data: past the end of a scan's bytes the decoder reads
    // zero bits, which decode as values, so an 18-byte scan still walks the
    // whole picture. A block's visit costs its scan's coefficients (64 in a
    // baseline scan, with the inverse transform; the band of a progressive
    // one) and kBlockVisitUnits beside; a Huffman table built and a scan set
    // up cost kSetUpUnits each.
    static constexpr std::uint64_t kBlockVisitUnits = 8;
    static constexpr std::uint64_t kSetUpUnits = 1024;
    // A JPEG may cost as many whole passes over its blocks (64 coefficients
    // and a visit each) as this: an ordinary progressive picture makes two to
    // five, a baseline one a single pass. The blocks of a 512 x 512 picture
    // are counted beside its own, so a small picture still has room for its
    // tables and scans.
    static constexpr std::uint64_t kMostPasses = 8;
    static constexpr std::uint64_t kSmallPictureBlocks = 4096;

    // All the checks below.
    static bool mayBeDecoded(const core::Bytes& data);

    // Whether a JPEG's scans decode only with tables the file defines before
    // them. A scan naming a Huffman table no DHT segment defined would have
    // the decoder read a table it never built (uninitialized memory,
    // followed as indexes). Walks the segments up to the end of the picture;
    // bytes that are not a JPEG pass (other checks refuse them). A scan that
    // codes its DC terms needs a DC table; one that codes AC terms (every
    // scan of a picture that is not progressive) needs an AC table.
    static bool jpegScansUseDefinedTables(const core::Bytes& data);

    // Whether decoding a JPEG costs no more than kMostPasses whole passes
    // over its blocks (and those of a small picture), counted as above from
    // its frame, its tables and its scans. Scans that decode the same
    // coefficients again and again (tens of thousands of them in a few
    // megabytes) held the decoder for minutes; no tool writes more than a
    // few passes. Bytes that are not a JPEG pass, and so does a JPEG whose
    // structure the decoder refuses anyway.
    static bool jpegWorkIsBounded(const core::Bytes& data);

    // Whether the codes of a GIF's first picture (the one the decoder reads)
    // spell no more than twice its pixels and one longest string. The decoder
    // walks every code's whole string, also once the picture is full: a
    // picture of one pixel whose codes spell strings of four thousand
    // pixels, again and again, held it for a second per hundred kilobytes.
    // Written pictures spell exactly their pixels. Bytes that are not a GIF
    // pass, and so does a GIF the decoder refuses anyway.
    static bool gifCodesFitThePicture(const core::Bytes& data);

    // Whether every chunk of a PNG, up to its end, holds no more bytes than
    // the file has left. The decoder sizes its buffer for the image data by
    // the lengths the chunks claim before it reads them: a few hundred bytes
    // claiming a chunk of a gigabyte made it ask for 2 GiB. Such a file is
    // cut short or lying, and would fail to decode anyway. Bytes that are
    // not a PNG pass.
    static bool pngChunksFitTheData(const core::Bytes& data);
};

} // namespace imaging
