#include "ui/PictureDecoder.h"

namespace ui {

PictureDecoder::Outcome PictureDecoder::decodeWithin(const core::Bytes& data, std::size_t maxBytes) {
    // One grey byte a pixel is enough to tell a picture from damaged bytes.
    return imaging::CappedDecoder::decode(data, maxBytes, 1);
}

} // namespace ui
