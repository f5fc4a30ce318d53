/*
 * Serves bytes from memory or from a file through one pull interface, handed out by the two create
 * functions. Both streams start as NotOpen, have to be opened before a read succeeds, and keep
 * status and error in their shared base class. Reading to the end moves the status to AtEnd,
 * closing moves it to Closed, and a failed file call to Error.
 */
#include "net/InputStream.h"

#include "core/Posix.h"
#include "net/StreamError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace net {

namespace {

class DataInputStream final : public PlainInputStream {
public:
    explicit DataInputStream(core::Bytes data)
        : m_data(std::move(data)) {}

    bool open() override {
        if (m_status != StreamStatus::NotOpen)
            return m_status != StreamStatus::Error;
        // Empty data starts at the end, and read then returns 0.
        m_status = m_data.empty() ? StreamStatus::AtEnd : StreamStatus::Open;
        return true;
    }
    void close() override { m_status = StreamStatus::Closed; }
    ssize_t read(std::uint8_t* buffer, std::size_t maxLength) override {
        if (m_status == StreamStatus::NotOpen || m_status == StreamStatus::Closed)
            return -1;
        // With 10 bytes, 8 handed out and room for 4, n is 2 and the status becomes AtEnd.
        std::size_t n = std::min(maxLength, m_data.size() - m_offset);
        std::copy_n(m_data.begin() + static_cast<std::ptrdiff_t>(m_offset), n, buffer);
        m_offset += n;
        if (m_offset == m_data.size())
            m_status = StreamStatus::AtEnd;
        return static_cast<ssize_t>(n);
    }
    bool hasBytesAvailable() const override { return m_offset < m_data.size(); }

private:
    core::Bytes m_data;
    std::size_t m_offset{0}; // bytes handed out so far
};

class FileInputStream final : public PlainInputStream {
public:
    explicit FileInputStream(std::string path)
        : m_path(std::move(path)) {}
    ~FileInputStream() override { closeFd(); }
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    bool open() override {
        // Only a NotOpen stream is opened; opening again would overwrite m_fd and leak the old
        // descriptor.
        if (m_status != StreamStatus::NotOpen)
            return m_status != StreamStatus::Error;
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = StreamError::posix(errno, "cannot open " + m_path);
            m_status = StreamStatus::Error;
            return false;
        }
        m_status = StreamStatus::Open;
        return true;
    }
    void close() override {
        closeFd();
        // Error survives a close, so the cause can still be asked for afterwards.
        if (m_status != StreamStatus::Error)
            m_status = StreamStatus::Closed;
    }
    ssize_t read(std::uint8_t* buffer, std::size_t maxLength) override {
        if (m_fd < 0)
            return -1;
        ssize_t n = 0;
        // A signal can interrupt the call before data arrives; that is no failure, so it is
        // repeated.
        do {
            n = core::Posix::read(m_fd, buffer, maxLength);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            m_error = StreamError::posix(errno, "cannot read " + m_path);
            m_status = StreamStatus::Error;
            return -1;
        }
        // A zero count means the end only if bytes were asked for; maxLength 0 gives 0 anywhere in
        // the file.
        if (n == 0 && maxLength > 0)
            m_status = StreamStatus::AtEnd;
        return n;
    }
    bool hasBytesAvailable() const override { return m_fd >= 0 && m_status == StreamStatus::Open; }

private:
    void closeFd() {
        if (m_fd >= 0)
            ::close(m_fd);
        // Keeps the destructor from closing the number again after close(), when it might belong
        // to another file.
        m_fd = -1;
    }

    std::string m_path;
    int m_fd{-1}; // owned
};

} // namespace

bool PlainInputStream::setProperty(const std::string& key, core::Value value) {
    m_properties.set(key, std::move(value));
    return true;
}

std::shared_ptr<InputStream> InputStream::createWithData(core::Bytes data) {
    return std::make_shared<DataInputStream>(std::move(data));
}

std::shared_ptr<InputStream> InputStream::createWithFile(std::string path) {
    return std::make_shared<FileInputStream>(std::move(path));
}

} // namespace net
