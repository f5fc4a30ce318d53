#include "foundation/http/RequestInputStream.h"

#include <algorithm>
#include <mutex>

namespace lirvo {

namespace {

// One lock for every body stream, so that the allowance handed to a read
// and the usage it adds are taken in one step across all uploads.
std::mutex& readLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

RequestInputStream::RequestInputStream(std::shared_ptr<net::InputStream> stream,
                                       std::weak_ptr<RequestThrottle> request)
    : m_stream(std::move(stream))
    , m_request(std::move(request)) {}

std::shared_ptr<RequestInputStream>
RequestInputStream::inputStreamWithFileAtPath(const std::string& path,
                                              std::weak_ptr<RequestThrottle> request) {
    return std::make_shared<RequestInputStream>(net::InputStream::createWithFile(path), std::move(request));
}

std::shared_ptr<RequestInputStream>
RequestInputStream::inputStreamWithData(core::Bytes data, std::weak_ptr<RequestThrottle> request) {
    return std::make_shared<RequestInputStream>(net::InputStream::createWithData(std::move(data)),
                                                std::move(request));
}

ssize_t RequestInputStream::read(std::uint8_t* buffer, std::size_t maxLength) {
    std::size_t length = maxLength;
    {
        std::lock_guard<std::mutex> guard(readLock());
        if (std::shared_ptr<RequestThrottle> request = m_request.lock()) {
            if (request->isBandwidthThrottled()) {
                unsigned long allowance = request->maxUploadReadLength();
                // Never ask for 0 bytes: a read of 0 means the end of the body.
                if (allowance <= maxLength)
                    length = allowance == 0 ? std::min<std::size_t>(1, maxLength) : allowance;
                request->performThrottling();
            }
            // Counted before the read, whatever the read then returns.
            request->incrementBandwidthUsedInLastSecond(length);
        }
    }
    return m_stream->read(buffer, length);
}

} // namespace lirvo
