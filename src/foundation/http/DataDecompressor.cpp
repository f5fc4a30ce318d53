#include "foundation/http/DataDecompressor.h"

#include "core/Text.h"
#include "foundation/http/CodecFileConversion.h"
#include "foundation/http/HTTPRequestError.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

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
    if (m_zStream.total_in == 0 && m_zStream.total_out == 0 && streamReady()) {
        // A whole body from its start: measured first, a piece at a time
        // with nothing kept, so that its buffer is made once at its size.
        // Grown as it fills, the buffer would be copied on the way (the old
        // one and the new held at once, up to twice the limit); measured,
        // one past the limit is refused before anything is kept.
        std::unique_ptr<DataDecompressor> measure = decompressor();
        std::size_t total = 0;
        if (!measure->uncompressBytesEmitting(
                bytes, length,
                [&total](core::Bytes piece) {
                    total += piece.size();
                    return true;
                },
                error, maxOutputBytes, kMeasurePieceBytes)) {
            m_outputBufferBytes = measure->outputBufferBytes();
            return std::nullopt;
        }
        output.reserve(total + 1);
        maxOutputBytes = total;
    }
    if (!uncompressBytesAppending(bytes, length, output, error, maxOutputBytes))
        return std::nullopt;
    return output;
}

void DataDecompressor::growTo(core::Bytes& output, std::size_t size, std::size_t most) {
    // The usual doubling while the buffer is small. Past one piece, a buffer
    // with a limit is made at once at the most it may ever need: grown by
    // copying, the old buffer would be held beside the new one (up to half
    // the limit more), so a body at its limit would cost half as much again.
    // Only what is written is touched, so a body that stays small costs its
    // size; what is set aside is address space (and never more than
    // kMostSetAsideBytes: a larger limit grows as before).
    if (size > output.capacity()) {
        std::size_t wanted = std::min(std::max(size, output.capacity() * 2), most);
        if (most <= kMostSetAsideBytes && wanted > kGrowthToLimitBytes)
            wanted = most;
        output.reserve(std::max(size, wanted));
    }
    output.resize(size);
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
    const std::size_t most = ceiling > SIZE_MAX - base ? SIZE_MAX : base + ceiling;
    growTo(output, base + room, most);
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
            growTo(output, base + room, most);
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

bool DataDecompressor::uncompressBytesInPieces(const std::uint8_t* bytes, std::size_t length,
                                               std::vector<core::Bytes>& pieces, core::Error* error,
                                               std::size_t maxOutputBytes, std::size_t pieceBytes) {
    const std::size_t before = pieces.size();
    const bool inflated = uncompressBytesEmitting(
        bytes, length,
        [&pieces](core::Bytes piece) {
            pieces.push_back(std::move(piece));
            return true;
        },
        error, maxOutputBytes, pieceBytes);
    if (!inflated)
        pieces.resize(before);
    return inflated;
}

bool DataDecompressor::uncompressBytesEmitting(const std::uint8_t* bytes, std::size_t length,
                                               const std::function<bool(core::Bytes)>& emit,
                                               core::Error* error, std::size_t maxOutputBytes,
                                               std::size_t pieceBytes) {
    m_outputBufferBytes = 0;
    if (length == 0 || bytes == nullptr)
        return true;
    if (!streamReady()) {
        if (error)
            *error = inflateErrorWithCode(Z_STREAM_ERROR);
        return false;
    }
    pieceBytes = std::max<std::size_t>(pieceBytes, 1);
    const uLong start = m_zStream.total_out;
    m_zStream.next_in = const_cast<Bytef*>(bytes);
    m_zStream.avail_in = static_cast<uInt>(length);
    auto fail = [&](std::optional<core::Error> failure) {
        if (error)
            *error = failure ? *failure : HTTPRequestError::responseTooLarge(maxOutputBytes);
        return false;
    };
    bool ended = false;
    while (!ended) {
        core::Bytes piece(pieceBytes);
        m_zStream.next_out = piece.data();
        m_zStream.avail_out = static_cast<uInt>(std::min<std::size_t>(pieceBytes, UINT_MAX));
        // Fill this piece, or take all the input and whatever it gives.
        while (m_zStream.avail_out > 0) {
            int status = inflate(&m_zStream, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (status == Z_BUF_ERROR && m_zStream.avail_in == 0) {
                ended = true; // nothing more to give until the next piece of input
                break;
            }
            if (status != Z_OK)
                return fail(inflateErrorWithCode(status));
        }
        const std::size_t made = pieceBytes - m_zStream.avail_out;
        if (m_zStream.total_out - start > maxOutputBytes)
            return fail(std::nullopt);
        if (made > 0) {
            piece.resize(made);
            piece.shrink_to_fit();
            m_outputBufferBytes = std::max(m_outputBufferBytes, made);
            if (!emit(std::move(piece)))
                return false;
        }
    }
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
                                              const std::string& destinationPath, core::Error* error,
                                              std::uint64_t maxOutputBytes) {
    std::unique_ptr<DataDecompressor> decompressor = DataDecompressor::decompressor();
    std::uint64_t written = 0;
    codecfile::Steps steps;
    steps.verb = "Decompression";
    // Written a piece at a time: a chunk of a few hundred kilobytes may
    // stand for hundreds of megabytes, which are never held at once.
    steps.convertEmitting = [&](const std::uint8_t* bytes, std::size_t length,
                                const std::function<bool(core::Bytes)>& emit, core::Error* e) {
        // Each chunk may inflate only as far as the ceiling leaves.
        const std::uint64_t room = maxOutputBytes > written ? maxOutputBytes - written : 0;
        core::Error failure;
        const bool inflated = decompressor->uncompressBytesEmitting(
            bytes, length,
            [&](core::Bytes piece) {
                written += piece.size();
                return emit(std::move(piece));
            },
            &failure, static_cast<std::size_t>(std::min<std::uint64_t>(room, kUnlimited - 1)),
            kFilePieceBytes);
        if (!inflated && failure.domain == HTTPRequestError::kDomain &&
            failure.code == HTTPRequestError::kResponseTooLarge) {
            failure = HTTPRequestError::inflatedTooLarge(maxOutputBytes);
        }
        if (!inflated && e)
            *e = failure;
        return inflated;
    };
    steps.close = [&] { return decompressor->closeStream(); };
    steps.ready = [&] { return decompressor->streamReady(); };
    // A refused or broken body leaves no file behind (the conversion removes it).
    return codecfile::convertFile(sourcePath, destinationPath, kFileChunkBytes, std::move(steps), error);
}

core::Error DataDecompressor::inflateErrorWithCode(int code) {
    return HTTPRequestError::make(
        HTTPRequestError::kCompression,
        core::text::format("Decompression of data failed with code %hi", static_cast<short>(code)));
}

} // namespace lirvo
