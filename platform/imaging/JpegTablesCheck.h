#pragma once

#include "core/Bytes.h"

namespace imaging {

// Whether a JPEG's scans decode only with tables the file defines before
// them. A scan naming a Huffman table no DHT segment defined would have the
// decoder read a table it never built (uninitialized memory, followed as
// indexes), so such a picture is not handed to the decoder at all.
//
// Walks the segments up to the end of the picture; bytes that are not a
// JPEG pass (other checks refuse them). A scan that codes its DC terms needs
// a DC table; one that codes AC terms (every scan of a picture that is not
// progressive) needs an AC table.
class JpegTablesCheck final {
public:
    static bool scansUseDefinedTables(const core::Bytes& data);
};

} // namespace imaging
