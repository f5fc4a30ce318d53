/*
 * Turns the bytes of one HTTP response into a head and a body, through a state machine that feed()
 * drives and that can pause at any byte. Head, chunk-size and trailer lines are gathered by
 * takeLine() and handed to a parse method; body bytes are copied straight to the caller.
 * finishHead() picks the framing, and with it the next state. A chunked body then cycles through
 * ChunkSize, ChunkData and ChunkDataEnd until a zero size leads to the trailer.
 * plainBodyBytesRead() moves the same counters for bytes that bypass feed(), so both routes can
 * serve one body. The request method must be set before the head ends, because the framing depends
 * on it.
 */
#include "net/HttpResponseParser.h"

#include "core/Hex.h"
#include "core/Text.h"

#include <algorithm>
#include <limits>

namespace net {

namespace {

constexpr std::uint64_t kMaxBodyLength = std::numeric_limits<std::int64_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strips spaces and tabs only. The result is a view into the caller's text and must not outlive
// it; blank text gives an empty view.
std::string_view trimOws(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// True when the comma-separated list holds the token (case-insensitive).
bool listContains(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        // Without a comma, substr(0, npos) takes all that is left, so the last item needs no
        // separate case.
        std::string_view item = trimOws(list.substr(0, comma));
        if (core::text::equalsIgnoringCase(item, token))
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// "gzip, chunked" gives "chunked"; a list ending in a comma gives an empty item.
std::string_view lastListItem(std::string_view list) {
    std::size_t comma = list.rfind(',');
    return trimOws(comma == std::string_view::npos ? list : list.substr(comma + 1));
}

} // namespace

void HttpResponseParser::setRequestMethod(const std::string& method) {
    m_requestMethod = method;
}

// Returns false so that the parse methods can write "return fail(...)". The Failed state is final:
// feed() then takes no more bytes.
bool HttpResponseParser::fail(std::string reason) {
    m_state = State::Failed;
    m_failure = std::move(reason);
    return false;
}

// Clears what belongs to a single head. The count of interim responses stays, so its limit spans
// all heads of the exchange.
void HttpResponseParser::resetHead() {
    m_headBytes = 0;
    m_statusCode = 0;
    m_version.clear();
    m_statusLine.clear();
    m_headers = HttpHeaderFields();
    m_connectionClose = false;
    m_connectionKeepAlive = false;
    m_lengthAndChunked = false;
}

// False means either "more bytes needed" or "failed", so callers must look at m_state to tell them
// apart.
bool HttpResponseParser::takeLine(const std::uint8_t* data, std::size_t length, std::size_t& offset,
                                  std::size_t limit, std::string& line) {
    const std::uint8_t* start = data + offset;
    const std::uint8_t* end = data + length;
    const std::uint8_t* lf = std::find(start, end, static_cast<std::uint8_t>('\n'));
    std::size_t piece = static_cast<std::size_t>(lf - start);
    // Checked before appending, so the buffered line cannot grow past the limit.
    if (m_partialLine.size() + piece > limit) {
        fail("response line too long");
        return false;
    }
    m_partialLine.append(reinterpret_cast<const char*>(start), piece);
    // No line end yet: the piece is kept in m_partialLine and the next call goes on from there.
    if (lf == end) {
        offset = length;
        return false;
    }
    offset += piece + 1;
    line = std::move(m_partialLine);
    // A moved-from string has unspecified contents, so it is emptied explicitly before the next
    // line.
    m_partialLine.clear();
    // A line may end in CR LF or in LF alone. Just one CR is removed, so any other CR in the line
    // fails below.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.find('\r') != std::string::npos) {
        fail("stray carriage return in response line");
        return false;
    }
    return true;
}

std::size_t HttpResponseParser::feed(const std::uint8_t* data, std::size_t length, core::Bytes& body) {
    std::size_t offset = 0;
    if (length > 0)
        m_started = true;
    // Each pass must take at least one byte, change to a final state or return, or the loop would
    // not end.
    while (offset < length) {
        switch (m_state) {
        case State::Done:
        case State::Failed:
            return offset;
        case State::StatusLine:
        case State::HeaderLine:
        case State::Trailer: {
            std::size_t before = offset;
            // The clamp keeps the unsigned subtraction from wrapping. Trailer lines draw on the
            // same budget as the final head, since m_headBytes is not cleared in between.
            std::size_t headLeft = kMaxHeadBytes - std::min(kMaxHeadBytes, m_headBytes);
            std::string line;
            bool complete = takeLine(data, length, offset, headLeft, line);
            m_headBytes += offset - before;
            if (m_state == State::Failed)
                return offset;
            // takeLine() does not count the LF against its limit: with 10 bytes left, a 10-byte
            // line passes there and its LF makes 11, which is caught here.
            if (m_headBytes > kMaxHeadBytes) {
                fail("response head too large");
                return offset;
            }
            if (!complete)
                return offset;
            bool ok = true;
            if (m_state == State::StatusLine) {
                ok = parseStatusLine(line);
                if (ok)
                    m_state = State::HeaderLine;
            } else if (m_state == State::HeaderLine) {
                // The empty line ends the head, and finishHead() sets the next state itself; a
                // header line leaves the state as it is.
                ok = line.empty() ? finishHead() : parseHeaderLine(line);
            } else if (line.empty()) {
                m_state = State::Done;
            } else if (++m_trailerFields > kMaxHeaderFields) {
                ok = fail("too many trailer fields");
            } else if (line.find(':') == std::string::npos ||
                       !HttpHeaderFields::isValidName(std::string_view(line).substr(0, line.find(':')))) {
                // Trailers are checked but not kept: nothing downstream reads them.
                ok = fail("malformed trailer field");
            }
            if (!ok)
                return offset;
            break;
        }
        case State::ChunkSize: {
            std::string line;
            bool complete = takeLine(data, length, offset, kMaxChunkLineBytes, line);
            if (m_state == State::Failed || !complete)
                return offset;
            if (!parseChunkSize(line))
                return offset;
            break;
        }
        case State::Body:
        case State::ChunkData: {
            std::size_t available = length - offset;
            std::size_t take = available;
            // m_remaining is above 0 here, because a zero length or zero chunk size never enters
            // these states. Bytes past it stay for the next state, or untaken once the message is
            // done.
            if (m_framing != Framing::UntilClose)
                take = static_cast<std::size_t>(std::min<std::uint64_t>(available, m_remaining));
            body.insert(body.end(), data + offset, data + offset + take);
            offset += take;
            m_bodyBytes += take;
            if (m_framing != Framing::UntilClose) {
                m_remaining -= take;
                if (m_remaining == 0)
                    m_state = m_state == State::Body ? State::Done : State::ChunkDataEnd;
            }
            break;
        }
        case State::ChunkDataEnd: {
            std::string line;
            // The line should be empty. With the limit of 2, "X" before the line end is reported
            // as chunk data too long, while "XYZ" already fails in takeLine().
            bool complete = takeLine(data, length, offset, 2, line);
            if (m_state == State::Failed)
                return offset;
            if (!complete)
                return offset;
            if (!line.empty()) {
                fail("chunk data longer than its size");
                return offset;
            }
            m_state = State::ChunkSize;
            break;
        }
        }
    }
    // A head that ends exactly at the end of the bytes may already complete
    // a body-less message; nothing more to do here.
    return offset;
}

bool HttpResponseParser::parseStatusLine(const std::string& line) {
    // HTTP/x.y SP 3DIGIT [SP reason]
    if (line.size() < 12 || line.compare(0, 5, "HTTP/") != 0 || !isDigit(line[5]) || line[6] != '.' ||
        !isDigit(line[7]) || line[8] != ' ')
        return fail("malformed status line");
    if (line[5] != '1' || (line[7] != '0' && line[7] != '1'))
        return fail("unsupported HTTP version");
    if (!isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11]) || line[9] == '0')
        return fail("malformed status code");
    if (line.size() > 12 && line[12] != ' ')
        return fail("malformed status line");
    for (std::size_t i = 13; i < line.size(); ++i) {
        // Where char is signed, bytes above 0x7F would be negative and look like control
        // characters; the cast lets them through.
        unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return fail("control character in status line");
    }
    m_version = line.substr(0, 8);
    m_statusCode = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    m_statusLine = line;
    return true;
}

