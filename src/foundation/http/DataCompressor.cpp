/*
 * Compresses data with zlib through a stream that lives from setupStream to closeStream, with
 * m_streamReady telling whether it may be used. Both compressBytes and the file conversion's final
 * step end in deflatePiece, which grows its output until zlib has no more to give. The
 * whole-buffer and file methods each create a compressor of their own, so they share no stream
 * with other callers. Zlib failures become compression errors that carry the status code.
 */
#include "foundation/http/DataCompressor.h"

#include "core/Text.h"
#include "foundation/http/CodecFileConversion.h"
#include "foundation/http/HTTPRequestError.h"

#include <algorithm>

namespace lirvo {

std::unique_ptr<DataCompressor> DataCompressor::compressor() {
    std::unique_ptr<DataCompressor> compressor(new DataCompressor());
    compressor->setupStream();
    return compressor;
}

DataCompressor::~DataCompressor() {
    if (streamReady())
        closeStream();
}

std::optional<core::Error> DataCompressor::setupStream() {
    // Initialising a live stream again would leak its zlib state and lose the body in progress.
    if (streamReady())
        return std::nullopt;
    // Zeroing leaves the allocator hooks null, which makes zlib use its default ones.
    m_zStream = z_stream{};
    // Default level, deflate, 15-bit window plus 16 for the gzip header and
    // trailer, memory level 8, default strategy.
    int status = deflateInit2(&m_zStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK)
        return deflateErrorWithCode(status);
    m_streamReady = true;
    return std::nullopt;
}

std::optional<core::Error> DataCompressor::closeStream() {
    if (!streamReady())
        return std::nullopt;
    // Cleared before deflateEnd, so the destructor does not end the stream again if this fails.
    // Zlib reports an error here when the stream is closed in the middle of a body.
    m_streamReady = false;
    int status = deflateEnd(&m_zStream);
    if (status != Z_OK)
        return deflateErrorWithCode(status);
    return std::nullopt;
}

std::optional<core::Bytes> DataCompressor::compressBytes(const std::uint8_t* bytes, std::size_t length,
                                                         core::Error* error, bool shouldFinish) {
    if (length == 0 || bytes == nullptr)
        return std::nullopt;
    return deflatePiece(bytes, length, error, shouldFinish);
}

std::optional<core::Bytes> DataCompressor::deflatePiece(const std::uint8_t* bytes, std::size_t length,
                                                        core::Error* error, bool finish) {
    if (!streamReady()) {
        if (error)
            *error = deflateErrorWithCode(Z_STREAM_ERROR);
        return std::nullopt;
    }
    // A 262144-byte piece starts with 131072 bytes of room and grows by as much; a 100-byte piece
    // starts with 50 and grows by 1024.
    const std::size_t growth = std::max(length / 2, kMinimumGrowthBytes);
    core::Bytes output(length / 2);
    m_zStream.next_in = const_cast<Bytef*>(bytes);
    m_zStream.avail_in = static_cast<uInt>(length);
    // total_out runs on over all pieces of the body, so this piece's share is the difference from
    // here.
    const uLong start = m_zStream.total_out;
    do {
        std::size_t written = m_zStream.total_out - start;
        if (written >= output.size())
            output.resize(output.size() + growth);
        m_zStream.next_out = output.data() + written;
        m_zStream.avail_out = static_cast<uInt>(output.size() - written);
        // Without Z_FINISH zlib may hold input back for later, so an empty result for a piece is
        // not a failure.
        int status = deflate(&m_zStream, finish ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            break;
        // No progress possible with all input taken: the piece is done.
        if (status == Z_BUF_ERROR && m_zStream.avail_in == 0)
            break;
        if (status != Z_OK) {
            if (error)
                *error = deflateErrorWithCode(status);
            return std::nullopt;
        }
    } while (m_zStream.avail_out == 0);
    output.resize(m_zStream.total_out - start);
    return output;
}

std::optional<core::Bytes> DataCompressor::compressData(const core::Bytes& data, core::Error* error) {
    std::unique_ptr<DataCompressor> compressor = DataCompressor::compressor();
    if (!compressor->streamReady()) {
        // The factory drops its set-up error, so setting up is tried again to obtain one.
        if (std::optional<core::Error> setupError = compressor->setupStream(); setupError && error)
            *error = *setupError;
        return std::nullopt;
    }
    return compressor->compressBytes(data.data(), data.size(), error, true);
}

bool DataCompressor::compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                          core::Error* error) {
    std::unique_ptr<DataCompressor> compressor = DataCompressor::compressor();
    codecfile::Steps steps;
    steps.verb = "Compression";
    steps.convert = [&](const std::uint8_t* bytes, std::size_t length, bool isLast, core::Error* e) {
        return compressor->compressBytes(bytes, length, e, isLast);
    };
    // Needed when the source length is a multiple of the chunk size: 524288 bytes arrive as two
    // full chunks, neither marked last. It calls deflatePiece directly because compressBytes turns
    // empty input away.
    steps.finish = [&](core::Error* e) { return compressor->deflatePiece(nullptr, 0, e, true); };
    steps.close = [&] { return compressor->closeStream(); };
    steps.ready = [&] { return compressor->streamReady(); };
    return codecfile::convertFile(sourcePath, destinationPath, kFileChunkBytes, std::move(steps), error);
}

core::Error DataCompressor::deflateErrorWithCode(int code) {
    return HTTPRequestError::make(
        HTTPRequestError::kCompression,
        core::text::format("Compression of data failed with code %hi", static_cast<short>(code)));
}

} // namespace lirvo
