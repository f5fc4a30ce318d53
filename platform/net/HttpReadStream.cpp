#include "net/HttpReadStream.h"

#include "core/BoundTo.h"
#include "core/RunLoop.h"
#include "core/RunLoopSource.h"
#include "core/Text.h"
#include "net/ConnectionPool.h"
#include "net/StreamError.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <poll.h>

namespace net {

namespace {

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::string proxyKey(const char* kind, const ProxyServer& proxy) {
    return std::string(kind) + ":" + core::text::toLowerAscii(proxy.host) + ":" + std::to_string(proxy.port);
}

bool usable(const std::optional<ProxyServer>& proxy) {
    return proxy && !proxy->host.empty() && proxy->port > 0 && proxy->port < 65536;
}

} // namespace

std::shared_ptr<HttpReadStream> HttpReadStream::create(std::shared_ptr<HttpMessage> request,
                                                       std::shared_ptr<InputStream> body) {
    if (!request || !request->isRequest())
        return nullptr;
    auto stream = std::make_shared<HttpReadStream>(Private{}, std::move(request), std::move(body));
    std::weak_ptr<HttpReadStream> weak = stream;
    stream->m_pumpSource =
        core::RunLoopSource::createSignalled(core::boundTo(weak)(&HttpReadStream::service));
    return stream;
}

HttpReadStream::HttpReadStream(Private, std::shared_ptr<HttpMessage> request,
                               std::shared_ptr<InputStream> body)
    : m_request(std::move(request))
    , m_bodyStream(std::move(body))
    , m_serial(nextSerial()) {
    // Made on one thread, it may be handed to another before its first use.
    m_threadCheck.detach();
}

HttpReadStream::~HttpReadStream() {
    if (m_state != State::Closed)
        close();
}

void HttpReadStream::setHttpProxy(std::optional<ProxyServer> forHttp, std::optional<ProxyServer> forHttps) {
    m_httpProxy = std::move(forHttp);
    m_httpsProxy = std::move(forHttps);
}

bool HttpReadStream::setClient(unsigned events, ClientCallback callback) {
    m_threadCheck.assertCurrent();
    m_client = std::move(callback);
    m_clientEvents = m_client ? events : 0;
    releaseThreadIfIdle();
    return true;
}

// ---- scheduling ----

void HttpReadStream::scheduleInRunLoop(core::RunLoop& runLoop, const std::string& mode) {
    m_threadCheck.assertCurrent();
    std::shared_ptr<core::RunLoop> current = m_runLoop.lock();
    if (current && current.get() != &runLoop && !m_modes.empty())
        return; // one run loop at a time
    m_runLoop = runLoop.shared_from_this();
    if (!m_modes.insert(mode).second)
        return;
    runLoop.addSource(m_pumpSource, mode);
    if (m_fdSource)
        runLoop.addSource(m_fdSource, mode);
    // Whatever arrived while the stream was not scheduled is reported now
    // (a stream not yet opened has nothing: open() sees to its own start).
    if (m_state != State::NotOpen)
        signalPump();
}

void HttpReadStream::unscheduleFromRunLoop(core::RunLoop& runLoop, const std::string& mode) {
    m_threadCheck.assertCurrent();
    std::shared_ptr<core::RunLoop> current = m_runLoop.lock();
    if (!current || current.get() != &runLoop || m_modes.erase(mode) == 0)
        return;
    runLoop.removeSource(m_pumpSource, mode);
    if (m_fdSource)
        runLoop.removeSource(m_fdSource, mode);
    releaseThreadIfIdle();
}

void HttpReadStream::releaseThreadIfIdle() {
    if (m_modes.empty() && !m_client)
        m_threadCheck.detach();
}

void HttpReadStream::signalPump() {
    if (m_pumpSource)
        m_pumpSource->signal();
}

void HttpReadStream::refreshFdSource() {
    bool active = m_state == State::Connecting || m_state == State::SocksGreeting ||
                  m_state == State::SocksConnect || m_state == State::TunnelConnect ||
                  m_state == State::TlsHandshake || m_state == State::Sending || m_state == State::Receiving;
    int fd = active && m_connection && m_connection->isOpen() ? m_connection->fd() : -1;
    if (fd == m_fdSourceFd)
        return;
    std::shared_ptr<core::RunLoop> loop = m_runLoop.lock();
    if (m_fdSource) {
        if (loop) {
            for (const std::string& mode : m_modes)
                loop->removeSource(m_fdSource, mode);
        }
        m_fdSource->invalidate();
        m_fdSource.reset();
    }
    m_fdSourceFd = fd;
    if (fd < 0)
        return;
    std::weak_ptr<HttpReadStream> weak = weak_from_this();
    m_fdSource =
        core::RunLoopSource::createForFd(fd, m_wantRead, m_wantWrite, [weak](int, bool readable, bool) {
            if (auto self = weak.lock()) {
                self->m_socketReadable = self->m_socketReadable || readable;
                self->service();
            }
        });
    if (loop) {
        for (const std::string& mode : m_modes)
            loop->addSource(m_fdSource, mode);
    }
}

void HttpReadStream::updateWatch() {
    refreshFdSource();
    if (!m_fdSource)
        return;
    // Paused while the client is behind, and while bytes to be read on
    // demand wait for it (the socket would report them again and again).
    bool paused =
        m_state == State::Receiving && (m_body.size() - m_bodyOffset >= kMaxBufferedBodyBytes ||
                                        (holdsBodyForDemand() && (hasBufferedBody() || bodyIsReadable())));
    m_fdSource->setWatch(m_wantRead && !paused, m_wantWrite);
    // TLS may hold decrypted bytes the socket will never announce.
    if (!paused && m_wantRead && m_connection && m_connection->hasBufferedBytes())
        signalPump();
}

// ---- life ----

bool HttpReadStream::open() {
    m_threadCheck.assertCurrent();
    if (m_state != State::NotOpen)
        return false;
    const HttpUrl& url = m_request->requestUrl();
    m_parser.setRequestMethod(m_request->requestMethod());

    ConnectionEndpoint endpoint;
    endpoint.scheme = url.scheme();
    endpoint.host = url.host();
    endpoint.port = url.port();
    endpoint.validatesCertificateChain = m_validatesCertificateChain;
    endpoint.identity = m_identity.get();
    std::string connectHost = url.host();
    int connectPort = url.port();
    if (usable(m_socksProxy)) {
        endpoint.proxy = proxyKey("socks", *m_socksProxy);
        connectHost = m_socksProxy->host;
        connectPort = m_socksProxy->port;
    } else if (!url.isSecure() && usable(m_httpProxy)) {
        endpoint.proxy = proxyKey("http", *m_httpProxy);
        connectHost = m_httpProxy->host;
        connectPort = m_httpProxy->port;
        m_absoluteForm = true;
    } else if (url.isSecure() && usable(m_httpsProxy)) {
        endpoint.proxy = proxyKey("https", *m_httpsProxy);
        connectHost = m_httpsProxy->host;
        connectPort = m_httpsProxy->port;
        m_tunnel = true;
    }

    if (!prepareBody()) {
        signalPump();
        return true;
    }

    bool shares = m_attemptPersistentConnection && m_requestStreamID.has_value();
    if (shares)
        m_connection =
            ConnectionPool::shared().takeOver(*m_requestStreamID, endpoint, m_serial, m_checksIdleConnection);
    if (m_connection) {
        m_reusedConnection = true;
        startRequest();
        // A connection already open takes the request at once, so the server
        // works on it while this turn goes on. Events still come only from
        // the loop: the socket announces the answer, and the pump is needed
        // only when something is already there to tell.
        advance();
        const bool waitsForSocket =
            (m_state == State::Sending || m_state == State::Receiving) && !hasBytesAvailable();
        if (!waitsForSocket)
            signalPump();
        return true;
    } else {
        m_connection = std::make_shared<HttpConnection>(endpoint);
        m_connection->owner = m_serial;
        core::Error error;
        std::vector<sockaddr_storage> addresses = HttpConnection::resolve(connectHost, connectPort, &error);
        if (addresses.empty() || !m_connection->beginConnect(std::move(addresses), &error)) {
            fail(error);
        } else {
            m_state = State::Connecting;
            m_wantWrite = true;
        }
    }
    updateWatch();
    signalPump();
    return true;
}

void HttpReadStream::close() {
    // An idle stream (no client, no run loop) kept for its connection may be
    // closed by whichever thread finds it expired or takes its connection
    // over, even if a thread read its last state after unscheduling it.
    releaseThreadIfIdle();
    m_threadCheck.assertCurrent();
    if (m_state == State::Closed)
        return;
    std::shared_ptr<core::RunLoop> loop = m_runLoop.lock();
    if (loop) {
        for (const std::string& mode : m_modes) {
            loop->removeSource(m_pumpSource, mode);
            if (m_fdSource)
                loop->removeSource(m_fdSource, mode);
        }
    }
    m_modes.clear();
    if (m_fdSource)
        m_fdSource->invalidate();
    m_fdSource.reset();
    m_fdSourceFd = -1;
    if (m_pumpSource)
        m_pumpSource->invalidate();
    releaseConnection();
    if (m_bodyStream)
        m_bodyStream->close();
    m_state = State::Closed;
    m_client = nullptr;
    m_clientEvents = 0;
    releaseThreadIfIdle(); // closing again is harmless from anywhere
}

void HttpReadStream::releaseConnection() {
    if (!m_connection)
        return;
    if (m_requestStreamID)
        ConnectionPool::shared().release(*m_requestStreamID, m_connection, m_serial);
    else if (m_connection->owner == m_serial)
        m_connection->close();
    m_connection.reset();
}

StreamStatus HttpReadStream::streamStatus() const {
    switch (m_state) {
    case State::NotOpen:
        return StreamStatus::NotOpen;
    case State::Connecting:
    case State::SocksGreeting:
    case State::SocksConnect:
    case State::TunnelConnect:
    case State::TlsHandshake:
        return StreamStatus::Opening;
    case State::Sending:
        return StreamStatus::Open;
    case State::Receiving:
        return StreamStatus::Reading;
    case State::Complete:
        return hasBytesAvailable() ? StreamStatus::Reading : StreamStatus::AtEnd;
    case State::Failed:
        return StreamStatus::Error;
    case State::Closed:
        return StreamStatus::Closed;
    }
    return StreamStatus::Error;
}

// ---- reading ----

bool HttpReadStream::hasBytesAvailable() const {
    return hasBufferedBody() || (readsBodyOnDemandNow() && bodyIsReadable());
}

bool HttpReadStream::holdsBodyForDemand() const {
    return m_bodyOnDemand && m_state == State::Receiving && m_parser.plainBodyBytesWanted() > 0;
}

bool HttpReadStream::readsBodyOnDemandNow() const {
    return holdsBodyForDemand() && !hasBufferedBody();
}

bool HttpReadStream::bodyIsReadable() const {
    return m_socketReadable || (m_connection && m_connection->hasBufferedBytes());
}

template <typename Copy, typename Direct>
ssize_t HttpReadStream::take(std::size_t length, Copy&& copy, Direct&& direct) {
    m_threadCheck.assertCurrent();
    if (m_state == State::NotOpen || m_state == State::Closed)
        return -1;
    if (!hasBytesAvailable() && m_state != State::Complete && m_state != State::Failed)
        blockUntilProgress();
    if (hasBufferedBody()) {
        std::size_t n = std::min(length, m_body.size() - m_bodyOffset);
        copy(n);
        m_bodyOffset += n;
        m_bodyBytesTaken += n;
        if (m_bodyOffset >= m_body.size()) { // all taken (or handed over whole)
            // A body read on demand from now on needs the buffer no more: what
            // came ahead with the head does not stay held beside the body.
            if (holdsBodyForDemand())
                core::Bytes().swap(m_body);
            else
                m_body.clear();
            m_bodyOffset = 0;
        } else if (m_bodyOffset > kMaxBufferedBodyBytes) {
            m_body.erase(m_body.begin(), m_body.begin() + static_cast<std::ptrdiff_t>(m_bodyOffset));
            m_bodyOffset = 0;
        }
        if (m_state == State::Receiving)
            updateWatch(); // reading may resume now that there is room
        return static_cast<ssize_t>(n);
    }
    while (readsBodyOnDemandNow()) {
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, m_parser.plainBodyBytesWanted()));
        ssize_t got = direct(n);
        if (got > 0)
            m_bodyBytesTaken += static_cast<std::uint64_t>(got);
        if (m_state == State::Receiving)
            updateWatch();
        // Found dry: a blocking read (no run loop) waits for bytes, as it
        // does when nothing is buffered; a scheduled one hears of them.
        if (got != 0 || n == 0 || m_state != State::Receiving || isScheduled())
            return got;
        blockUntilProgress();
    }
    if (m_state == State::Complete)
        return 0;
    return -1;
}

