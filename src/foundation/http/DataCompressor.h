#pragma once

#include "core/Bytes.h"
#include "core/Error.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <zlib.h>

namespace lirvo {

// Deflates request bodies into gzip form: piece by piece through one
// long-lived zlib stream, a whole buffer at once, or file to file.
// One thread at a time.
class DataCompressor final {
public:
    static constexpr std::size_t kFileChunkBytes = 262144; // read per step of a file conversion
    static constexpr std::size_t kMinimumGrowthBytes = 1024;

    // A compressor whose stream is set up (streamReady() tells whether that worked).
    static std::unique_ptr<DataCompressor> compressor();
    ~DataCompressor();
    DataCompressor(const DataCompressor&) = delete;
    DataCompressor& operator=(const DataCompressor&) = delete;

    // Nothing when the stream is ready (already, or now); otherwise the set-up error.
    std::optional<core::Error> setupStream();
    // The deflated bytes of this piece; nullopt (and *error) on failure, and
    // nullopt without an error for an empty piece. The last piece of a body
    // must say so: that writes the gzip trailer.
    std::optional<core::Bytes> compressBytes(const std::uint8_t* bytes, std::size_t length,
                                             core::Error* error, bool shouldFinish);
    // Ends the zlib stream; the end error when zlib reports one.
    std::optional<core::Error> closeStream();
    bool streamReady() const { return m_streamReady.load(); }

    // The whole input as one gzip member; nullopt (and *error) on failure.
    static std::optional<core::Bytes> compressData(const core::Bytes& data, core::Error* error);
    // The source file as one gzip member in the destination file.
    static bool compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                     core::Error* error);
    static core::Error deflateErrorWithCode(int code);

private:
    DataCompressor() = default;
    // One deflate round over the input; an empty input with `finish` ends the member.
    std::optional<core::Bytes> deflatePiece(const std::uint8_t* bytes, std::size_t length, core::Error* error,
                                            bool finish);

    z_stream m_zStream{};
    std::atomic<bool> m_streamReady{false};
};

} // namespace lirvo