// Expects a non-empty line, as front() needs one; feed() sends empty lines to finishHead().
bool HttpResponseParser::parseHeaderLine(const std::string& line) {
    if (line.front() == ' ' || line.front() == '\t')
        return fail("folded header line");
    std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return fail("header line without a colon");
    std::string_view name(line.data(), colon);
    if (!HttpHeaderFields::isValidName(name))
        return fail("malformed header name");
    // Only the first colon splits the line: "X: a:b" has the value "a:b".
    std::string_view value = trimOws(std::string_view(line).substr(colon + 1));
    for (char ch : value) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return fail("control character in header value");
    }
    if (m_headers.size() >= kMaxHeaderFields)
        return fail("too many header fields");
    m_headers.add(std::string(name), std::string(value));
    return true;
}

bool HttpResponseParser::finishHead() {
    // Interim responses carry no body; the real one follows on the same connection.
    if (m_statusCode >= 100 && m_statusCode < 200) {
        if (m_statusCode == 101)
            return fail("unexpected protocol switch");
        if (++m_interimResponses > kMaxInterimResponses)
            return fail("too many interim responses");
        // Also zeroes m_headBytes, so the next head gets the full size budget. m_headComplete is
        // still false, so callers do not see an interim head as the response.
        resetHead();
        m_state = State::StatusLine;
        return true;
    }

    if (auto connection = m_headers.value("Connection")) {
        m_connectionClose = listContains(*connection, "close");
        m_connectionKeepAlive = listContains(*connection, "keep-alive");
    }

    std::optional<std::string> transferEncoding = m_headers.value("Transfer-Encoding");
    std::optional<std::string> contentLength = m_headers.value("Content-Length");
    std::uint64_t length = 0;
    if (contentLength) {
        // Decimal digits only; repeated fields must agree ("5, 5").
        std::string_view list = *contentLength;
        bool first = true;
        while (true) {
            std::size_t comma = list.find(',');
            std::string_view item = trimOws(list.substr(0, comma));
            // Nineteen digits stay below 2^64, so the sum below cannot wrap before it is compared
            // with kMaxBodyLength. An empty item, as in "5,", fails.
            if (item.empty() || item.size() > 19 || !std::all_of(item.begin(), item.end(), isDigit))
                return fail("malformed Content-Length");
            std::uint64_t n = 0;
            for (char c : item)
                n = n * 10 + static_cast<std::uint64_t>(c - '0');
            if (n > kMaxBodyLength)
                return fail("malformed Content-Length");
            // "5, 5" gives 5, "5, 6" fails.
            if (!first && n != length)
                return fail("conflicting Content-Length");
            length = n;
            first = false;
            if (comma == std::string_view::npos)
                break;
            list.remove_prefix(comma + 1);
        }
    }

    m_headComplete = true;
    // A tunnel that a proxy opened carries other bytes after its head.
    bool tunnelOpened = m_requestMethod == "CONNECT" && m_statusCode / 100 == 2;
    bool noBody = m_requestMethod == "HEAD" || m_statusCode == 204 || m_statusCode == 304 || tunnelOpened;
    // Tested before the framing fields, so a HEAD response with a Content-Length of 500 is done at
    // once. A malformed length has already failed above, even here.
    if (noBody) {
        m_framing = Framing::None;
        m_state = State::Done;
    } else if (transferEncoding) {
        // Transfer-Encoding wins over Content-Length. With "gzip, chunked" only the chunk framing
        // is removed and the body stays compressed.
        if (core::text::equalsIgnoringCase(lastListItem(*transferEncoding), "chunked")) {
            m_framing = Framing::Chunked;
            // Remembered so that allowsConnectionReuse() refuses a connection whose response gave
            // both framings.
            m_lengthAndChunked = contentLength.has_value();
            m_state = State::ChunkSize;
        } else {
            // Any other final coding can only end with the connection.
            m_framing = Framing::UntilClose;
            m_state = State::Body;
        }
    } else if (contentLength) {
        m_framing = Framing::Length;
        m_remaining = length;
        // A zero length must skip Body, which would wait for bytes that do not come.
        m_state = length == 0 ? State::Done : State::Body;
    } else {
        m_framing = Framing::UntilClose;
        m_state = State::Body;
    }
    return true;
}

