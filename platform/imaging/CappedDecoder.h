#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// Decodes picture bytes in full with every allocation of the decoder counted
// against a ceiling: a picture within its pixel budget may still ask for many
// bytes a pixel (16-bit channels, interlacing, progressive scans), or carry
// image data that inflates far past its rows, and those it is refused. The
// one decoding of the phone's pictures: the app's (ui::PictureDecoder) and
// the pixels of a picture (ImageDecoder).
//
// Any thread (each counts its own decoding).
class CappedDecoder final {
public:
    // What the decoder needs beside the bytes a pixel its budget allows:
    // its tables, the filter byte of each row, the compressed data it gathers.
    static constexpr std::size_t kAllowanceBytes = 64 * 1024;

    struct Outcome {
        bool decoded{false};
        int width{0};
        int height{0};
        std::size_t peakBytes{0}; // the most the decoder held at once
        bool overBudget{false};   // it asked for more than it may hold
    };

    CappedDecoder() = delete;

    // Decodes PNG, JPEG or GIF bytes to `channels` bytes a pixel (1 grey, 4
    // RGBA), the decoder never holding more than `maxBytes` at once (an
    // allocation past that fails, and so does the decoding); the pixels go
    // to *pixels when it is given, else they are freed at once. A PNG whose
    // header tells it will need more (its depth, its colours) is refused
    // before anything is decoded.
    static Outcome decode(const core::Bytes& data, std::size_t maxBytes, int channels,
                          std::vector<std::uint8_t>* pixels = nullptr);
};

} // namespace imaging
