#pragma once

#include "core/Error.h"
#include "net/InputStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace net {

// A file written in pieces (download files, codec output).
class OutputStream final {
public:
    // A stream to the file at path; `append` keeps what the file holds.
    static std::shared_ptr<OutputStream> createToFile(std::string path, bool append);
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool open();
    void close();
    // Writes all of the bytes: the count written, < 0 on error.
    ssize_t write(const std::uint8_t* bytes, std::size_t length);
    StreamStatus streamStatus() const { return m_status; }
    core::Error streamError() const { return m_error; }

private:
    OutputStream(std::string path, bool append)
        : m_path(std::move(path))
        , m_append(append) {}

    std::string m_path;
    bool m_append{false};
    int m_fd{-1}; // owned
    StreamStatus m_status{StreamStatus::NotOpen};
    core::Error m_error;
};

} // namespace net
