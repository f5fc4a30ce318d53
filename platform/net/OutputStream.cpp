/*
 * Writes a file through one owned descriptor: open() must succeed before write(), and the
 * destructor closes whatever is still open.
 */
#include "net/OutputStream.h"

#include "core/Posix.h"
#include "net/StreamError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace net {

std::shared_ptr<OutputStream> OutputStream::createToFile(std::string path, bool append) {
    return std::shared_ptr<OutputStream>(new OutputStream(std::move(path), append));
}

OutputStream::~OutputStream() {
    close();
}

bool OutputStream::open() {
    if (m_status != StreamStatus::NotOpen)
        return m_status != StreamStatus::Error;
    // O_CLOEXEC keeps the descriptor from leaking into programs this process executes.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (m_append ? O_APPEND : O_TRUNC);
    m_fd = ::open(m_path.c_str(), flags, 0644);
    if (m_fd < 0) {
        m_error = StreamError::posix(errno, "cannot open " + m_path);
        m_status = StreamStatus::Error;
        return false;
    }
    m_status = StreamStatus::Open;
    return true;
}

void OutputStream::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Without this reset, the destructor after an explicit close() could close an unrelated file
    // that had been given the same number.
    m_fd = -1;
    // Error survives closing, so a caller can still see the failure afterwards.
    if (m_status != StreamStatus::Error && m_status != StreamStatus::NotOpen)
        m_status = StreamStatus::Closed;
}

ssize_t OutputStream::write(const std::uint8_t* bytes, std::size_t length) {
    // Before open() or after close(), this leaves status and error unchanged.
    if (m_fd < 0)
        return -1;
    if (!core::Posix::writeAll(m_fd, bytes, length)) {
        m_error = StreamError::posix(errno, "cannot write " + m_path);
        // The descriptor stays open until close().
        m_status = StreamStatus::Error;
        return -1;
    }
    return static_cast<ssize_t>(length);
}

} // namespace net
