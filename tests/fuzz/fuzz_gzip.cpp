// Response-body inflation on any bytes: the whole-buffer path and the
// piece-by-piece stream a download feeds (the first byte sets the piece
// size and the output ceiling): no crash, no leak, no output past the
// ceiling, and both paths agree on what a whole body inflates to.
#include "foundation/http/DataDecompressor.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzing::check;

constexpr std::size_t kCeilingBytes = 1u << 20; // a picture's worth, kept small for speed

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1u + (data[0] & 63u) * 37u;
    const std::size_t ceiling = (data[0] & 64u) ? 4096u : kCeilingBytes;
    core::Bytes body(data + 1, data + size);

    core::Error wholeError;
    std::optional<core::Bytes> whole = lirvo::DataDecompressor::uncompressData(body, &wholeError, ceiling);
    if (whole)
        check(whole->size() <= ceiling);
    else if (!body.empty())
        check(!wholeError.message.empty());

    auto stream = lirvo::DataDecompressor::decompressor();
    if (!stream->streamReady())
        return 0;
    core::Bytes kept;
    bool failed = false;
    for (std::size_t at = 0; at < body.size() && !failed; at += piece) {
        const std::size_t length = std::min(piece, body.size() - at);
        core::Error error;
        const std::size_t before = kept.size();
        if (!stream->uncompressBytesAppending(body.data() + at, length, kept, &error, ceiling)) {
            check(kept.size() == before);
            check(!error.message.empty());
            failed = true;
        } else {
            check(kept.size() - before <= ceiling);
        }
    }
    (void)stream->closeStream();
    // One piece holding the whole body is the same as the whole-buffer path.
    if (whole && !failed && piece >= body.size())
        check(kept == *whole);
    return 0;
}
