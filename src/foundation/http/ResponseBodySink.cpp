#include "foundation/http/ResponseBodySink.h"

#include "core/FileSystem.h"
#include "core/Text.h"
#include "foundation/http/DataDecompressor.h"
#include "foundation/http/HTTPRequestError.h"
#include "net/OutputStream.h"

#include <algorithm>
#include <cstdint>

namespace lirvo {

namespace {

constexpr const char* kDownloadFilePrefix = "HTTPRequestDownload-";

std::size_t sizeLimit(std::uint64_t bytes) {
    // One byte more than the limit must still be expressible.
    return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, SIZE_MAX - 1));
}

bool isTooLarge(const core::Error& error) {
    return error.domain == HTTPRequestError::kDomain && error.code == HTTPRequestError::kResponseTooLarge;
}

} // namespace

ResponseBodySink::ResponseBodySink() = default;
ResponseBodySink::~ResponseBodySink() = default;

void ResponseBodySink::notePeak(std::uint64_t bytes) const {
    std::uint64_t peak = m_peakBytesInMemory.load();
    while (bytes > peak && !m_peakBytesInMemory.compare_exchange_weak(peak, bytes)) {
    }
}

// ---- an attempt ----

core::Bytes& ResponseBodySink::growingBody() {
    if (!m_rawBody) {
        m_rawBody = std::make_shared<core::Bytes>();
        restartUtf8Check();
    } else if (m_rawBodyIsFinal) {
        m_rawBody = std::make_shared<core::Bytes>(*m_rawBody);
        m_haveInflatedBody = false;
        m_inflatedBody.reset();
    }
    m_rawBodyIsFinal = false;
    return *m_rawBody;
}

void ResponseBodySink::beginAttempt(bool keepsBodyInMemory) {
    std::lock_guard guard(m_bodyLock);
    if (keepsBodyInMemory) {
        // A new buffer: a reader of the last attempt's body keeps that one.
        m_rawBody = std::make_shared<core::Bytes>();
        m_rawBodyIsFinal = false;
    }
    m_haveInflatedBody = false;
    m_inflatedBody.reset();
    m_checksUtf8 = false;
    restartUtf8Check();
    m_inflatedOutsideMemory = 0;
}

void ResponseBodySink::restartUtf8Check() {
    m_utf8CheckedBytes = 0;
    m_utf8Broken = false;
}

void ResponseBodySink::setChecksUtf8(bool checks) {
    std::lock_guard guard(m_bodyLock);
    m_checksUtf8 = checks;
}

void ResponseBodySink::checkUtf8Locked(bool toEnd) {
    if (!m_checksUtf8 || m_utf8Broken || !m_rawBody)
        return;
    const core::Bytes& body = *m_rawBody;
    if (m_utf8CheckedBytes > body.size()) { // not the body that was being checked
        m_utf8Broken = true;
        return;
    }
    std::string_view fresh(reinterpret_cast<const char*>(body.data()) + m_utf8CheckedBytes,
                           body.size() - m_utf8CheckedBytes);
    if (!toEnd)
        fresh = fresh.substr(0, core::text::utf8WholeSequencesLength(fresh));
    if (!core::text::isValidUtf8(fresh))
        m_utf8Broken = true;
    else
        m_utf8CheckedBytes += fresh.size();
}

