/*
 * Helpers for tests that read an HTTP response through a stream. makeStream() builds the request
 * and its stream; StreamRun takes the stream, registers a callback and gathers body, events and
 * outcome while the main loop spins. A test calls run() for the whole course, or attach(), the
 * stream's open() and finish() itself when it has to step in midway.
 */
#pragma once

#include "core/RunLoop.h"
#include "net/HttpReadStream.h"
#include "support/MainLoop.h"

#include <memory>
#include <string>
#include <vector>

// Drives one read stream on the main run loop the way the HTTP engine does:
// scheduled in the default mode, reading a chunk per "bytes available".
struct StreamRun {
    std::shared_ptr<net::HttpReadStream> stream;
    std::string body;
    std::vector<unsigned> events;
    bool ended{false};
    bool failed{false};
    core::Error error;
    std::size_t readChunk{16384};
    bool onDemand{false};  // the body read from the socket at each read (setReadsBodyOnDemand)
    bool appending{false}; // read with readAppending() onto `appended`, not into a buffer
    core::Bytes appended;

    explicit StreamRun(std::shared_ptr<net::HttpReadStream> s)
        : stream(std::move(s)) {}

    // The callback keeps `this`, so the StreamRun must stay where it is, alive, for as long as the
    // stream can report events. onDemand is passed on here and must be set before; readChunk and
    // appending are looked up at each event.
    void attach() {
        stream->setClient(net::StreamEvent::kHasBytesAvailable | net::StreamEvent::kErrorOccurred |
                              net::StreamEvent::kEndEncountered,
                          [this](net::HttpReadStream& s, unsigned event) {
                              events.push_back(event);
                              if (event == net::StreamEvent::kHasBytesAvailable && appending) {
                                  ssize_t n = s.readAppending(appended, readChunk);
                                  // The new bytes are the last n of `appended`: with 100 there
                                  // before and n = 20, bytes 100 to 119 are copied. That keeps
                                  // `body` the same in both ways of reading.
                                  if (n > 0)
                                      body.append(appended.end() - n, appended.end());
                              } else if (event == net::StreamEvent::kHasBytesAvailable) {
                                  std::vector<std::uint8_t> buffer(readChunk);
                                  ssize_t n = s.read(buffer.data(), buffer.size());
                                  // Zero or a negative count adds nothing; the end and errors are
                                  // taken from their own events.
                                  if (n > 0)
                                      body.append(reinterpret_cast<const char*>(buffer.data()),
                                                  static_cast<std::size_t>(n));
                              } else if (event == net::StreamEvent::kEndEncountered) {
                                  ended = true;
                              } else if (event == net::StreamEvent::kErrorOccurred) {
                                  failed = true;
                                  error = s.streamError();
                              }
                          });
        stream->setReadsBodyOnDemand(onDemand);
        stream->scheduleInRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
    }

    // Opens the stream and runs the main loop until it ended or failed.
    bool run(double timeoutSeconds = 5) {
        // False means that open() refused or the time ran out. A stream that failed gives true, so
        // callers check `ended` or `failed` afterwards.
        attach();
        if (!stream->open())
            return false;
        return finish(timeoutSeconds);
    }
    bool finish(double timeoutSeconds = 5) {
        return support::spinMainUntil([this] { return ended || failed; }, timeoutSeconds);
    }
    // 0 stands for "no response header yet", which no real status equals.
    int status() const { return stream->responseHeader() ? stream->responseHeader()->statusCode() : 0; }
};

// Gives null when no request can be made from the method and URL; StreamRun would dereference that
// null in attach().
inline std::shared_ptr<net::HttpReadStream>
makeStream(const std::string& method, const std::string& url,
           const std::vector<std::pair<std::string, std::string>>& headers = {},
           std::shared_ptr<net::InputStream> body = nullptr) {
    auto message = net::HttpMessage::createRequest(method, url, "1.1");
    if (!message)
        return nullptr;
    for (const auto& [name, value] : headers)
        message->setHeaderField(name, value);
    return net::HttpReadStream::create(message, std::move(body));
}
