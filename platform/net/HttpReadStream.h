#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/ThreadCheck.h"
#include "net/ClientIdentity.h"
#include "net/HttpConnection.h"
#include "net/HttpMessage.h"
#include "net/HttpResponseParser.h"
#include "net/InputStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>

namespace core {
class RunLoop;
class RunLoopSource;
} // namespace core

namespace net {

// Events a read stream reports to its client.
namespace StreamEvent {
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kOpenCompleted = 1;
inline constexpr unsigned kHasBytesAvailable = 2;
inline constexpr unsigned kCanAcceptBytes = 4;
inline constexpr unsigned kErrorOccurred = 8;
inline constexpr unsigned kEndEncountered = 16;
} // namespace StreamEvent

struct ProxyServer {
    std::string host;
    int port{0};
};

// Sends one HTTP request and reads its response, as a stream of body bytes.
//
// The stream works while it is scheduled on a run loop and that loop runs in
// one of its modes: it connects (directly, through an HTTP proxy, a CONNECT
// tunnel or SOCKS), speaks TLS for https, writes the request head and body,
// and reads the response. Its client hears "bytes available" (2), "error"
// (8) and "end" (16) only then. Unscheduling pauses it; rescheduling goes
// on where it stopped, and bytes already read are reported again until they
// are taken, so nothing is lost. Without a run loop, read() does the work
// itself and blocks.
//
// The stream adds only "Host" (with ":port" when not the default) and, when
// the caller gave none, "Content-Length": never "Expect", never a chunked
// request body (a body stream without a length is read to its end first).
//
// The response head (status, status line, version, header fields, every
// Set-Cookie line) is complete before the first event 2 or 16. The body
// comes de-chunked; bodies of HEAD, 204 and 304 are empty and 1xx heads are
// skipped. Redirects, authentication and content codings are the caller's
// business: the stream reports what the server sent.
//
// Streams with the same private stream id share one kept-alive connection,
// one stream at a time: a stream that opens after another finished takes
// its connection over, and closing the older stream then leaves it open.
//
// Used from one thread, the one that made it, which is the thread of the run
// loop it is scheduled on: open, read, close, the client and the scheduling
// assert it in debug and sanitizer builds. A stream with neither a client nor
// a run loop is idle (a closed stream, or a finished exchange whose
// kept-alive connection waits in the pool): the next thread that calls it,
// typically a newer request taking the connection over and closing it, owns
// it from then on.
class HttpReadStream final : public std::enable_shared_from_this<HttpReadStream> {
    struct Private {};

public:
    using ClientCallback = std::function<void(HttpReadStream& stream, unsigned event)>;

    static constexpr std::size_t kReadChunkBytes = 64 * 1024;
    // A read when the socket says it holds nothing: enough to learn that it
    // has ended or is dry, or to take what came meanwhile.
    static constexpr std::size_t kProbeReadBytes = 4 * 1024;
    // Body bytes read ahead of the client before the stream stops reading.
    static constexpr std::size_t kMaxBufferedBodyBytes = 512 * 1024;
    // Reading on demand, a body announced shorter than this is read ahead all the same.
    static constexpr std::size_t kMinBodyBytesOnDemand = 64 * 1024;

    // A stream for the request, with the body read from `body` when given (it
    // is read only through that stream, which may return fewer bytes than
    // asked), else the message's own body. Null when the message is not a request.
    static std::shared_ptr<HttpReadStream> create(std::shared_ptr<HttpMessage> request,
                                                  std::shared_ptr<InputStream> body = nullptr);
    HttpReadStream(Private, std::shared_ptr<HttpMessage> request, std::shared_ptr<InputStream> body);
    ~HttpReadStream();
    HttpReadStream(const HttpReadStream&) = delete;
    HttpReadStream& operator=(const HttpReadStream&) = delete;