ResponseBodySink::Chunk ResponseBodySink::prepare(const std::uint8_t* raw, std::size_t length,
                                                  Destination destination, bool inflating,
                                                  std::uint64_t maxBytesInMemory,
                                                  std::uint64_t maxInflatedBytes) {
    Chunk chunk;
    if (inflating && !m_decompressor)
        m_decompressor = DataDecompressor::decompressor();
    core::Error error;
    auto inflateFailed = [&] {
        chunk.tooLarge = isTooLarge(error);
        chunk.error = chunk.tooLarge ? HTTPRequestError::responseTooLarge(maxBytesInMemory) : error;
    };
    if (destination != Destination::Memory) {
        // A file or whoever takes the data: nothing is kept here, but what
        // the body inflates to is bounded all the same (a file fills the
        // disk, a delegate's chunks queue up for the main thread).
        if (inflating) {
            const std::uint64_t room =
                maxInflatedBytes > m_inflatedOutsideMemory ? maxInflatedBytes - m_inflatedOutsideMemory : 0;
            if (m_decompressor->uncompressBytesInPieces(raw, length, chunk.inflated, &error, sizeLimit(room),
                                                        kInflatedPieceBytes)) {
                for (const core::Bytes& piece : chunk.inflated)
                    m_inflatedOutsideMemory += piece.size();
                notePeak(m_decompressor->outputBufferBytes());
            } else if (isTooLarge(error)) {
                chunk.tooLarge = true;
                chunk.error = HTTPRequestError::inflatedTooLarge(maxInflatedBytes);
            } else if (length > 0) {
                inflateFailed();
            }
        } else if (destination == Destination::Delegate) {
            // A plain body handed on is bounded the same way: its chunks
            // queue up for the main thread just as inflated ones do.
            if (length > maxInflatedBytes || m_inflatedOutsideMemory > maxInflatedBytes - length) {
                chunk.tooLarge = true;
                chunk.error = HTTPRequestError::inflatedTooLarge(maxInflatedBytes);
            } else {
                m_inflatedOutsideMemory += length;
            }
        }
        return chunk;
    }
    std::lock_guard guard(m_bodyLock);
    // What the body kept in memory may still grow by before it passes the limit.
    const std::uint64_t held = m_rawBody ? m_rawBody->size() : 0;
    const std::uint64_t room = maxBytesInMemory > held ? maxBytesInMemory - held : 0;
    if (inflating) {
        if (length == 0)
            return chunk;
        // Inflated onto the body itself: no buffer of its own to copy from.
        core::Bytes& body = growingBody();
        const bool inflated =
            m_decompressor->uncompressBytesAppending(raw, length, body, &error, sizeLimit(room));
        notePeak(held + m_decompressor->outputBufferBytes());
        if (inflated) {
            chunk.kept = true;
            checkUtf8Locked(false);
            notePeak(body.size());
        } else {
            inflateFailed();
        }
    } else if (length > room) {
        chunk.tooLarge = true;
        chunk.error = HTTPRequestError::responseTooLarge(maxBytesInMemory);
    }
    return chunk;
}

void ResponseBodySink::keep(const std::uint8_t* raw, std::size_t length, const Chunk& prepared) {
    if (prepared.kept)
        return;
    std::uint64_t kept = 0;
    {
        std::lock_guard guard(m_bodyLock);
        core::Bytes& body = growingBody();
        body.insert(body.end(), raw, raw + length); // an inflated body was kept as it was inflated
        kept = body.size();
        checkUtf8Locked(false);
    }
    notePeak(kept);
}

ResponseBodySink::Chunk ResponseBodySink::keepRead(const Reader& read, std::size_t maxLength,
                                                   std::uint64_t expectedLength, std::size_t availableNow,
                                                   std::uint64_t maxBytesInMemory, ssize_t* count) {
    Chunk chunk;
    std::uint64_t kept = 0;
    {
        std::lock_guard guard(m_bodyLock);
        core::Bytes& body = growingBody();
        const std::uint64_t held = body.size();
        const std::uint64_t room = maxBytesInMemory > held ? maxBytesInMemory - held : 0;
        // One byte past the room is what tells a body over the limit.
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(maxLength, room + 1));
        // A body announced longer than what has come is sized once for all of
        // it (within the limit), so it is never moved as it grows.
        if (expectedLength > held + availableNow) {
            const std::uint64_t wanted = std::min<std::uint64_t>(expectedLength, maxBytesInMemory);
            if (wanted > body.capacity())
                body.reserve(static_cast<std::size_t>(wanted));
        } else if (held + length > body.capacity()) {
            // One of no announced length grows by doubling, but never past
            // its limit and the byte that tells it is over: doubled once
            // more, it would hold up to twice what it may keep.
            const std::uint64_t doubled = std::max<std::uint64_t>(2 * body.capacity(), held + length);
            body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(doubled, maxBytesInMemory + 1)));
        }
        *count = read(body, length);
        kept = body.size();
        checkUtf8Locked(false);
        if (kept > maxBytesInMemory) {
            chunk.tooLarge = true;
            chunk.error = HTTPRequestError::responseTooLarge(maxBytesInMemory);
        }
    }
    notePeak(kept);
    return chunk;
}

