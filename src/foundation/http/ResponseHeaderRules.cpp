/*
 * Turns the text of response header fields into values the HTTP engine can act on: a media type
 * with its encoding, a body length, and whether a connection may be used again. The functions work
 * on the text passed in and share no state, so they may be called in any order. Malformed input
 * raises no error: it yields an empty optional, a zero or a result field left unset.
 */
#include "foundation/http/ResponseHeaderRules.h"

#include "core/Text.h"
#include "net/CharsetRegistry.h"

#include <limits>

namespace lirvo {

namespace {

// Where `needle` starts in `text` at or after `from`, ignoring ASCII case;
// npos when it does not occur.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.size() > text.size())
        return std::string_view::npos;
    // A `from` at or past the end of the text runs no pass and gives npos, so callers may pass a
    // position just behind a match or the text's own size.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (core::text::equalsIgnoringCase(text.substr(i, needle.size()), needle))
            return i;
    }
    return std::string_view::npos;
}

// A whole number at `position` after optional white space, as a scanner
// reads one; 0 when there is none.
long long scanNumber(std::string_view text, std::size_t position) {
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+'))
        negative = text[position++] == '-';
    long long value = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        // Stops before a further digit could overflow, keeping the digits read so far. Since the
        // value never passes the maximum, negating it below cannot overflow either.
        if (value > (std::numeric_limits<long long>::max() - 9) / 10)
            break;
        value = value * 10 + (text[position] - '0');
    }
    return negative ? -value : value;
}

} // namespace

ResponseHeaderRules::ContentType ResponseHeaderRules::parseContentType(std::string_view contentType) {
    ContentType result;
    std::size_t semicolon = contentType.find(';');
    // Without a parameter part, or with nothing before the semicolon, the whole trimmed text
    // becomes the type.
    if (semicolon == std::string_view::npos || semicolon == 0) {
        result.mimeType = core::text::trimWhitespaceAndNewlines(contentType);
        return result;
    }
    result.mimeType = core::text::trimWhitespaceAndNewlines(contentType.substr(0, semicolon));
    static constexpr std::string_view kCharset = "charset=";
    std::size_t charset = findIgnoringCase(contentType, kCharset, semicolon + 1);
    if (charset == std::string_view::npos)
        return result;
    std::string_view rest = contentType.substr(charset + kCharset.size());
    std::string_view name = rest.substr(0, rest.find(';'));
    std::uint32_t encoding = net::CharsetRegistry::encodingForIanaName(name);
    // An unknown charset name leaves the encoding as it was, the same as a header that names none.
    if (encoding != net::StringEncoding::kInvalid)
        result.encoding = encoding;
    return result;
}

std::optional<std::uint64_t> ResponseHeaderRules::parseContentLength(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot wrap: after 1844674407370955161 a 5 still
        // fits 64 bits, while a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

ResponseHeaderRules::KeepAlive
ResponseHeaderRules::keepAlive(std::string_view version, std::optional<std::string_view> connection,
                               std::optional<std::string_view> keepAliveHeader) {
    KeepAlive result;
    std::string lowered = connection ? core::text::toLowerAscii(*connection) : std::string();
    // Any version other than exactly HTTP/1.0 counts as persistent; HTTP/1.0 needs an explicit
    // keep-alive.
    bool persistentVersion = version != "HTTP/1.0" || lowered == "keep-alive";
    if (!persistentVersion || lowered == "close")
        return result;
    if (!keepAliveHeader) {
        result.reusable = true;
        return result;
    }
    // Read as a scanner reads it: up to "timeout=" and its number, then on
    // from there up to "max=" and its number; a missing one counts 0.
    std::string_view text = *keepAliveHeader;
    static constexpr std::string_view kTimeout = "timeout=";
    static constexpr std::string_view kMax = "max=";
    long long timeout = 0;
    std::size_t position = findIgnoringCase(text, kTimeout, 0);
    if (position == std::string_view::npos) {
        // Starting at the end makes the search for max= find nothing, so a header without timeout=
        // counts 0 for both.
        position = text.size();
    } else {
        position += kTimeout.size();
        timeout = scanNumber(text, position);
    }
    long long max = 0;
    std::size_t maxAt = findIgnoringCase(text, kMax, position);
    if (maxAt != std::string_view::npos)
        max = scanNumber(text, maxAt + kMax.size());
    // "timeout=5, max=100" gives a reusable connection with 5 seconds; "timeout=5" alone has a max
    // of 0 and returns the result untouched.
    if (max >= 6) {
        result.reusable = true;
        result.timeoutSeconds = static_cast<double>(timeout);
    }
    return result;
}

} // namespace lirvo