// Reads hex digits up to the first other character, then checks but ignores any extension:
// "1A;x=y" gives 1 * 16 + 10 = 26.
bool HttpResponseParser::parseChunkSize(const std::string& line) {
    std::string_view text = line;
    std::size_t end = 0;
    std::uint64_t size = 0;
    while (end < text.size() && core::Hex::digitValue(text[end]) >= 0) {
        // At most 15 digits, leading zeros included, so the size stays below 2^60 and cannot
        // overflow.
        if (end >= 15)
            return fail("chunk size too large");
        size = size * 16 + static_cast<std::uint64_t>(core::Hex::digitValue(text[end]));
        ++end;
    }
    if (end == 0)
        return fail("malformed chunk size");
    std::string_view rest = trimOws(text.substr(end));
    if (!rest.empty() && rest.front() != ';')
        return fail("malformed chunk size");
    for (char ch : rest) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return fail("control character in chunk extension");
    }
    // The zero-size chunk has no data or line end of its own; trailer fields or the final empty
    // line follow directly.
    if (size == 0) {
        m_state = State::Trailer;
        return true;
    }
    m_remaining = size;
    m_state = State::ChunkData;
    return true;
}

std::uint64_t HttpResponseParser::plainBodyBytesWanted() const {
    if (m_state != State::Body)
        return 0;
    return m_framing == Framing::UntilClose ? std::numeric_limits<std::uint64_t>::max() : m_remaining;
}

void HttpResponseParser::plainBodyBytesRead(std::size_t count) {
    if (count == 0 || m_state != State::Body)
        return;
    m_bodyBytes += count;
    if (m_framing == Framing::UntilClose)
        return;
    // The clamp keeps m_remaining from wrapping if the count is larger than what was left.
    m_remaining -= std::min<std::uint64_t>(count, m_remaining);
    if (m_remaining == 0)
        m_state = State::Done;
}

bool HttpResponseParser::finishAtEndOfStream() {
    if (m_state == State::Done)
        return true;
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        m_state = State::Done;
        return true;
    }
    // A message that failed earlier keeps its first reason.
    if (m_state != State::Failed)
        fail(m_started ? "connection closed before the response was complete"
                       : "connection closed before any response");
    return false;
}

// A connection can be reused only if the message ended by its own framing. "close" outweighs
// "keep-alive" when both are listed; without either, HTTP/1.1 allows reuse and HTTP/1.0 does not.
bool HttpResponseParser::allowsConnectionReuse() const {
    if (m_state != State::Done || m_framing == Framing::UntilClose || m_lengthAndChunked)
        return false;
    if (m_connectionClose)
        return false;
    return m_version == "HTTP/1.1" || m_connectionKeepAlive;
}

} // namespace net