void ResponseBodySink::openFiles(DownloadPaths& paths, bool append, bool inflating) {
    if (paths.temporary.empty()) {
        paths.temporary = core::FileSystem::uniqueTemporaryPath(kDownloadFilePrefix);
        append = false;
    }
    m_fileStream = net::OutputStream::createToFile(paths.temporary, append);
    m_fileStream->open();
    if (inflating) {
        if (paths.temporaryUncompressed.empty())
            paths.temporaryUncompressed = core::FileSystem::uniqueTemporaryPath(kDownloadFilePrefix);
        m_inflatedFileStream = net::OutputStream::createToFile(paths.temporaryUncompressed, append);
        m_inflatedFileStream->open();
    }
}

std::optional<core::Error> ResponseBodySink::write(const std::uint8_t* raw, std::size_t length,
                                                   const std::vector<core::Bytes>* inflated,
                                                   const DownloadPaths& paths) {
    // A body that cannot be written is a failed download, never a short file
    // reported as complete.
    std::shared_ptr<net::OutputStream> failed;
    if (m_fileStream->write(raw, length) < 0)
        failed = m_fileStream;
    else if (inflated && m_inflatedFileStream) {
        for (const core::Bytes& piece : *inflated) {
            if (!piece.empty() && m_inflatedFileStream->write(piece.data(), piece.size()) < 0) {
                failed = m_inflatedFileStream;
                break;
            }
        }
    }
    if (!failed)
        return std::nullopt;
    const std::string& path = failed == m_fileStream ? paths.temporary : paths.temporaryUncompressed;
    return HTTPRequestError::make(HTTPRequestError::kFileManagement,
                                  "Failed to write to file at path '" + path + "'", failed->streamError());
}

void ResponseBodySink::endOfBody() {
    m_decompressor.reset();
    std::lock_guard guard(m_bodyLock);
    if (m_rawBody) {
        m_rawBodyIsFinal = true;
        checkUtf8Locked(true);
    }
}

void ResponseBodySink::closeFiles() {
    for (auto* stream : {&m_fileStream, &m_inflatedFileStream}) {
        if (*stream) {
            (*stream)->close();
            stream->reset();
        }
    }
}

std::optional<core::Error> ResponseBodySink::moveDownloadIntoPlace(DownloadPaths& paths, bool compressed,
                                                                   bool waitToInflate,
                                                                   std::uint64_t maxInflatedBytes) {
    closeFiles();
    std::optional<core::Error> fileError;
    const std::string destination = paths.destination;
    auto moveError = [&](const std::string& from, const core::Error& underlying) {
        return HTTPRequestError::make(HTTPRequestError::kFileManagement,
                                      "Failed to move file from '" + from + "' to '" + destination + "'",
                                      underlying);
    };
    core::Error error;
    if (compressed) {
        if (waitToInflate) {
            if (!DataDecompressor::uncompressDataFromFile(paths.temporary, destination, &error,
                                                          maxInflatedBytes))
                fileError = error;
        } else {
            std::string uncompressed = paths.temporaryUncompressed;
            // Like an uncompressed download, the new file replaces an old one.
            if (!removeFileAtPath(destination, &error))
                fileError = error;
            else if (!core::FileSystem::moveItem(uncompressed, destination, &error))
                fileError = moveError(uncompressed, error);
            paths.temporaryUncompressed.clear();
        }
    } else if (!removeFileAtPath(destination, &error)) {
        fileError = error;
    } else {
        if (!core::FileSystem::moveItem(paths.temporary, destination, &error))
            fileError = moveError(paths.temporary, error);
        paths.temporary.clear();
    }
    return fileError;
}

