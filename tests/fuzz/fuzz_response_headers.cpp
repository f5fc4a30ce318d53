// The rules the request engine reads a response head by: the charset of
// "Content-Type", the body length of "Content-Length" and whether the
// connection may carry another request ("Connection", "Keep-Alive"), on any
// text. The input is split at its first two 0x00 bytes into the three
// header values. Then a loopback server sends them in a response's head
// (without their line breaks; the first as both "Content-Type" and
// "Content-Length", the others when the first byte's bits ask), a few body
// bytes and its close, and a request reads it as any reply. No crash, every
// answer is one the engine can act on, and the request ends in a response
// or an error.
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/ResponseHeaderRules.h"
#include "fuzz/FuzzCheck.h"
#include "support/TestSockets.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

using fuzzing::check;
using lirvo::ResponseHeaderRules;

std::string_view nextPart(std::string_view& rest) {
    std::size_t end = rest.find('\0');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

// The value as a header line carries it: line breaks and NULs left out.
std::string onOneLine(std::string_view value) {
    std::string line;
    for (char c : value)
        if (c != '\r' && c != '\n' && c != '\0')
            line += c;
    return line;
}

// A request of the engine reads the head, its length and its keep-alive from a server that sends them.
void readByARequest(const char* version, std::string_view first, std::optional<std::string_view> connection,
                    std::optional<std::string_view> keepAlive) {
    static std::uint16_t port = 0;
    static const int listener = support::sockets::listenOnLoopback(port);
    check(listener >= 0);
    std::string reply = std::string(*version ? version : "HTTP/1.1") + " 200 OK\r\n";
    reply += "Content-Type: " + onOneLine(first) + "\r\n";
    reply += "Content-Length: " + onOneLine(first) + "\r\n";
    if (connection)
        reply += "Connection: " + onOneLine(*connection) + "\r\n";
    if (keepAlive)
        reply += "Keep-Alive: " + onOneLine(*keepAlive) + "\r\n";
    reply += "\r\n0123456789";
    std::atomic<bool> done{false};
    std::thread server(support::sockets::answerOnce, listener, std::cref(reply), std::cref(done));
    auto request = lirvo::HTTPRequest::requestWithURL("http://127.0.0.1:" + std::to_string(port) + "/head");
    request->setTimeOutSeconds(5);
    request->setShouldAttemptPersistentConnection(false);
    request->startSynchronous();
    check(request->error().has_value() || request->responseStatusCode() == 200);
    if (!request->error())
        check(request->totalBytesRead() <= 10);
    done = true;
    server.join();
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
    readByARequest(kVersions[(mode >> 2) % 4], first, connection, keepAliveHeader);
    return 0;
}
