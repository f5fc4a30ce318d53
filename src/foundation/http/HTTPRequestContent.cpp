// Request content: headers, cookies and the body to send.

#include "foundation/http/HTTPRequest.h"

#include "core/FileSystem.h"
#include "foundation/http/DataCompressor.h"
#include "foundation/http/HTTPRequestInternals.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"

#include <cerrno>

namespace lirvo {

using namespace httprequest_internal;

// ===================================================================
// Request content
// ===================================================================

void HTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
    // m_options is shared state, so each method here that reaches into the headers takes
    // m_optionsLock for the whole step.
    std::lock_guard guard(m_optionsLock);
    // The headers may be a plain empty value, which is what setRequestHeaders leaves when given
    // something other than a dictionary, so the dictionary is made on first use.
    if (!m_options.requestHeaders.isDictionary())
        m_options.requestHeaders = core::Value::dictionary();
    m_options.requestHeaders.set(name, value);
}

// Letter case is ignored, so a caller's own "user-agent" keeps buildRequestHeaders from adding a
// second "User-Agent".
bool HTTPRequest::hasRequestHeader(std::string_view name) const {
    std::lock_guard guard(m_optionsLock);
    return dictionaryHasKeyIgnoringCase(m_options.requestHeaders, name);
}

core::Value HTTPRequest::requestHeaders() const {
    std::lock_guard guard(m_optionsLock);
    // A copy is made under the lock, so the caller reads and edits its own dictionary and not the
    // one other threads may be changing.
    return m_options.requestHeaders.isDictionary() ? m_options.requestHeaders.mutableCopy() : core::Value();
}

void HTTPRequest::setRequestHeaders(core::Value headers) {
    std::lock_guard guard(m_optionsLock);
    m_options.requestHeaders = headers.isDictionary() ? headers.mutableCopy() : core::Value();
}

std::vector<net::Cookie> HTTPRequest::requestCookies() const {
    return option(&O::requestCookies);
}

void HTTPRequest::setRequestCookies(std::vector<net::Cookie> cookies) {
    setOption(&O::requestCookies, std::move(cookies));
}

// Makes sure the body has somewhere to go: a file with an open write stream when streaming from
// disk, m_postBody otherwise. Each step acts only when its piece is missing, so both append
// methods can call this before every write.
void HTTPRequest::setupPostBody() {
    if (shouldStreamPostDataFromDisk()) {
        std::string path;
        {
            std::lock_guard guard(m_fieldLock);
            // A path given through setPostBodyFilePath is kept. Only a path made up here sets the
            // flag that lets removeTemporaryBodyFiles delete the file later.
            if (m_postBodyFilePath.empty()) {
                m_postBodyFilePath = core::FileSystem::uniqueTemporaryPath(kBodyFilePrefix);
                m_didCreateTemporaryPostDataFile = true;
            }
            path = m_postBodyFilePath;
        }
        // The stream stays open from one append to the next; buildPostBody closes it.
        if (!m_postBodyWriteStream) {
            m_postBodyWriteStream = net::OutputStream::createToFile(path, false);
            m_postBodyWriteStream->open();
        }
    } else {
        std::lock_guard guard(m_fieldLock);
        // An empty body is put in place here because the append methods dereference m_postBody
        // without checking it.
        if (!m_postBody)
            m_postBody.emplace();
    }
}

void HTTPRequest::appendPostData(const core::Bytes& data) {
    setupPostBody();
    // Checked after the setup, so appending nothing still leaves an empty body or an opened file
    // behind.
    if (data.empty())
        return;
    if (m_postBodyWriteStream) {
        m_postBodyWriteStream->write(data.data(), data.size());
        return;
    }
    std::lock_guard guard(m_fieldLock);
    m_postBody->insert(m_postBody->end(), data.begin(), data.end());
}

void HTTPRequest::appendPostDataFromFile(const std::string& path) {
    setupPostBody();
    std::shared_ptr<net::InputStream> file = net::InputStream::createWithFile(path);
    if (!file->open())
        return;
    // The file is copied through one reused buffer, so a large file bound for disk is never held
    // in memory whole.
    std::vector<std::uint8_t> chunk(kBodyFileChunkBytes);
    for (;;) {
        ssize_t count = file->read(chunk.data(), chunk.size());
        if (count <= 0)
            break;
        if (m_postBodyWriteStream) {
            m_postBodyWriteStream->write(chunk.data(), static_cast<std::size_t>(count));
        } else {
            // The lock is taken for each chunk and not around the read, so other threads reaching
            // these fields do not wait on the disk.
            std::lock_guard guard(m_fieldLock);
            m_postBody->insert(m_postBody->end(), chunk.begin(), chunk.begin() + count);
        }
    }
    file->close();
}

void HTTPRequest::setPostBody(core::Bytes body) {
    std::lock_guard guard(m_fieldLock);
    m_postBody = std::move(body);
}

std::optional<core::Bytes> HTTPRequest::postBody() const {
    std::lock_guard guard(m_fieldLock);
    return m_postBody;
}

std::string HTTPRequest::postBodyFilePath() const {
    std::lock_guard guard(m_fieldLock);
    return m_postBodyFilePath;
}

