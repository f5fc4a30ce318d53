#include "foundation/http/DataDecompressor.h"

#include "core/Text.h"
#include "foundation/http/CodecFileConversion.h"
#include "foundation/http/HTTPRequestError.h"

#include <algorithm>
#include <climits>

namespace lirvo {

std::unique_ptr<DataDecompressor> DataDecompressor::decompressor() {
    std::unique_ptr<DataDecompressor> decompressor(new DataDecompressor());
    decompressor->setupStream();
    return decompressor;
}

DataDecompressor::~DataDecompressor() {
    if (streamReady())
        closeStream();
}

std::optional<core::Error> DataDecompressor::setupStream() {
    if (streamReady())
        return std::nullopt;
    m_zStream = z_stream{};
    // 15-bit window plus 32: a zlib or a gzip header is recognised by itself.
    int status = inflateInit2(&m_zStream, 15 + 32);
    if (status != Z_OK)
        return inflateErrorWithCode(status);
    m_streamReady = true;
    return std::nullopt;
}

std::optional<core::Error> DataDecompressor::closeStream() {
    if (!streamReady())
        return std::nullopt;
    m_streamReady = false;
    int status = inflateEnd(&m_zStream);
    if (status != Z_OK)
        return inflateErrorWithCode(status);
    return std::nullopt;
}

std::optional<core::Bytes> DataDecompressor::uncompressBytes(const std::uint8_t* bytes, std::size_t length,
                                                             core::Error* error, std::size_t maxOutputBytes) {
    if (length == 0 || bytes == nullptr)
        return std::nullopt;
    core::Bytes output;
    if (!uncompressBytesAppending(bytes, length, output, error, maxOutputBytes))
        return std::nullopt;
    return output;
}

bool DataDecompressor::uncompressBytesAppending(const std::uint8_t* bytes, std::size_t length,
                                                core::Bytes& output, core::Error* error,
                                                std::size_t maxOutputBytes) {
    m_outputBufferBytes = 0;
    if (length == 0 || bytes == nullptr)
        return true;
    if (!streamReady()) {
        if (error)
            *error = inflateErrorWithCode(Z_STREAM_ERROR);
        return false;
    }
    const std::size_t base = output.size();
    // One byte of room past the limit is what tells "exactly the limit" from
    // "more than it".
    const std::size_t ceiling = maxOutputBytes == kUnlimited ? kUnlimited : maxOutputBytes + 1;
    const std::size_t growth = std::max(length / 2, kMinimumGrowthBytes);
    // What this piece has room for after the bytes already there; grown as
    // zlib fills it, and cut back to what it wrote at the end.
    std::size_t room = std::min(length + length / 2, ceiling);
    output.resize(base + room);
    m_zStream.next_in = const_cast<Bytef*>(bytes);
    m_zStream.avail_in = static_cast<uInt>(length);
    const uLong start = m_zStream.total_out;
    auto fail = [&](std::optional<core::Error> failure) {
        m_outputBufferBytes = room;
        output.resize(base);
        if (error)
            *error = failure ? *failure : HTTPRequestError::responseTooLarge(maxOutputBytes);
        return false;
    };
    // Go on while input is left, and also while the last round filled the
    // buffer: zlib may still hold output for input it has already taken, and
    // for the last piece of a body nothing would come to fetch it.
    do {
        std::size_t written = m_zStream.total_out - start;
        if (written > maxOutputBytes)
            return fail(std::nullopt);
        if (written >= room) {
            room = std::min(room + growth, ceiling);
            output.resize(base + room);
        }
        m_zStream.next_out = output.data() + base + written;
        m_zStream.avail_out = static_cast<uInt>(std::min<std::size_t>(room - written, UINT_MAX));
        int status = inflate(&m_zStream, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            break;
        if (status == Z_BUF_ERROR && m_zStream.avail_in == 0)
            break; // everything taken, nothing more to give until the next piece
        if (status != Z_OK)
            return fail(inflateErrorWithCode(status));
    } while (m_zStream.avail_in > 0 || m_zStream.avail_out == 0);
    std::size_t written = m_zStream.total_out - start;
    if (written > maxOutputBytes)
        return fail(std::nullopt);
    m_outputBufferBytes = room;
    output.resize(base + written);
    return true;
}

std::optional<core::Bytes> DataDecompressor::uncompressData(const core::Bytes& data, core::Error* error,
                                                            std::size_t maxOutputBytes) {
    std::unique_ptr<DataDecompressor> decompressor = DataDecompressor::decompressor();
    if (!decompressor->streamReady()) {
        if (std::optional<core::Error> setupError = decompressor->setupStream(); setupError && error)
            *error = *setupError;
        return std::nullopt;
    }
    return decompressor->uncompressBytes(data.data(), data.size(), error, maxOutputBytes);
}

bool DataDecompressor::uncompressDataFromFile(const std::string& sourcePath,
                                              const std::string& destinationPath, core::Error* error) {
    std::unique_ptr<DataDecompressor> decompressor = DataDecompressor::decompressor();
    codecfile::Steps steps;
    steps.verb = "Decompression";
    steps.convert = [&](const std::uint8_t* bytes, std::size_t length, bool, core::Error* e) {
        return decompressor->uncompressBytes(bytes, length, e);
    };
    steps.close = [&] { return decompressor->closeStream(); };
    steps.ready = [&] { return decompressor->streamReady(); };
    return codecfile::convertFile(sourcePath, destinationPath, kFileChunkBytes, std::move(steps), error);
}

core::Error DataDecompressor::inflateErrorWithCode(int code) {
    return HTTPRequestError::make(
        HTTPRequestError::kCompression,
        core::text::format("Decompression of data failed with code %hi", static_cast<short>(code)));
}

} // namespace lirvo
