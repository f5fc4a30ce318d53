// The rules the request engine reads a response head by: the charset of
// "Content-Type", the body length of "Content-Length" and whether the
// connection may carry another request ("Connection", "Keep-Alive"), on any
// text. The input is split at its first two 0x00 bytes into the three
// header values. No crash, and every answer is one the engine can act on.
#include "foundation/http/ResponseHeaderRules.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

using fuzzing::check;
using lirvo::ResponseHeaderRules;

std::string_view nextPart(std::string_view& rest) {
    std::size_t end = rest.find('\0');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static constexpr const char* kVersions[] = {"HTTP/1.1", "HTTP/1.0", "HTTP/0.9", ""};
    const std::uint8_t mode = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view first = nextPart(rest);
    std::string_view second = nextPart(rest);
    std::string_view third = rest;

    ResponseHeaderRules::ContentType type = ResponseHeaderRules::parseContentType(first);
    check(type.mimeType.size() <= first.size());

    if (std::optional<std::uint64_t> length = ResponseHeaderRules::parseContentLength(first)) {
        check(!first.empty());
        for (char c : first)
            check(c >= '0' && c <= '9');
    }

    std::optional<std::string_view> connection;
    if (mode & 1)
        connection = second;
    std::optional<std::string_view> keepAliveHeader;
    if (mode & 2)
        keepAliveHeader = third;
    ResponseHeaderRules::KeepAlive keepAlive =
        ResponseHeaderRules::keepAlive(kVersions[(mode >> 2) % 4], connection, keepAliveHeader);
    if (keepAlive.timeoutSeconds) {
        check(keepAlive.reusable);
        check(!std::isnan(*keepAlive.timeoutSeconds));
    }
    return 0;
}