void HTTPRequest::setPostBodyFilePath(std::string path) {
    std::lock_guard guard(m_fieldLock);
    m_postBodyFilePath = std::move(path);
}

std::string HTTPRequest::compressedPostBodyFilePath() const {
    std::lock_guard guard(m_fieldLock);
    return m_compressedPostBodyFilePath;
}

// Settles which bytes are sent and how many, from one of three sources: a body file, a body
// compressed in memory, or the plain body in memory. The built flag is set only at the end, so a
// build that fails does not count as done.
void HTTPRequest::buildPostBody() {
    if (m_haveBuiltPostBody)
        return;
    const bool compress = shouldCompressRequestBody();
    std::string bodyFile = postBodyFilePath();
    // A body file wins over m_postBody, whether its path was generated by setupPostBody or set by
    // the caller.
    if (!bodyFile.empty()) {
        // Writing must end before the file is compressed or measured, or the length could miss
        // bytes still to be written.
        if (m_postBodyWriteStream) {
            m_postBodyWriteStream->close();
            m_postBodyWriteStream.reset();
        }
        std::string sentPath = bodyFile;
        if (compress) {
            std::string compressedPath = compressedPostBodyFilePath();
            if (compressedPath.empty()) {
                compressedPath = core::FileSystem::uniqueTemporaryPath(kBodyFilePrefix);
                {
                    std::lock_guard guard(m_fieldLock);
                    m_compressedPostBodyFilePath = compressedPath;
                }
                core::Error error;
                if (!DataCompressor::compressDataFromFile(bodyFile, compressedPath, &error)) {
                    failWithError(error);
                    return;
                }
            }
            sentPath = compressedPath;
        }
        // Cleared first so that a failure left over from an earlier call is not reported as the
        // reason here; if nothing sets it, ENOENT stands in.
        errno = 0;
        std::optional<std::uint64_t> size = core::FileSystem::fileSize(sentPath);
        if (!size) {
            failWithError(fileAttributesError(sentPath, errno ? errno : ENOENT));
            return;
        }
        // The length is that of the file really sent: a 1000-byte body compressed to 300 bytes
        // gives 300.
        m_postLength = *size;
    } else if (compress) {
        core::Error error;
        // postBody returns a copy, so the compression runs without holding m_fieldLock.
        std::optional<core::Bytes> body = postBody();
        std::optional<core::Bytes> compressed =
            DataCompressor::compressData(body ? *body : core::Bytes(), &error);
        // No result counts as a failure only when the error names a domain; otherwise the body is
        // taken as absent, with length 0.
        if (!compressed && !error.domain.empty()) {
            failWithError(error);
            return;
        }
        m_postLength = compressed ? compressed->size() : 0;
        std::lock_guard guard(m_fieldLock);
        m_compressedPostBody = std::move(compressed);
    } else {
        std::lock_guard guard(m_fieldLock);
        m_postLength = m_postBody ? m_postBody->size() : 0;
    }

    // A body needs a method that carries one, so a GET with 5 bytes becomes a POST with
    // "Content-Length: 5", while a PUT stays a PUT. With no bytes the method is left alone and no
    // length header is added.
    if (m_postLength != 0) {
        std::string method = requestMethod();
        if (method == "GET" || method == "DELETE" || method == "HEAD")
            setRequestMethod("POST");
        addRequestHeader("Content-Length", std::to_string(m_postLength.load()));
    }
    m_haveBuiltPostBody = true;
}

void HTTPRequest::buildRequestHeaders() {
    // The exchange lets one caller through even when two arrive together, and later calls do
    // nothing.
    if (m_haveBuiltRequestHeaders.exchange(true))
        return;
    // A request working for a main request sends the main one's headers, with each value turned
    // into text, and adds none of its own below.
    if (std::shared_ptr<HTTPRequest> main = mainRequest()) {
        core::Value headers = main->requestHeaders();
        if (headers.isDictionary()) {
            for (const auto& [name, value] : headers.entries())
                addRequestHeader(name, value.description());
        }
        return;
    }
    applyCookieHeader();
    // A header set by the caller comes first, then userAgent(), then the default; if none gives a
    // value, no such header is added.
    if (!hasRequestHeader("User-Agent")) {
        std::optional<std::string> agent = userAgent();
        if (!agent)
            agent = defaultUserAgentString();
        if (agent)
            addRequestHeader("User-Agent", *agent);
    }
    if (allowCompressedResponse())
        addRequestHeader("Accept-Encoding", "gzip");
    // buildPostBody asks the same question before compressing, so the header and the body agree as
    // long as the answer does not change between the two.
    if (shouldCompressRequestBody())
        addRequestHeader("Content-Encoding", "gzip");
    // The size is brought up to date first because the range starts from it. With 500 bytes
    // already held the header is "bytes=500-", which asks for the 501st byte onwards, since
    // offsets count from 0.
    updatePartialDownloadSize();
    if (m_partialDownloadSize != 0)
        addRequestHeader("Range", "bytes=" + std::to_string(m_partialDownloadSize.load()) + "-");
}

} // namespace lirvo
