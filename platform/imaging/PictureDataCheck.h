#pragma once

#include "core/Bytes.h"

namespace imaging {

// Checks of a picture's structure made before a decoder sees it, for the
// faults the packaged decoder does not guard against itself.
class PictureDataCheck final {
public:
    // Both checks below.
    static bool mayBeDecoded(const core::Bytes& data);

    // Whether a JPEG's scans decode only with tables the file defines before
    // them. A scan naming a Huffman table no DHT segment defined would have
    // the decoder read a table it never built (uninitialized memory,
    // followed as indexes). Walks the segments up to the end of the picture;
    // bytes that are not a JPEG pass (other checks refuse them). A scan that
    // codes its DC terms needs a DC table; one that codes AC terms (every
    // scan of a picture that is not progressive) needs an AC table.
    static bool jpegScansUseDefinedTables(const core::Bytes& data);

    // Whether every chunk of a PNG, up to its end, holds no more bytes than
    // the file has left. The decoder sizes its buffer for the image data by
    // the lengths the chunks claim before it reads them: a few hundred bytes
    // claiming a chunk of a gigabyte made it ask for 2 GiB. Such a file is
    // cut short or lying, and would fail to decode anyway. Bytes that are
    // not a PNG pass.
    static bool pngChunksFitTheData(const core::Bytes& data);
};

} // namespace imaging
