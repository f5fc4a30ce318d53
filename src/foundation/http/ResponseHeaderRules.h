#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

// How the request engine reads the parts of a response head that decide
// what it does next: the body's text encoding, its announced length, and
// whether the connection may carry another request.
class ResponseHeaderRules final {
public:
    ResponseHeaderRules() = delete;

    struct ContentType {
        std::string mimeType;
        // The string encoding the charset names; none without a charset or
        // for a name the registry does not know.
        std::optional<std::uint32_t> encoding;
    };
    // "text/html; charset=utf-8" and the like: the MIME type before the first
    // ";" (trimmed) and the charset after a "charset=" found in any case,
    // up to the next ";".
    static ContentType parseContentType(std::string_view contentType);

    // The announced body length: decimal digits only ("010" is ten); none for
    // anything else.
    static std::optional<std::uint64_t> parseContentLength(std::string_view text);

    struct KeepAlive {
        bool reusable{false};
        // Seconds an idle connection stays usable, when the server said.
        std::optional<double> timeoutSeconds;
    };
    // The response's version ("HTTP/1.0"), its "Connection" and its
    // "Keep-Alive" header (absent ones empty): HTTP/1.1, or 1.0 with
    // "keep-alive", unless "close"; with a "Keep-Alive" header only when it
    // allows at least 6 more requests ("max=") and then for its "timeout=".
    static KeepAlive keepAlive(std::string_view version, std::optional<std::string_view> connection,
                               std::optional<std::string_view> keepAliveHeader);
};

} // namespace lirvo
