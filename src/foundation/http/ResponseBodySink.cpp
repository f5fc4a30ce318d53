#include "foundation/http/ResponseBodySink.h"

#include "core/FileSystem.h"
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

void ResponseBodySink::beginAttempt(bool keepsBodyInMemory) {
    std::lock_guard guard(m_bodyLock);
    if (keepsBodyInMemory)
        m_rawBody.emplace();
    m_haveInflatedBody = false;
    m_inflatedBody.reset();
}

ResponseBodySink::Chunk ResponseBodySink::prepare(const std::uint8_t* raw, std::size_t length,
                                                  Destination destination, bool inflating,
                                                  std::uint64_t maxBytesInMemory) {
    Chunk chunk;
    // What the body kept in memory may still grow by before it passes the
    // limit; a file or whoever takes the data keeps nothing here.
    std::uint64_t held = 0;
    if (destination == Destination::Memory) {
        std::lock_guard guard(m_bodyLock);
        held = m_rawBody ? m_rawBody->size() : 0;
    }
    const std::uint64_t room = maxBytesInMemory > held ? maxBytesInMemory - held : 0;
    if (inflating) {
        if (!m_decompressor)
            m_decompressor = DataDecompressor::decompressor();
        core::Error error;
        std::size_t maxOutput =
            destination == Destination::Memory ? sizeLimit(room) : DataDecompressor::kUnlimited;
        chunk.inflated = m_decompressor->uncompressBytes(raw, length, &error, maxOutput);
        notePeak(held + m_decompressor->outputBufferBytes());
        if (!chunk.inflated) {
            chunk.tooLarge = isTooLarge(error);
            chunk.error = chunk.tooLarge ? HTTPRequestError::responseTooLarge(maxBytesInMemory) : error;
        }
    } else if (destination == Destination::Memory && length > room) {
        chunk.tooLarge = true;
        chunk.error = HTTPRequestError::responseTooLarge(maxBytesInMemory);
    }
    return chunk;
}

void ResponseBodySink::keep(const std::uint8_t* raw, std::size_t length,
                            const std::optional<core::Bytes>& inflated) {
    std::uint64_t kept = 0;
    {
        std::lock_guard guard(m_bodyLock);
        if (!m_rawBody)
            m_rawBody.emplace();
        if (inflated)
            m_rawBody->insert(m_rawBody->end(), inflated->begin(), inflated->end());
        else
            m_rawBody->insert(m_rawBody->end(), raw, raw + length);
        kept = m_rawBody->size();
    }
    notePeak(kept);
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
                                                   const core::Bytes* inflated, const DownloadPaths& paths) {
    // A body that cannot be written is a failed download, never a short file
    // reported as complete.
    std::shared_ptr<net::OutputStream> failed;
    if (m_fileStream->write(raw, length) < 0)
        failed = m_fileStream;
    else if (inflated && m_inflatedFileStream && !inflated->empty() &&
             m_inflatedFileStream->write(inflated->data(), inflated->size()) < 0)
        failed = m_inflatedFileStream;
    if (!failed)
        return std::nullopt;
    const std::string& path = failed == m_fileStream ? paths.temporary : paths.temporaryUncompressed;
    return HTTPRequestError::make(HTTPRequestError::kFileManagement,
                                  "Failed to write to file at path '" + path + "'", failed->streamError());
}

void ResponseBodySink::endOfBody() {
    m_decompressor.reset();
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
                                                                   bool waitToInflate) {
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
            if (!DataDecompressor::uncompressDataFromFile(paths.temporary, destination, &error))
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
        hadRawBody = m_rawBody.has_value();
        if (hadRawBody && !complete)
            m_rawBody.reset();
    }
    if (hadRawBody || paths.temporary.empty())
        return false;
    closeFiles();
    return !complete;
}

// ---- the kept body ----

std::optional<core::Bytes> ResponseBodySink::rawBody() const {
    std::lock_guard guard(m_bodyLock);
    return m_rawBody;
}

bool ResponseBodySink::hasRawBody() const {
    std::lock_guard guard(m_bodyLock);
    return m_rawBody.has_value();
}

void ResponseBodySink::setRawBody(core::Bytes body) {
    std::lock_guard guard(m_bodyLock);
    m_rawBody = std::move(body);
    m_haveInflatedBody = false;
    m_inflatedBody.reset();
}

std::optional<core::Bytes> ResponseBodySink::body(bool inflate, std::uint64_t maxBytesInMemory) const {
    if (!inflate)
        return rawBody();
    // Made once (normally at the end of the response) and kept.
    inflateKeptBody(maxBytesInMemory);
    std::lock_guard guard(m_bodyLock);
    if (!m_rawBody || m_rawBody->empty())
        return m_rawBody;
    return m_inflatedBody;
}

std::optional<core::Error> ResponseBodySink::inflateKeptBody(std::uint64_t maxBytesInMemory) const {
    // Inflated under the body lock: it holds no callout, and a reader waits
    // for the one inflation instead of making a second.
    std::lock_guard guard(m_bodyLock);
    if (m_haveInflatedBody || !m_rawBody || m_rawBody->empty())
        return std::nullopt;
    auto decompressor = DataDecompressor::decompressor();
    core::Error error;
    m_inflatedBody = decompressor->uncompressBytes(m_rawBody->data(), m_rawBody->size(), &error,
                                                   sizeLimit(maxBytesInMemory));
    m_haveInflatedBody = true;
    notePeak(m_rawBody->size() + decompressor->outputBufferBytes());
    if (!m_inflatedBody && isTooLarge(error))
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