ssize_t HttpReadStream::read(std::uint8_t* buffer, std::size_t length) {
    return take(
        length, [&](std::size_t n) { std::memcpy(buffer, m_body.data() + m_bodyOffset, n); },
        [&](std::size_t n) { return readBodyDirectly(buffer, n); });
}

ssize_t HttpReadStream::readAppending(core::Bytes& into, std::size_t length) {
    return take(
        length,
        [&](std::size_t n) {
            if (into.empty() && m_bodyOffset == 0 && n == m_body.size() &&
                into.capacity() <= m_body.capacity()) {
                // Everything waiting goes to an empty body: the buffer itself
                // changes hands (the stream goes on with the body's old one).
                into.swap(m_body);
                return;
            }
            // Appended from a range: the new bytes are copied once, never zeroed first.
            const auto from = m_body.begin() + static_cast<std::ptrdiff_t>(m_bodyOffset);
            into.insert(into.end(), from, from + static_cast<std::ptrdiff_t>(n));
        },
        [&](std::size_t n) {
            // Read into the end of `into` itself, a piece at a time so that
            // little more is zeroed first than the socket holds (a plain
            // socket says how much that is); what a read did not fill goes
            // again.
            std::size_t total = 0;
            while (total < n) {
                std::size_t piece = std::min(n - total, kReadChunkBytes);
                if (std::optional<std::size_t> waiting = m_connection->bytesWaiting())
                    piece = std::min(piece, std::max(*waiting, kProbeReadBytes));
                const std::size_t before = into.size();
                into.resize(before + piece);
                ssize_t got = readBodyDirectly(into.data() + before, piece);
                into.resize(before + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
                if (got < 0 && total == 0)
                    return got;
                if (got <= 0)
                    break;
                total += static_cast<std::size_t>(got);
                if (static_cast<std::size_t>(got) < piece)
                    break; // dry, or the body ended
            }
            return static_cast<ssize_t>(total);
        });
}

ssize_t HttpReadStream::readBodyDirectly(std::uint8_t* buffer, std::size_t length) {
    // Reads until `length` or until the socket is dry: a TLS read stops at
    // the end of a record, and one more read is cheaper than another turn
    // of the run loop.
    std::size_t total = 0;
    while (total < length && m_state == State::Receiving) {
        std::size_t count = 0;
        HttpConnection::Io io = m_connection->read(buffer + total, length - total, count);
        if (io == HttpConnection::Io::Done && count > 0) {
            m_bodyReadDirectly = true;
            total += count;
            m_parser.plainBodyBytesRead(count);
            if (m_parser.isComplete())
                finishResponse();
            continue;
        }
        m_socketReadable = false;
        if (io == HttpConnection::Io::Done || io == HttpConnection::Io::WantRead ||
            io == HttpConnection::Io::WantWrite) {
            m_wantRead = io != HttpConnection::Io::WantWrite;
            m_wantWrite = io == HttpConnection::Io::WantWrite;
            break;
        }
        if (io == HttpConnection::Io::Closed) {
            m_peerClosed = true;
            if (m_parser.finishAtEndOfStream())
                finishResponse();
            else
                failAsConnectionLost();
        } else {
            fail(m_connection->error());
        }
        // Bytes read before a failure are the caller's; the error comes next.
        if (m_state == State::Failed && total == 0)
            return -1;
        break;
    }
    return static_cast<ssize_t>(total);
}

void HttpReadStream::blockUntilProgress() {
    while (true) {
        advance();
        if (hasBytesAvailable() || m_state == State::Complete || m_state == State::Failed ||
            m_state == State::Closed)
            return;
        if (m_connection && m_connection->hasBufferedBytes())
            continue;
        if (!m_connection || !m_connection->isOpen() || (!m_wantRead && !m_wantWrite))
            return;
        pollfd descriptor{m_connection->fd(),
                          static_cast<short>((m_wantRead ? POLLIN : 0) | (m_wantWrite ? POLLOUT : 0)), 0};
        if (::poll(&descriptor, 1, -1) < 0 && errno != EINTR)
            return;
        if (descriptor.revents & (POLLIN | POLLHUP | POLLERR))
            m_socketReadable = true;
    }
}

// ---- the state machine ----

void HttpReadStream::service() {
    m_threadCheck.assertCurrent();
    if (m_state == State::Closed || m_inCallback)
        return;
    std::shared_ptr<HttpReadStream> keepAlive = shared_from_this();
    advance();
    deliverEvents();
}

void HttpReadStream::advance() {
    // Bounded so that one fast connection cannot starve the rest of the loop.
    for (int round = 0; round < 64; ++round) {
        Step result = step();
        if (result != Step::Continue)
            break;
    }
    updateWatch();
}

HttpReadStream::Step HttpReadStream::step() {
    switch (m_state) {
    case State::Connecting:
        return stepConnecting();
    case State::SocksGreeting:
    case State::SocksConnect:
        return stepSocks();
    case State::TunnelConnect:
        return stepTunnel();
    case State::TlsHandshake:
        return stepHandshake();
    case State::Sending:
        return stepSending();
    case State::Receiving:
        return stepReceiving();
    default:
        m_wantRead = m_wantWrite = false;
        return Step::Stop;
    }
}

HttpReadStream::Step HttpReadStream::stepConnecting() {
    switch (m_connection->continueConnect()) {
    case HttpConnection::Io::Done:
        afterConnected();
        return Step::Continue;
    case HttpConnection::Io::WantWrite:
        m_wantRead = false;
        m_wantWrite = true;
        return Step::Wait; // possibly on the socket of the next address
    default:
        fail(m_connection->error());
        return Step::Stop;
    }
}

void HttpReadStream::afterConnected() {
    const HttpUrl& url = m_request->requestUrl();
    if (usable(m_socksProxy)) {
        // Greeting: version 5, one method, "no authentication".
        m_out = std::string("\x05\x01\x00", 3);
        m_outOffset = 0;
        m_in.clear();
        m_state = State::SocksGreeting;
        return;
    }
    if (m_tunnel) {
        std::string authority = url.hostIsIpv6() ? "[" + url.host() + "]" : url.host();
        authority += ":" + std::to_string(url.port());
        m_out = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
        for (const char* name : {"Proxy-Authorization", "User-Agent"}) {
            if (auto value = m_request->headerField(name))
                m_out += std::string(name) + ": " + *value + "\r\n";
        }
        m_out += "\r\n";
        m_outOffset = 0;
        m_parser = HttpResponseParser();
        m_parser.setRequestMethod("CONNECT");
        m_state = State::TunnelConnect;
        return;
    }
    if (url.isSecure()) {
        TlsOptions options;
        options.validatesCertificateChain = m_validatesCertificateChain;
        options.peerName = url.host();
        options.identity = m_identity;
        core::Error error;
        if (!m_connection->beginTls(options, &error)) {
            fail(error);
            return;
        }
        m_state = State::TlsHandshake;
        return;
    }
    startRequest();
}

HttpReadStream::Step HttpReadStream::stepSocks() {
    if (m_outOffset < m_out.size()) {
        Step sent = flushOut();
        if (sent != Step::Continue)
            return sent;
    }
    // Replies: greeting 2 bytes; connect reply 4 bytes, the bound address, 2 bytes of port.
    std::size_t wanted = 2;
    if (m_state == State::SocksConnect) {
        wanted = 4;
        if (m_in.size() >= 4) {
            unsigned char type = static_cast<unsigned char>(m_in[3]);
            std::size_t addressBytes = type == 1   ? 4
                                       : type == 4 ? 16
                                       : type == 3 && m_in.size() >= 5
                                           ? 1 + static_cast<unsigned char>(m_in[4])
                                           : 1;
            wanted = 4 + addressBytes + 2;
        }
    }
    if (m_in.size() < wanted) {
        Step got = receiveInto(false, wanted - m_in.size());
        if (got != Step::Continue)
            return got;
        return Step::Continue;
    }
    if (m_state == State::SocksGreeting) {
        if (m_in[0] != 5 || m_in[1] != 0) {
            fail(StreamError::make(StreamErrorKind::ConnectionFailure, "SOCKS proxy refused the greeting",
                                   StreamError::kProxyFailedCode));
            return Step::Stop;
        }
        const HttpUrl& url = m_request->requestUrl();
        std::string request("\x05\x01\x00", 3);
        in_addr v4{};
        in6_addr v6{};
        if (inet_pton(AF_INET, url.host().c_str(), &v4) == 1) {
            request += '\x01';
            request.append(reinterpret_cast<const char*>(&v4), 4);
        } else if (url.hostIsIpv6() && inet_pton(AF_INET6, url.host().c_str(), &v6) == 1) {
            request += '\x04';
            request.append(reinterpret_cast<const char*>(&v6), 16);
        } else {
            if (url.host().size() > 255) {
                fail(StreamError::make(StreamErrorKind::ConnectionFailure, "host name too long for SOCKS",
                                       StreamError::kProxyFailedCode));
                return Step::Stop;
            }
            request += '\x03';
            request += static_cast<char>(url.host().size());
            request += url.host();
        }
        request += static_cast<char>((url.port() >> 8) & 0xFF);
        request += static_cast<char>(url.port() & 0xFF);
        m_out = request;
        m_outOffset = 0;
        m_in.clear();
        m_state = State::SocksConnect;
        return Step::Continue;
    }
    if (m_in[0] != 5 || m_in[1] != 0) {
        fail(StreamError::make(StreamErrorKind::ConnectionFailure,
                               "SOCKS proxy could not connect (reply " +
                                   std::to_string(static_cast<unsigned char>(m_in[1])) + ")",
                               StreamError::kProxyFailedCode));
        return Step::Stop;
    }
    m_in.clear();
    m_socksProxy.reset(); // the tunnel stands; what follows is the request itself
    afterConnected();
    return Step::Continue;
}

HttpReadStream::Step HttpReadStream::stepTunnel() {
    if (m_outOffset < m_out.size()) {
        Step sent = flushOut();
        if (sent != Step::Continue)
            return sent;
    }
    Step got = receiveInto(true, kReadChunkBytes);
    if (m_state != State::TunnelConnect)
        return Step::Stop;
    if (!m_parser.isComplete() && !m_parser.isHeadComplete())
        return got;
    if (m_parser.statusCode() / 100 != 2) {
        // The proxy answered instead of opening the tunnel (a 407 asking for
        // credentials): that answer is the response.
        m_response = HttpMessage::createResponse(m_parser.statusCode(), m_parser.statusLine(),
                                                 m_parser.version(), m_parser.headers());
        m_state = State::Receiving;
        m_extraBytesAfterResponse = true; // never reuse a connection a proxy refused to tunnel
        if (m_parser.isComplete())
            finishResponse();
        return Step::Continue;
    }
    if (!m_body.empty() || m_extraBytesAfterResponse) {
        fail(StreamError::make(StreamErrorKind::ConnectionFailure,
                               "proxy sent data before the tunnel was used", StreamError::kProxyFailedCode));
        return Step::Stop;
    }
    m_parser = HttpResponseParser();
    m_parser.setRequestMethod(m_request->requestMethod());
    m_tunnel = false;
    afterConnected();
    return Step::Continue;
}

HttpReadStream::Step HttpReadStream::stepHandshake() {
    switch (m_connection->continueHandshake()) {
    case HttpConnection::Io::Done:
        startRequest();
        return Step::Continue;
    case HttpConnection::Io::WantRead:
        m_wantRead = true;
        m_wantWrite = false;
        return Step::Wait;
    case HttpConnection::Io::WantWrite:
        m_wantRead = false;
        m_wantWrite = true;
        return Step::Wait;
    default:
        fail(m_connection->error());
        return Step::Stop;
    }
}

bool HttpReadStream::prepareBody() {
    std::optional<std::uint64_t> declared;
    if (auto length = m_request->headerField("Content-Length")) {
        std::string text = core::text::trimWhitespace(*length);
        if (text.empty() || text.size() > 19 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            fail(StreamError::make(StreamErrorKind::ConnectionFailure,
                                   "request has a malformed Content-Length",
                                   StreamError::kBodyStreamFailedCode));
            return false;
        }
        declared = std::stoull(text);
    }
    auto bodyError = [&] {
        return StreamError::withUnderlying(StreamError::make(StreamErrorKind::ConnectionFailure,
                                                             "request body cannot be read",
                                                             StreamError::kBodyStreamFailedCode),
                                           m_bodyStream->streamError());
    };
    if (m_bodyStream) {
        if (m_bodyStream->streamStatus() == StreamStatus::NotOpen && !m_bodyStream->open()) {
            fail(bodyError());
            return false;
        }
        if (!declared) {
            // No chunked request bodies: without a length, the body is read
            // first to learn it.
            std::uint8_t buffer[16384];
            while (true) {
                ssize_t n = m_bodyStream->read(buffer, sizeof buffer);
                if (n < 0) {
                    fail(bodyError());
                    return false;
                }
                if (n == 0)
                    break;
                m_bodyChunk.insert(m_bodyChunk.end(), buffer, buffer + n);
            }
            m_bodyStream->close();
            m_bodyStream.reset();
            declared = m_bodyChunk.size();
        }
    } else if (!m_request->body().empty()) {
        m_bodyChunk = m_request->body();
        if (!declared)
            declared = m_bodyChunk.size();
        if (m_bodyChunk.size() > *declared)
            m_bodyChunk.resize(static_cast<std::size_t>(*declared));
    }
    m_bodyRemaining = declared.value_or(0);
    bool lengthNeeded = m_bodyRemaining > 0 && !m_request->headerField("Content-Length");
    m_requestHead = m_request->serializedRequestHead(
        m_absoluteForm, lengthNeeded ? std::optional<std::uint64_t>(m_bodyRemaining) : std::nullopt);
    return true;
}

void HttpReadStream::startRequest() {
    m_out = m_requestHead;
    m_outOffset = 0;
    m_state = State::Sending;
}

HttpReadStream::Step HttpReadStream::flushOut() {
    while (m_outOffset < m_out.size()) {
        std::size_t written = 0;
        HttpConnection::Io io =
            m_connection->write(reinterpret_cast<const std::uint8_t*>(m_out.data()) + m_outOffset,
                                m_out.size() - m_outOffset, written);
        if (io == HttpConnection::Io::Done) {
            m_outOffset += written;
            continue;
        }
        if (io == HttpConnection::Io::WantWrite || io == HttpConnection::Io::WantRead) {
            m_wantWrite = io == HttpConnection::Io::WantWrite;
            m_wantRead = io == HttpConnection::Io::WantRead;
            return Step::Wait;
        }
        fail(m_connection->error());
        return Step::Stop;
    }
    return Step::Continue;
}

HttpReadStream::Step HttpReadStream::stepSending() {
    // A server may answer before it has read the whole request (an early
    // error, a redirect): look for that whenever a write had to wait.
    if (m_wantRead && m_wantWrite) {
        Step early = receiveInto(true, kReadChunkBytes);
        if (m_state != State::Sending)
            return Step::Stop;
        if (m_parser.isComplete()) {
            m_extraBytesAfterResponse = true; // the rest of the request is still unsent
            finishResponse();
            return Step::Stop;
        }
        if (early == Step::Continue)
            return Step::Continue;
    }
    Step sent = flushOut();
    if (sent != Step::Continue) {
        if (sent == Step::Wait && m_wantWrite)
            m_wantRead = true;
        return sent;
    }
    while (m_bodyRemaining > 0) {
        if (m_bodyChunkOffset == m_bodyChunk.size()) {
            if (!m_bodyStream) {
                fail(StreamError::make(StreamErrorKind::ConnectionFailure,
                                       "request body is shorter than its Content-Length",
                                       StreamError::kBodyStreamFailedCode));
                return Step::Stop;
            }
            m_bodyChunk.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunkBytes, m_bodyRemaining)));
            m_bodyChunkOffset = 0;
            ssize_t n = m_bodyStream->read(m_bodyChunk.data(), m_bodyChunk.size());
            if (n <= 0) {
                m_bodyChunk.clear();
                core::Error error = StreamError::make(
                    StreamErrorKind::ConnectionFailure,
                    n < 0 ? "request body cannot be read" : "request body is shorter than its Content-Length",
                    StreamError::kBodyStreamFailedCode);
                fail(n < 0 ? StreamError::withUnderlying(error, m_bodyStream->streamError()) : error);
                return Step::Stop;
            }
            m_bodyChunk.resize(static_cast<std::size_t>(n));
        }
        std::size_t available = static_cast<std::size_t>(
            std::min<std::uint64_t>(m_bodyChunk.size() - m_bodyChunkOffset, m_bodyRemaining));
        std::size_t written = 0;
        HttpConnection::Io io =
            m_connection->write(m_bodyChunk.data() + m_bodyChunkOffset, available, written);
        if (io == HttpConnection::Io::Done) {
            m_bodyChunkOffset += written;
            m_bodyRemaining -= written;
            m_requestBytesWritten += written;
            continue;
        }
        if (io == HttpConnection::Io::WantWrite || io == HttpConnection::Io::WantRead) {
            m_wantWrite = true;
            m_wantRead = true;
            return Step::Wait;
        }
        fail(m_connection->error());
        return Step::Stop;
    }
    m_bodyChunk.clear();
    m_bodyChunkOffset = 0;
    if (m_bodyStream)
        m_bodyStream->close();
    m_requestSentWhole = true;
    m_state = State::Receiving;
    m_wantRead = true;
    m_wantWrite = false;
    if (m_parser.isComplete()) {
        finishResponse();
        return Step::Stop;
    }
    // The answer to what was just written is hardly there yet: a read now
    // would almost always find nothing, so the socket is left to say when it
    // has come (bytes a TLS session already holds are read at once).
    return m_connection->hasBufferedBytes() ? Step::Continue : Step::Wait;
}

