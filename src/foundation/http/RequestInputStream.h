#pragma once

#include "core/Bytes.h"
#include "foundation/http/RequestThrottle.h"
#include "net/InputStream.h"

#include <memory>
#include <string>

namespace lirvo {

// The stream a request body is sent from. Every read passes through the
// engine's bandwidth throttle and is counted, so uploads share the limit
// with downloads; everything else goes straight to the wrapped stream.
class RequestInputStream final : public net::InputStream {
public:
    // `request` is the request whose body this is; not kept alive by the
    // stream (the request owns the stream, not the other way round).
    static std::shared_ptr<RequestInputStream>
    inputStreamWithFileAtPath(const std::string& path, std::weak_ptr<RequestThrottle> request);
    static std::shared_ptr<RequestInputStream> inputStreamWithData(core::Bytes data,
                                                                   std::weak_ptr<RequestThrottle> request);
    RequestInputStream(std::shared_ptr<net::InputStream> stream, std::weak_ptr<RequestThrottle> request);

    bool open() override { return m_stream->open(); }
    void close() override { m_stream->close(); }
    ssize_t read(std::uint8_t* buffer, std::size_t maxLength) override;
    bool hasBytesAvailable() const override { return m_stream->hasBytesAvailable(); }
    net::StreamStatus streamStatus() const override { return m_stream->streamStatus(); }
    core::Error streamError() const override { return m_stream->streamError(); }
    core::Value propertyForKey(const std::string& key) const override {
        return m_stream->propertyForKey(key);
    }
    bool setProperty(const std::string& key, core::Value value) override {
        return m_stream->setProperty(key, std::move(value));
    }

    const std::shared_ptr<net::InputStream>& stream() const { return m_stream; }

private:
    std::shared_ptr<net::InputStream> m_stream; // the wrapped stream; owned
    std::weak_ptr<RequestThrottle> m_request;   // not owned: the request owns this stream
};

} // namespace lirvo
