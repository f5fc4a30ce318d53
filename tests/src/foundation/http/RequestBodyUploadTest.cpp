/*
 * Sends a POST body through a throttled input stream to the test server and checks that it arrives
 * whole and that every byte was counted by the throttle. The read stream pulls the body from the
 * RequestInputStream, which asks the throttle how much it may hand out. The main loop drives the
 * transfer until the stream reports its end or an error.
 */
#include "core/RunLoop.h"
#include "foundation/http/RequestInputStream.h"
#include "net/HttpReadStream.h"
#include "support/MainLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace {

// Hands out a fixed allowance per read, as a throttle well over its limit does.
class TrickleThrottle final : public lirvo::RequestThrottle {
public:
    unsigned long allowance{0};
    unsigned long counted{0};
    bool isBandwidthThrottled() override { return true; }
    unsigned long maxUploadReadLength() override { return allowance; }
    // Adds up what the body stream reports, so the sum can be compared with the payload size.
    void incrementBandwidthUsedInLastSecond(unsigned long bytes) override { counted += bytes; }
    void performThrottling() override {}
};

} // namespace

TEST(RequestBodyUpload, TheReadStreamTakesTheBodyOnlyThroughTheThrottledStream) {
    support::TestHttpServer server;
    server.route("/upload", [](const support::TestHttpRequest& request) {
        return support::TestHttpReply::text(std::to_string(request.body.size()));
    });
    std::string payload(20000, 'p');
    // Every seventh byte gets another letter ('a', 'h', 'o', 'v', 'c' and so on), so a lost or
    // swapped part changes the text.
    for (std::size_t i = 0; i < payload.size(); i += 7)
        payload[i] = static_cast<char>('a' + i % 26);
    // With 999 the body needs at least 21 reads, since 20 of them bring only 19980 bytes.
    for (unsigned long allowance : {0ul, 999ul}) {
        SCOPED_TRACE(allowance);
        auto throttle = std::make_shared<TrickleThrottle>();
        throttle->allowance = allowance;
        auto body = lirvo::RequestInputStream::inputStreamWithData(core::bytesFromString(payload), throttle);
        auto message = net::HttpMessage::createRequest("POST", server.url("/upload"), "1.1");
        message->setHeaderField("Content-Length", std::to_string(payload.size()));
        auto stream = net::HttpReadStream::create(message, body);
        bool done = false;
        // The response is read and thrown away as it comes, so that the stream can reach its end.
        // End and error both stop the wait; the status check afterwards tells them apart.
        stream->setClient(net::StreamEvent::kEndEncountered | net::StreamEvent::kErrorOccurred |
                              net::StreamEvent::kHasBytesAvailable,
                          [&](net::HttpReadStream& s, unsigned event) {
                              std::uint8_t buffer[64];
                              if (event == net::StreamEvent::kHasBytesAvailable)
                                  s.read(buffer, sizeof buffer);
                              else
                                  done = true;
                          });
        stream->scheduleInRunLoop(core::RunLoop::main(), core::RunLoop::kDefaultMode);
        ASSERT_TRUE(stream->open());
        ASSERT_TRUE(support::spinMainUntil([&] { return done; }, 20));
        EXPECT_EQ(stream->streamStatus(), net::StreamStatus::AtEnd) << stream->streamError().message;
        EXPECT_EQ(server.lastRequest()->body, payload);
        EXPECT_EQ(stream->requestBytesWrittenCount(), payload.size());
        // One byte a read when nothing is allowed, the allowance otherwise.
        EXPECT_EQ(throttle->counted, payload.size());
    }
}
