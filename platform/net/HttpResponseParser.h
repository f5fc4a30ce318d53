#pragma once

#include "core/Bytes.h"
#include "net/HttpHeaderFields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// A strict, incremental reader of one HTTP/1.x response as it arrives on a
// connection. It gives the response head once it is complete, the body with
// any chunked framing removed, and says where the message ends: after
// Content-Length bytes, after the last chunk, or when the server closes.
// Interim 1xx responses are read and dropped (101 is refused). HTTP/1.0 and
// 1.1 only; Content-Length is decimal only, equal repeats allowed; no body
// for HEAD, 204, 304 and a 2xx to CONNECT. Anything malformed, and heads
// larger than the limits below, fail the message with a reason; nothing a
// server sends can make it read or allocate without bound.
class HttpResponseParser final {
public:
    static constexpr std::size_t kMaxHeadBytes = 256 * 1024;    // bytes of one response head
    static constexpr std::size_t kMaxHeaderFields = 256;        // fields of one head
    static constexpr std::size_t kMaxChunkLineBytes = 4 * 1024; // bytes of a chunk-size line
    static constexpr int kMaxInterimResponses = 32;             // 1xx heads before the final one

    HttpResponseParser() = default;

    // The request's method; a response to HEAD has no body whatever its head says.
    void setRequestMethod(const std::string& method);

    // Reads bytes from the connection, appending body bytes to `body`.
    // Returns how many bytes were taken: fewer than `length` only when the
    // message ended (the rest belongs to no response) or it failed.
    std::size_t feed(const std::uint8_t* data, std::size_t length, core::Bytes& body);
    // Body bytes that may be read from the connection straight into their
    // destination, passing feed() by: the rest of a body framed by its length,
    // or any number for one that runs until the close. 0 whenever the next
    // bytes are framing or head (a chunked body always goes through feed()).
    std::uint64_t plainBodyBytesWanted() const;
    // `count` of those bytes were read (no more than plainBodyBytesWanted()).
    void plainBodyBytesRead(std::size_t count);
    // The server closed the connection. True when that completes the message
    // (a body that runs to the close); false when the message was cut short.
    bool finishAtEndOfStream();

    bool isHeadComplete() const { return m_headComplete; }
    bool isComplete() const { return m_state == State::Done; }
    bool hasFailed() const { return m_state == State::Failed; }
    const std::string& failureReason() const { return m_failure; }
    // True once any byte of the response has arrived.
    bool hasStarted() const { return m_started; }

    int statusCode() const { return m_statusCode; }
    const std::string& version() const { return m_version; }       // "HTTP/1.1"
    const std::string& statusLine() const { return m_statusLine; } // "HTTP/1.1 200 OK"
    const HttpHeaderFields& headers() const { return m_headers; }
    // Body bytes delivered so far (after de-chunking).
    std::uint64_t bodyBytesRead() const { return m_bodyBytes; }
    // The body runs until the server closes the connection.
    bool isCloseDelimited() const { return m_framing == Framing::UntilClose; }
    // The body comes in chunks (framing that only feed() reads).
    bool isChunked() const { return m_framing == Framing::Chunked; }
    // The connection may carry another request after this response: the
    // version and "Connection" allow it and the body had its own framing.
    bool allowsConnectionReuse() const;

private:
    enum class State {
        StatusLine,
        HeaderLine,
        Body,
        ChunkSize,
        ChunkData,
        ChunkDataEnd,
        Trailer,
        Done,
        Failed
    };
    enum class Framing { None, Length, Chunked, UntilClose };

    bool fail(std::string reason);
    // Takes one line (without its line end) from data, buffering partial lines.
    // Returns false when more bytes are needed; sets `line` when one is complete.
    bool takeLine(const std::uint8_t* data, std::size_t length, std::size_t& offset, std::size_t limit,
                  std::string& line);
    bool parseStatusLine(const std::string& line);
    bool parseHeaderLine(const std::string& line);
    bool finishHead();
    bool parseChunkSize(const std::string& line);
    void resetHead();

    State m_state{State::StatusLine};
    Framing m_framing{Framing::None};
    std::string m_failure;
    std::string m_requestMethod{"GET"};
    bool m_started{false};
    bool m_headComplete{false};
    int m_interimResponses{0};

    std::string m_partialLine;  // bytes of a line not yet ended
    std::size_t m_headBytes{0}; // bytes of the current head so far
    int m_statusCode{0};
    std::string m_version;
    std::string m_statusLine;
    HttpHeaderFields m_headers;

    std::uint64_t m_remaining{0}; // bytes left of the body or of the current chunk
    std::uint64_t m_bodyBytes{0};
    bool m_connectionClose{false};
    bool m_connectionKeepAlive{false};
    bool m_lengthAndChunked{false};
    std::size_t m_trailerFields{0};
};

} // namespace net