namespace {

// The body length a response head announces, if it announces one.
std::optional<std::uint64_t> announcedLength(const HttpHeaderFields& headers) {
    std::optional<std::string> field = headers.value("Content-Length");
    if (!field)
        return std::nullopt;
    std::uint64_t length = 0;
    auto [end, failure] = std::from_chars(field->data(), field->data() + field->size(), length);
    if (failure != std::errc() || end != field->data() + field->size())
        return std::nullopt;
    return length;
}

// Sizes the body buffer once for what it may come to hold (`most` at
// most), so that a large body is not moved to a larger one again and again
// as it comes.
void reserveForAnnouncedBody(const HttpResponseParser& parser, core::Bytes& body, std::size_t most) {
    if (parser.isComplete() || !body.empty())
        return;
    if (std::optional<std::uint64_t> length = announcedLength(parser.headers()))
        body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, most)));
}

} // namespace

HttpReadStream::Step HttpReadStream::receiveInto(bool forParser, std::size_t limit) {
    std::uint8_t buffer[kReadChunkBytes];
    std::size_t count = 0;
    const std::size_t asked = std::min(limit, sizeof buffer);
    HttpConnection::Io io = m_connection->read(buffer, asked, count);
    // A read that did not fill its buffer most likely found the socket dry.
    m_socketReadable = io == HttpConnection::Io::Done && count == asked;
    switch (io) {
    case HttpConnection::Io::Done:
        if (count == 0)
            return Step::Continue;
        if (!forParser) {
            m_in.append(reinterpret_cast<const char*>(buffer), count);
            return Step::Continue;
        }
        {
            std::size_t used = m_parser.feed(buffer, count, m_body);
            if (m_parser.hasFailed()) {
                fail(StreamError::make(StreamErrorKind::ConnectionFailure,
                                       "cannot parse response: " + m_parser.failureReason(),
                                       StreamError::kCannotParseResponseCode));
                return Step::Stop;
            }
            if (used < count)
                m_extraBytesAfterResponse = true;
            if (m_parser.isHeadComplete() && !m_response && m_state != State::TunnelConnect) {
                m_response = HttpMessage::createResponse(m_parser.statusCode(), m_parser.statusLine(),
                                                         m_parser.version(), m_parser.headers());
                // A small body comes with the head or right after it: read
                // ahead, as a copy costs less than another turn of the loop.
                // Read on demand, the buffer holds no more than this one read.
                std::optional<std::uint64_t> length = announcedLength(m_parser.headers());
                m_bodyOnDemand = m_readsBodyOnDemand && (!length || *length >= kMinBodyBytesOnDemand);
                if (!m_bodyOnDemand)
                    reserveForAnnouncedBody(m_parser, m_body, kMaxBufferedBodyBytes + kReadChunkBytes);
            }
        }
        return Step::Continue;
    case HttpConnection::Io::Closed:
        m_peerClosed = true;
        if (forParser && m_state != State::TunnelConnect && m_parser.finishAtEndOfStream())
            return Step::Continue;
        if (forParser && (m_state != State::TunnelConnect ||
                          (m_parser.hasStarted() && m_parser.hasFailed() && m_parser.isHeadComplete()))) {
            failAsConnectionLost();
        } else {
            fail(StreamError::make(StreamErrorKind::ConnectionFailure, "the proxy closed the connection",
                                   StreamError::kProxyFailedCode));
        }
        return Step::Stop;
    case HttpConnection::Io::WantRead:
        m_wantRead = true;
        m_wantWrite = false;
        return Step::Wait;
    case HttpConnection::Io::WantWrite:
        m_wantRead = false;
        m_wantWrite = true;
        return Step::Wait;
    case HttpConnection::Io::Failed:
        break;
    }
    fail(m_connection->error());
    return Step::Stop;
}

