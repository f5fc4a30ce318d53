// What a proxy answers before the request goes through it, on any bytes: a
// SOCKS5 proxy's greeting and connect replies, or an HTTP proxy's answer to
// CONNECT (then what follows in the tunnel). A loopback peer made once
// plays the proxy: it sends the input (less its first byte, which picks the
// proxy kind and the target) and closes its side. The stream must end in a
// body, an error or a proxy's own answer, never a crash, a hang or a read
// past what came.
#include "fuzz/FuzzCheck.h"
#include "net/HttpMessage.h"
#include "net/HttpReadStream.h"
#include "support/TestSockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace {

using fuzzing::check;

constexpr const char* kTargets[] = {
    "http://hotel.example.test/utf-8/hotel/list.php?city=0101",
    "http://10.1.2.3:8080/",
    "http://[2001:db8::1]/x",
    "https://secure.example.test:8443/pay",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::uint16_t port = 0;
    static const int listener = support::sockets::listenOnLoopback(port);
    check(listener >= 0);
    if (size == 0)
        return 0;
    const bool socks = !(data[0] & 1);
    const char* target = kTargets[(data[0] >> 1) % std::size(kTargets)];
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);

    std::atomic<bool> done{false};
    std::thread proxy(support::sockets::answerOnce, listener, std::cref(reply), std::cref(done));

    auto request = net::HttpMessage::createRequest("GET", target, "HTTP/1.1");
    check(request != nullptr);
    auto stream = net::HttpReadStream::create(request);
    check(stream != nullptr);
    stream->setAttemptPersistentConnection(false);
    const net::ProxyServer server{"127.0.0.1", port};
    if (socks)
        stream->setSocksProxy(server);
    else
        stream->setHttpProxy(server, server);
    std::uint64_t bodyBytes = 0;
    if (stream->open()) {
        std::uint8_t buffer[16384];
        while (true) {
            ssize_t n = stream->read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            bodyBytes += static_cast<std::uint64_t>(n);
        }
    }
    check(bodyBytes <= reply.size());
    if (stream->streamStatus() == net::StreamStatus::Error)
        check(!stream->streamError().message.empty());
    stream->close();
    done = true;
    proxy.join();
    return 0;
}