    // ---- properties, before open ----
    // Off for this stream only: the server's chain and name go unchecked.
    void setValidatesCertificateChain(bool validates) { m_validatesCertificateChain = validates; }
    bool validatesCertificateChain() const { return m_validatesCertificateChain; }
    void setClientIdentity(std::shared_ptr<ClientIdentity> identity) { m_identity = std::move(identity); }
    // The HTTP proxy for http URLs (requests go in absolute form) and for
    // https URLs (reached through a CONNECT tunnel).
    void setHttpProxy(std::optional<ProxyServer> forHttp, std::optional<ProxyServer> forHttps);
    void setSocksProxy(std::optional<ProxyServer> socks) { m_socksProxy = std::move(socks); }
    void setAttemptPersistentConnection(bool attempt) { m_attemptPersistentConnection = attempt; }
    // Streams with equal ids share one kept-alive connection.
    void setRequestStreamID(std::optional<int> id) { m_requestStreamID = id; }
    std::optional<int> requestStreamID() const { return m_requestStreamID; }
    // On: an idle kept-alive connection is taken over only when nothing waits
    // on it (no bytes, no close, no error); otherwise it is closed and a new
    // one is opened. For a request that must not be sent twice, which cannot
    // be sent again when a connection the server had dropped fails under it.
    // Off by default: the connection is taken as it is.
    void setChecksIdleConnection(bool checks) { m_checksIdleConnection = checks; }
    // On: a body framed by its length (of kMinBodyBytesOnDemand or more) or
    // by the close is not read ahead; read() and readAppending() take it from
    // the connection straight into the caller's buffer. A chunked body is not
    // read ahead either: a read takes no more from the connection than it
    // asks for, framing included, and hands on the body bytes among them.
    // Event 2 then means the socket has bytes, and a read may find none after
    // all and return 0 before the end: the end is event 16 or streamStatus(),
    // never a read of 0 alone. Off by default.
    void setReadsBodyOnDemand(bool onDemand) { m_readsBodyOnDemand = onDemand; }

    // ---- client and run loop ----
    // The callback hears the events in `events`; an empty callback removes the client.
    bool setClient(unsigned events, ClientCallback callback);
    void scheduleInRunLoop(core::RunLoop& runLoop, const std::string& mode);
    void unscheduleFromRunLoop(core::RunLoop& runLoop, const std::string& mode);
    bool isScheduled() const { return !m_modes.empty(); }

    // ---- life ----
    // Starts the exchange; false only for a stream that was opened before.
    // Failures to reach the server arrive as the error event.
    bool open();
    // Stops everything; no event follows. A kept-alive connection that a
    // newer stream took over stays open.
    void close();

    // Up to `length` body bytes: the count, 0 at the end, < 0 on error.
    ssize_t read(std::uint8_t* buffer, std::size_t length);
    // The same, appended to `into` with no buffer in between; when `into` is
    // empty and takes everything waiting, the stream's buffer itself is handed
    // over instead of copied.
    ssize_t readAppending(core::Bytes& into, std::size_t length);
    bool hasBytesAvailable() const;
    // Body bytes waiting in the stream's buffer (none read on demand are counted).
    std::size_t bytesAvailable() const { return m_body.size() - m_bodyOffset; }
    StreamStatus streamStatus() const;
    core::Error streamError() const { return m_error; }

    // The response head once it is complete, else null.
    std::shared_ptr<HttpMessage> responseHeader() const { return m_response; }
    // Body bytes of the request written to the connection so far.
    std::uint64_t requestBytesWrittenCount() const { return m_requestBytesWritten; }
    // Whether the whole request, head and body, was written to the
    // connection (the kernel took every byte; a request without a body
    // counts once its head went). From then on the server may have acted on
    // it, whatever happens to the connection later; before, it cannot have.
    // Kept after a failure, so it can be read until the stream is closed.
    bool requestSentWhole() const { return m_requestSentWhole; }
    // Whether the exchange ran on a connection an earlier stream had opened.
    bool reusedConnection() const { return m_reusedConnection; }
    // Whether any byte of the response has arrived (the head may still be incomplete).
    bool responseStarted() const { return m_response != nullptr || m_parser.hasStarted(); }

private:
    enum class State {
        NotOpen,
        Connecting,
        SocksGreeting,
        SocksConnect,
        TunnelConnect,
        TlsHandshake,
        Sending,
        Receiving,
        Complete,
        Failed,
        Closed,
    };
    enum class Step { Continue, Wait, Stop };

