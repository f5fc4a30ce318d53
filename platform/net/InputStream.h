#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace net {

enum class StreamStatus { NotOpen, Opening, Open, Reading, Writing, AtEnd, Closed, Error };

// A source of bytes read in pieces: a request body in memory or in a file, or
// a wrapper around one (the HTTP engine's throttled body stream). Used from
// one thread at a time.
class InputStream {
public:
    virtual ~InputStream() = default;

    // Prepares the stream; false (and streamError) when it cannot be opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    // Up to maxLength bytes into buffer: the count read, 0 at the end, < 0 on error.
    virtual ssize_t read(std::uint8_t* buffer, std::size_t maxLength) = 0;
    virtual bool hasBytesAvailable() const = 0;
    virtual StreamStatus streamStatus() const = 0;
    virtual core::Error streamError() const = 0;
    // Named properties of the stream (none are defined by the plain streams;
    // wrappers pass them on). Null when unset.
    virtual core::Value propertyForKey(const std::string& key) const = 0;
    virtual bool setProperty(const std::string& key, core::Value value) = 0;

    // A stream over a copy of the bytes.
    static std::shared_ptr<InputStream> createWithData(core::Bytes data);
    // A stream over the file at path, opened (and failing) on open().
    static std::shared_ptr<InputStream> createWithFile(std::string path);
};

// Base of the two plain streams: status, error and the property table.
class PlainInputStream : public InputStream {
public:
    StreamStatus streamStatus() const override { return m_status; }
    core::Error streamError() const override { return m_error; }
    core::Value propertyForKey(const std::string& key) const override { return m_properties[key]; }
    bool setProperty(const std::string& key, core::Value value) override;

protected:
    StreamStatus m_status{StreamStatus::NotOpen};
    core::Error m_error;
    core::Value m_properties{core::Value::dictionary()};
};

} // namespace net
