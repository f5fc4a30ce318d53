/*
 * Checks a body stream that asks a throttle how many bytes each read may take, tells it what was
 * asked for and passes the wrapped stream's results and errors on. Tests share the fake throttle
 * with the stream, so a limit set through the test's pointer steers later reads and the counters
 * show what the stream reported. The fake's usage only grows, so each test plays out within one
 * period.
 */
#include "foundation/http/RequestInputStream.h"

#include <gtest/gtest.h>

#include <vector>

using lirvo::RequestInputStream;

namespace {

// A throttle with a per-second limit, an allowance of a quarter of it per
// read, and the usage it has been told about.
class FakeThrottle final : public lirvo::RequestThrottle {
public:
    unsigned long limit{0};
    unsigned long used{0};
    int throttlingChecks{0};

    bool isBandwidthThrottled() override { return limit > 0; }
    unsigned long maxUploadReadLength() override {
        unsigned long allowance = limit / 4;
        // The subtraction is unsigned, so usage above the limit has to give 0 first: 1000 - 1001
        // would wrap round to a huge allowance.
        if (limit > 0 && used + allowance > limit)
            allowance = used > limit ? 0 : limit - used;
        return allowance;
    }
    void incrementBandwidthUsedInLastSecond(unsigned long bytes) override { used += bytes; }
    void performThrottling() override { ++throttlingChecks; }
};

} // namespace

TEST(RequestInputStream, ThrottledReadsTakeTheAllowanceAndNeverZero) {
    auto throttle = std::make_shared<FakeThrottle>();
    throttle->limit = 1000;
    auto stream = RequestInputStream::inputStreamWithData(core::Bytes(100000, 'x'), throttle);
    ASSERT_TRUE(stream->open());
    std::vector<std::uint8_t> buffer(65536);
    std::vector<ssize_t> reads;
    for (int i = 0; i < 6; ++i)
        reads.push_back(stream->read(buffer.data(), buffer.size()));
    // 250 four times uses the 1000 bytes of the period; then 1 byte a read.
    EXPECT_EQ(reads, (std::vector<ssize_t>{250, 250, 250, 250, 1, 1}));
    // Four reads of 250 and two of 1: the single bytes are counted too, which takes usage past the
    // limit.
    EXPECT_EQ(throttle->used, 1002u);
    EXPECT_EQ(throttle->throttlingChecks, 6);
}

TEST(RequestInputStream, UnthrottledReadsAreCountedAndPassedOn) {
    auto throttle = std::make_shared<FakeThrottle>();
    auto stream = RequestInputStream::inputStreamWithData(core::bytesFromString("hello body"), throttle);
    ASSERT_TRUE(stream->open());
    std::vector<std::uint8_t> buffer(64);
    EXPECT_EQ(stream->read(buffer.data(), 4), 4);
    EXPECT_EQ(stream->read(buffer.data() + 4, 64), 6);
    EXPECT_EQ(stream->read(buffer.data(), 64), 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 10), "hello body");
    // Counted before each read, as asked, whatever it then returned.
    EXPECT_EQ(throttle->used, 4u + 64u + 64u);
    EXPECT_EQ(throttle->throttlingChecks, 0);
    EXPECT_EQ(stream->streamStatus(), net::StreamStatus::AtEnd);
}

TEST(RequestInputStream, ReadErrorsOfTheWrappedStreamPassUnchanged) {
    auto stream = RequestInputStream::inputStreamWithFileAtPath("/nonexistent/body", {});
    EXPECT_FALSE(stream->open());
    std::uint8_t byte = 0;
    // A negative count, since 0 would look like the end of the body.
    EXPECT_LT(stream->read(&byte, 1), 0);
    EXPECT_EQ(stream->streamStatus(), net::StreamStatus::Error);
    EXPECT_EQ(stream->streamError().domain, "NSPOSIXErrorDomain");
}

TEST(RequestInputStream, AGoneRequestLeavesReadsUnthrottled) {
    auto throttle = std::make_shared<FakeThrottle>();
    throttle->limit = 1000;
    auto stream = RequestInputStream::inputStreamWithData(core::Bytes(5000, 'y'), throttle);
    // Drops the last owner outside the stream. A live throttle would allow 250 bytes, so the full
    // 4096 shows that the stream does not keep it alive.
    throttle.reset();
    ASSERT_TRUE(stream->open());
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_EQ(stream->read(buffer.data(), buffer.size()), 4096);
}
