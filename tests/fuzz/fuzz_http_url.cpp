// The request engine's URL reader on any text: a URL it takes can only yield
// parts that are safe on the wire (no white space or control bytes in the
// host or the target, a port in range), and its absolute form reads back to
// the same parts.
#include "fuzz/FuzzCheck.h"
#include "net/HttpUrl.h"

#include <cstdint>
#include <string_view>

namespace {

using fuzzing::check;

bool wireSafe(std::string_view text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<net::HttpUrl> url = net::HttpUrl::parse(text);
    if (!url)
        return 0;
    check(url->scheme() == "http" || url->scheme() == "https");
    check(!url->host().empty());
    check(wireSafe(url->host()));
    check(url->port() >= 0 && url->port() <= 65535);
    check(!url->pathAndQuery().empty() && url->pathAndQuery().front() == '/');
    check(wireSafe(url->pathAndQuery()));
    check(!url->path().empty());
    check(wireSafe(url->hostHeader()));
    (void)url->hostIsIpLiteral();
    const std::string absolute = url->absoluteForm();
    std::optional<net::HttpUrl> again = net::HttpUrl::parse(absolute);
    check(again.has_value());
    check(again->scheme() == url->scheme());
    check(again->host() == url->host());
    check(again->port() == url->port());
    check(again->pathAndQuery() == url->pathAndQuery());
    return 0;
}
