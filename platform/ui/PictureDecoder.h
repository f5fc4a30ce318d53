#pragma once

#include "core/Bytes.h"
#include "imaging/CappedDecoder.h"

#include <cstddef>
#include <cstdint>

namespace ui {

// Decodes picture bytes in full to tell a picture from damaged bytes, with
// every allocation of the decoder counted against a ceiling: a picture
// within its pixel budget may still ask for many bytes a pixel (16-bit
// channels, interlacing, progressive scans), and those it is refused.
//
// Any thread (each counts its own decoding).
class PictureDecoder final {
public:
    // What the decoder needs beside the bytes a pixel its budget allows:
    // its tables, the filter byte of each row, the compressed data it gathers.
    static constexpr std::size_t kAllowanceBytes = imaging::CappedDecoder::kAllowanceBytes;

    using Outcome = imaging::CappedDecoder::Outcome;

    PictureDecoder() = delete;

    // Decodes PNG, JPEG or GIF bytes to one grey byte a pixel and frees the
    // pixels; the decoder never holds more than `maxBytes` at once (an
    // allocation past that fails, and so does the decoding). A PNG whose
    // header tells it will need more (its depth, its colours) is refused
    // before anything is decoded (imaging::CappedDecoder).
    static Outcome decodeWithin(const core::Bytes& data, std::size_t maxBytes);
};

} // namespace ui
