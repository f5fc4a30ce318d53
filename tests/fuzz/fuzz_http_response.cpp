// Feeds arbitrary bytes to the HTTP response parser in arbitrary pieces: it
// must end in a complete message or a failure with a reason, never a crash,
// a hang or unbounded memory.
#include "net/HttpResponseParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static const char* kMethods[] = {"GET", "HEAD", "POST", "CONNECT"};
    const std::size_t piece = 1 + data[0] % 64;
    net::HttpResponseParser parser;
    parser.setRequestMethod(kMethods[data[1] % 4]);
    data += 2;
    size -= 2;

    core::Bytes body;
    std::size_t offset = 0;
    while (offset < size && !parser.isComplete() && !parser.hasFailed()) {
        std::size_t n = piece < size - offset ? piece : size - offset;
        std::size_t used = parser.feed(data + offset, n, body);
        if (used > n)
            std::abort();
        offset += n;
    }
    if (!parser.isComplete() && !parser.hasFailed())
        parser.finishAtEndOfStream();
    if (parser.hasFailed() && parser.failureReason().empty())
        std::abort();
    if (body.size() != parser.bodyBytesRead())
        std::abort();
    if (parser.isHeadComplete()) {
        (void)parser.headers().dictionary();
        (void)parser.allowsConnectionReuse();
        if (parser.statusCode() < 100 || parser.statusCode() > 999)
            std::abort();
    }
    return 0;
}