void HttpReadStream::failAsConnectionLost() {
    if (m_parser.hasStarted() && m_parser.hasFailed() && m_parser.isHeadComplete()) {
        fail(StreamError::make(StreamErrorKind::ConnectionLost,
                               "the network connection was lost: " + m_parser.failureReason()));
    } else {
        // Nothing, or only part of a response, before the server closed. With
        // nothing received on a reused connection the server most likely had
        // dropped it while idle; with part of a response, or on a new
        // connection, the server may well have acted on the request.
        // responseStarted() and reusedConnection() tell the two apart.
        fail(StreamError::make(StreamErrorKind::ConnectionLost, "the network connection was lost"));
    }
}

HttpReadStream::Step HttpReadStream::stepReceiving() {
    if (holdsBodyForDemand()) {
        // The client reads the body itself, once it has taken what came with
        // the head; the socket is only watched.
        m_wantRead = true;
        m_wantWrite = false;
        return Step::Wait;
    }
    if (m_body.size() - m_bodyOffset >= kMaxBufferedBodyBytes) {
        // The client is behind; reading resumes when it takes bytes.
        m_wantRead = true;
        m_wantWrite = false;
        return Step::Wait;
    }
    Step result = receiveInto(true, kReadChunkBytes);
    if (m_state == State::Receiving && m_parser.isComplete()) {
        finishResponse();
        return Step::Stop;
    }
    return result;
}