bool ResponseBodySink::stopAttempt(bool complete, const DownloadPaths& paths) {
    bool hadRawBody = false;
    {
        std::lock_guard guard(m_bodyLock);
        hadRawBody = m_rawBody != nullptr;
        if (hadRawBody && !complete)
            m_rawBody.reset();
    }
    if (hadRawBody || paths.temporary.empty())
        return false;
    closeFiles();
    return !complete;
}

// ---- the kept body ----

std::optional<SharedBytes> ResponseBodySink::rawBody() const {
    std::lock_guard guard(m_bodyLock);
    if (!m_rawBody)
        return std::nullopt;
    if (m_rawBodyIsFinal)
        return SharedBytes(std::shared_ptr<const core::Bytes>(m_rawBody));
    return SharedBytes(core::Bytes(*m_rawBody)); // still growing on the request's thread
}

bool ResponseBodySink::isKnownUtf8(const SharedBytes& body) const {
    std::lock_guard guard(m_bodyLock);
    return m_rawBody && m_rawBodyIsFinal && body.share().get() == m_rawBody.get() && m_checksUtf8 &&
           !m_utf8Broken && m_utf8CheckedBytes == m_rawBody->size();
}

bool ResponseBodySink::hasRawBody() const {
    std::lock_guard guard(m_bodyLock);
    return m_rawBody != nullptr;
}

void ResponseBodySink::setRawBody(core::Bytes body) {
    std::lock_guard guard(m_bodyLock);
    m_rawBody = std::make_shared<core::Bytes>(std::move(body));
    m_rawBodyIsFinal = true;
    m_checksUtf8 = false; // not checked on its way in
    restartUtf8Check();
    m_haveInflatedBody = false;
    m_inflatedBody.reset();
}

std::optional<SharedBytes> ResponseBodySink::body(bool inflate, std::uint64_t maxBytesInMemory) const {
    if (!inflate)
        return rawBody();
    std::lock_guard guard(m_bodyLock);
    if (!m_rawBody)
        return std::nullopt;
    if (m_rawBody->empty())
        return SharedBytes();
    // Made once (normally at the end of the response) and kept.
    std::shared_ptr<const core::Bytes> inflated;
    inflateLocked(&inflated, maxBytesInMemory);
    if (!inflated)
        return std::nullopt;
    return SharedBytes(std::move(inflated));
}

std::optional<core::Error> ResponseBodySink::inflateKeptBody(std::uint64_t maxBytesInMemory) const {
    std::lock_guard guard(m_bodyLock);
    std::shared_ptr<const core::Bytes> inflated;
    return inflateLocked(&inflated, maxBytesInMemory);
}

std::optional<core::Error> ResponseBodySink::inflateLocked(std::shared_ptr<const core::Bytes>* inflated,
                                                           std::uint64_t maxBytesInMemory) const {
    // Inflated under the body lock: it holds no callout, and a reader waits
    // for the one inflation instead of making a second.
    if (m_haveInflatedBody) {
        *inflated = m_inflatedBody;
        return std::nullopt;
    }
    if (!m_rawBody || m_rawBody->empty())
        return std::nullopt;
    auto decompressor = DataDecompressor::decompressor();
    core::Error error;
    std::optional<core::Bytes> result = decompressor->uncompressBytes(m_rawBody->data(), m_rawBody->size(),
                                                                      &error, sizeLimit(maxBytesInMemory));
    notePeak(m_rawBody->size() + decompressor->outputBufferBytes());
    if (result)
        *inflated = std::make_shared<const core::Bytes>(std::move(*result));
    // Only the whole body is kept inflated; a body still arriving is
    // inflated again when asked for later.
    if (m_rawBodyIsFinal) {
        m_inflatedBody = *inflated;
        m_haveInflatedBody = true;
    }
    if (!result && isTooLarge(error))
        return error;
    return std::nullopt;
}

bool ResponseBodySink::removeFileAtPath(const std::string& path, core::Error* error) {
    if (!core::FileSystem::exists(path))
        return true;
    core::Error removal;
    if (core::FileSystem::removeItem(path, &removal))
        return true;
    if (error)
        *error = HTTPRequestError::make(HTTPRequestError::kFileManagement,
                                        "Failed to delete file at path '" + path + "'", removal);
    return false;
}

} // namespace lirvo