    // One pass of work followed by event delivery; what the sources call.
    void service();
    // Runs the state machine until it has to wait for the socket.
    void advance();
    Step step();
    Step stepConnecting();
    Step stepSocks();
    Step stepTunnel();
    Step stepHandshake();
    Step stepSending();
    Step stepReceiving();
    // Sends what is left in m_out; Continue when all of it went.
    Step flushOut();
    // Reads what the connection has into the parser (or m_in for SOCKS).
    // Reads up to `limit` bytes; for the parser, its body bytes go onto `body`
    // (the stream's own buffer when null).
    Step receiveInto(bool forParser, std::size_t limit, core::Bytes* body = nullptr);
    void afterConnected();
    bool prepareBody();
    void startRequest();
    void finishResponse();
    void fail(core::Error error);
    void deliverEvents();
    void updateWatch();
    void refreshFdSource();
    void signalPump();
    void blockUntilProgress();
    // Takes up to `length` body bytes: waiting ones moved out by `copy(n)`,
    // else, reading on demand, up to n read by `direct(n)`, or of a paced
    // chunked body decoded by `pull(n)` (which returns how many it gave, or 0
    // having left them in the stream's buffer).
    template <typename Copy, typename Direct, typename Pull>
    ssize_t take(std::size_t length, Copy&& copy, Direct&& direct, Pull&& pull);
    bool hasBufferedBody() const { return m_bodyOffset < m_body.size(); }
    // Reading on demand and the next bytes are plain body: nothing is read ahead.
    bool holdsBodyForDemand() const;
    // The same with nothing buffered: a read goes to the connection.
    bool readsBodyOnDemandNow() const;
    // Reading on demand and the body is chunked: each read takes its bytes
    // from the connection through the parser, none are read ahead.
    bool pacesChunkedBody() const;
    // With nothing buffered, reads up to `length` bytes of a paced chunked
    // body from the connection (again while only framing came and more
    // waits), its body bytes onto `body`.
    void pullChunkedBody(std::size_t length, core::Bytes& body);
    // Whether a read on demand would find bytes (or the end) now.
    bool bodyIsReadable() const;
    // Reads up to `length` body bytes from the connection into `buffer`.
    ssize_t readBodyDirectly(std::uint8_t* buffer, std::size_t length);
    // The server closed the connection before the response was complete.
    void failAsConnectionLost();
    void releaseConnection();
    // Lets another thread take the stream up once nothing here drives it.
    void releaseThreadIfIdle();

    // The message and its body.
    std::shared_ptr<HttpMessage> m_request;
    std::shared_ptr<InputStream> m_bodyStream; // read only through this stream; may be null

    // Properties.
    // Claimed by the first thread that schedules, opens or reads the stream;
    // close() alone may come from another (the next stream on the connection).
    core::ThreadCheck m_threadCheck;
    bool m_validatesCertificateChain{true};
    std::shared_ptr<ClientIdentity> m_identity;
    std::optional<ProxyServer> m_httpProxy;
    std::optional<ProxyServer> m_httpsProxy;
    std::optional<ProxyServer> m_socksProxy;
    bool m_attemptPersistentConnection{false};
    std::optional<int> m_requestStreamID;
    bool m_checksIdleConnection{false};
    bool m_readsBodyOnDemand{false};
    bool m_bodyOnDemand{false}; // this response's body is read on demand

    // Client and scheduling.
    unsigned m_clientEvents{0};
    ClientCallback m_client;
    std::weak_ptr<core::RunLoop> m_runLoop; // the loop the stream is scheduled on; not owned
    std::set<std::string> m_modes;
    std::shared_ptr<core::RunLoopSource> m_pumpSource; // signalled: more work or events to deliver
    std::shared_ptr<core::RunLoopSource> m_fdSource;   // the connection's socket
    int m_fdSourceFd{-1};

    // Exchange state.
    State m_state{State::NotOpen};
    bool m_wantRead{false};
    bool m_wantWrite{false};
    const std::uint64_t m_serial;
    std::shared_ptr<HttpConnection> m_connection;
    bool m_reusedConnection{false};
    bool m_absoluteForm{false};
    bool m_tunnel{false};
    std::string m_requestHead; // the request line and header fields, as sent
    std::string m_out;         // bytes to send in the current step
    std::size_t m_outOffset{0};
    std::string m_in;        // bytes received during the SOCKS exchange
    core::Bytes m_bodyChunk; // request body bytes read but not yet written
    std::size_t m_bodyChunkOffset{0};
    std::uint64_t m_bodyRemaining{0};
    bool m_peerClosed{false};
    bool m_socketReadable{false};   // the socket was seen readable and not yet read dry
    bool m_bodyReadDirectly{false}; // some of the body came on demand, past the stream's buffer
    std::uint64_t m_requestBytesWritten{0};
    bool m_requestSentWhole{false};
    HttpResponseParser m_parser;
    bool m_extraBytesAfterResponse{false};
    std::shared_ptr<HttpMessage> m_response;
    core::Bytes m_body; // response body read ahead of the client
    std::size_t m_bodyOffset{0};
    std::uint64_t m_bodyBytesTaken{0};
    core::Error m_error;
    bool m_endDelivered{false};
    bool m_errorDelivered{false};
    bool m_inCallback{false};
};

} // namespace net