void HttpReadStream::finishResponse() {
    m_state = State::Complete;
    m_wantRead = m_wantWrite = false;
    if (!m_response && m_parser.isHeadComplete())
        m_response = HttpMessage::createResponse(m_parser.statusCode(), m_parser.statusLine(),
                                                 m_parser.version(), m_parser.headers());
    refreshFdSource(); // the socket is no longer this stream's to watch
    bool reusable = m_connection && m_connection->isOpen() && m_attemptPersistentConnection &&
                    m_requestStreamID && !m_peerClosed && !m_extraBytesAfterResponse &&
                    m_bodyRemaining == 0 && m_parser.allowsConnectionReuse();
    // A body read on demand stops at its last byte, so bytes the server sent
    // after it (or its close) are still in the socket: looked for here, as the
    // reading ahead of a buffered body finds them.
    if (reusable && m_bodyReadDirectly && m_connection->hasPendingInput())
        reusable = false;
    if (reusable) {
        ++m_connection->responsesCarried;
        ConnectionPool::shared().checkIn(*m_requestStreamID, m_connection);
    } else {
        releaseConnection();
    }
}

void HttpReadStream::fail(core::Error error) {
    if (m_state == State::Failed || m_state == State::Complete || m_state == State::Closed)
        return;
    m_error = std::move(error);
    m_state = State::Failed;
    m_wantRead = m_wantWrite = false;
    refreshFdSource();
    releaseConnection();
}

