#pragma once

#include "core/Bytes.h"
#include "core/Error.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace lirvo {

// Inflates gzip (or zlib) response bodies: chunk by chunk as they arrive
// through one long-lived zlib stream, a whole buffer at once, or file to
// file. One thread at a time.
class DataDecompressor final {
public:
    static constexpr std::size_t kFileChunkBytes = 262144; // read per step of a file conversion
    static constexpr std::size_t kFilePieceBytes = 65536;  // inflated and written at a time
    // The output buffer grows by half the piece's length but never by less
    // than this, so that even a one-byte piece can expand.
    static constexpr std::size_t kMinimumGrowthBytes = 1024;
    static constexpr std::size_t kMeasurePieceBytes = 65536; // inflated at a time while measuring
    // A buffer with a limit that needs more than this is made at its limit.
    static constexpr std::size_t kGrowthToLimitBytes = 65536;
    static constexpr std::size_t kMostSetAsideBytes = 256u << 20; // the largest limit so made at once

    static std::unique_ptr<DataDecompressor> decompressor();
    ~DataDecompressor();
    DataDecompressor(const DataDecompressor&) = delete;
    DataDecompressor& operator=(const DataDecompressor&) = delete;

    static constexpr std::size_t kUnlimited = SIZE_MAX;

    std::optional<core::Error> setupStream();
    // The inflated bytes of this piece (possibly none yet); nullopt (and
    // *error) on failure, nullopt without an error for an empty piece. A
    // piece that would inflate to more than maxOutputBytes fails with the
    // engine's code 12 error: its output buffer never grows past one byte
    // more than the limit, however small the piece.
    // On a stream that has not started, the bytes are inflated twice: once
    // to measure them (a piece at a time, nothing kept), then into a buffer
    // made once at their size, so at most the limit and one piece are held.
    std::optional<core::Bytes> uncompressBytes(const std::uint8_t* bytes, std::size_t length,
                                               core::Error* error, std::size_t maxOutputBytes = kUnlimited);
    // The same, inflating straight onto the end of `output` (a body being
    // kept): true with the piece's bytes appended (possibly none), or false
    // (and *error) with `output` as it was. The limit counts this piece's
    // output only.
    bool uncompressBytesAppending(const std::uint8_t* bytes, std::size_t length, core::Bytes& output,
                                  core::Error* error, std::size_t maxOutputBytes = kUnlimited);
    // The same, the piece's bytes made as pieces of at most `pieceBytes`
    // each, appended to `pieces`: what is passed on (a file, a delegate)
    // needs no one buffer, and none is ever grown by copying. On failure
    // `pieces` is as it was.
    bool uncompressBytesInPieces(const std::uint8_t* bytes, std::size_t length,
                                 std::vector<core::Bytes>& pieces, core::Error* error,
                                 std::size_t maxOutputBytes, std::size_t pieceBytes);
    // The same, each piece handed to `emit` as soon as it is full (false from
    // `emit` stops the inflation: false, *error untouched).
    bool uncompressBytesEmitting(const std::uint8_t* bytes, std::size_t length,
                                 const std::function<bool(core::Bytes)>& emit, core::Error* error,
                                 std::size_t maxOutputBytes, std::size_t pieceBytes);
    std::optional<core::Error> closeStream();
    bool streamReady() const { return m_streamReady.load(); }
    // The size of the output buffer the last piece used, in bytes: what
    // inflating it held in memory at most (beyond what `output` held before).
    std::size_t outputBufferBytes() const { return m_outputBufferBytes; }

    static std::optional<core::Bytes> uncompressData(const core::Bytes& data, core::Error* error,
                                                     std::size_t maxOutputBytes = kUnlimited);
    // Inflates the file at sourcePath into destinationPath. Past
    // maxOutputBytes in all it fails with the engine's code 12 error; no
    // piece holds more than that in memory. Any failure once inflating has
    // begun (that one, a broken body, a read or a write) removes what it wrote.
    static bool uncompressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                       core::Error* error, std::uint64_t maxOutputBytes = kUnlimited);
    static core::Error inflateErrorWithCode(int code);

private:
    DataDecompressor() = default;
    // Resizes `output` to `size`, its buffer never made larger than `most`
    // (kUnlimited: no limit).
    static void growTo(core::Bytes& output, std::size_t size, std::size_t most);

    z_stream m_zStream{};
    std::atomic<bool> m_streamReady{false};
    std::size_t m_outputBufferBytes{0};
};

} // namespace lirvo