void HttpReadStream::deliverEvents() {
    if (!m_client || m_modes.empty() || m_state == State::NotOpen || m_state == State::Closed)
        return;
    unsigned event = StreamEvent::kNone;
    if (hasBytesAvailable())
        event = StreamEvent::kHasBytesAvailable;
    else if (m_state == State::Complete && !m_endDelivered)
        event = StreamEvent::kEndEncountered;
    else if (m_state == State::Failed && !m_errorDelivered)
        event = StreamEvent::kErrorOccurred;
    if (event == StreamEvent::kNone)
        return;
    if (event == StreamEvent::kEndEncountered)
        m_endDelivered = true;
    if (event == StreamEvent::kErrorOccurred)
        m_errorDelivered = true;
    if ((m_clientEvents & event) == 0)
        return;

    std::uint64_t takenBefore = m_bodyBytesTaken;
    ClientCallback client = m_client; // the callback may replace or clear it
    m_inCallback = true;
    client(*this, event);
    m_inCallback = false;
    if (m_state == State::Closed)
        return;
    // Bytes the client left are reported again only if it took some this
    // time; otherwise new bytes or a reschedule will report them. An end or
    // an error its read came upon (reading on demand) is reported at once.
    const bool endOrErrorDue = !hasBytesAvailable() && ((m_state == State::Complete && !m_endDelivered) ||
                                                        (m_state == State::Failed && !m_errorDelivered));
    if (event == StreamEvent::kHasBytesAvailable && m_bodyBytesTaken == takenBefore && !endOrErrorDue)
        return;
    if (hasBytesAvailable() || endOrErrorDue)
        signalPump();
}

} // namespace net
