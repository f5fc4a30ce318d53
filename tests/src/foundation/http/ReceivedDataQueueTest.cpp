#include "foundation/http/ReceivedDataQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

// The bytes of a body numbered so that any lost, doubled or swapped byte shows.
core::Bytes numbered(std::size_t length) {
    core::Bytes body(length);
    for (std::size_t i = 0; i < length; ++i)
        body[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xff);
    return body;
}

void takeInto(ReceivedDataQueue& queue, std::uint64_t batch, core::Bytes& out) {
    for (const core::Bytes& piece : queue.take(batch)) {
        EXPECT_LE(piece.size(), ReceivedDataQueue::kPieceBytes);
        EXPECT_FALSE(piece.empty());
        out.insert(out.end(), piece.begin(), piece.end());
    }
}

TEST(ReceivedDataQueueTest, BytesWaitInOrderInPiecesThatNeverHoldMoreThanTheLimitLeaves) {
    // Reads of any size, nothing else queued for the main thread, which takes
    // nothing until the end: one batch, whose bytes come out whole and in
    // order, no piece over kPieceBytes, and the room held never more than the
    // limit (nor, past the small first pieces, more than the bytes and one piece).
    struct Case {
        std::size_t read;  // bytes a read brings
        std::size_t limit; // bytes the request may hand on in all
        std::size_t body;  // bytes sent (at most the limit)
    };
    const std::size_t mib = 1 << 20;
    for (const Case& c : std::vector<Case>{
             {1, 100000, 100000},           // byte by byte
             {100, 8 * mib, 8 * mib},       // small reads up to the limit
             {16384, 8 * mib, 8 * mib},     // the usual read
             {16384, 8 * mib + 5, 8 * mib}, // a limit that is no multiple of a piece
             {200000, 8 * mib, 8 * mib},    // reads larger than a piece
             {777, 1000, 1000},             // a body smaller than the first piece
             {3000, 1 << 30, 5000},         // a far limit, a small body
         }) {
        SCOPED_TRACE("read " + std::to_string(c.read) + " limit " + std::to_string(c.limit));
        ReceivedDataQueue queue;
        const core::Bytes body = numbered(c.body);
        std::vector<std::uint64_t> batches;
        std::size_t mostHeld = 0;
        for (std::size_t at = 0; at < body.size(); at += c.read) {
            const std::size_t n = std::min(c.read, body.size() - at);
            if (std::uint64_t batch = queue.append(body.data() + at, n, c.limit - at, 7)) {
                batches.push_back(batch);
                queue.queued(batch, 7);
            }
            mostHeld = std::max(mostHeld, queue.heldBytes());
        }
        ASSERT_EQ(batches.size(), 1u); // one task for everything waiting
        EXPECT_EQ(queue.waitingBytes(), body.size());
        EXPECT_LE(mostHeld, c.limit);
        EXPECT_LE(mostHeld, body.size() + ReceivedDataQueue::kPieceBytes);
        core::Bytes out;
        takeInto(queue, batches[0], out);
        EXPECT_TRUE(out == body);
        EXPECT_EQ(queue.waitingBytes(), 0u);
        EXPECT_EQ(queue.heldBytes(), 0u);
    }
}

TEST(ReceivedDataQueueTest, AReportQueuedBetweenReadsOrATakingStartsANewBatch) {
    // Bytes join the queued batch only while nothing else was queued for the
    // main thread since its task: a report queued in between (a new
    // response's head, a redirect) keeps its place before the bytes read
    // after it. A batch already taken is not joined either. Each task takes
    // its own batch and those before it, never a later one.
    ReceivedDataQueue queue;
    const core::Bytes body = numbered(300000);
    std::uint64_t queuedCount = 100;
    std::vector<std::uint64_t> batches;
    auto read = [&](std::size_t at, std::size_t n) {
        if (std::uint64_t batch = queue.append(body.data() + at, n, body.size() - at, queuedCount)) {
            batches.push_back(batch);
            queue.queued(batch, ++queuedCount); // its own task
        }
    };
    read(0, 10000);
    read(10000, 10000); // joins
    ++queuedCount;      // a report queued for the main thread
    read(20000, 10000); // a batch of its own
    read(30000, 20000); // joins that one
    ASSERT_EQ(batches.size(), 2u);
    core::Bytes out;
    takeInto(queue, batches[0], out); // the first task: the first batch only
    EXPECT_TRUE(out == core::Bytes(body.begin(), body.begin() + 20000));
    EXPECT_EQ(queue.waitingBytes(), 30000u);
    takeInto(queue, batches[1], out);
    read(50000, 250000); // its batch was taken: a new one
    ASSERT_EQ(batches.size(), 3u);
    takeInto(queue, batches[2], out);
    EXPECT_TRUE(out == body);
    EXPECT_EQ(queue.heldBytes(), 0u);
}

TEST(ReceivedDataQueueTest, ReportsQueuedBetweenReadsLeaveNoPieceHalfEmpty) {
    // While the main thread is busy, any request's report queued between two
    // reads (a progress report, another download's bytes) starts a new batch,
    // and so a new piece. The piece left behind keeps only its bytes: however
    // often the batches change, the room held stays the bytes waiting and the
    // room left in one piece (a 64 KiB piece left a quarter full at each
    // change held up to four times the bytes, and an endless picture went a
    // piece past its bound now and then on a loaded machine).
    struct Case {
        std::size_t read;     // bytes a read brings
        std::size_t reportAt; // a report is queued before every reportAt-th read
    };
    const std::size_t limit = 8u << 20;
    const core::Bytes body = numbered(limit);
    for (const Case& c : std::vector<Case>{{16384, 1}, {16384, 3}, {1000, 5}, {50000, 2}, {100000, 1}}) {
        SCOPED_TRACE("read " + std::to_string(c.read) + " report every " + std::to_string(c.reportAt));
        ReceivedDataQueue queue;
        std::uint64_t queuedCount = 0;
        std::vector<std::uint64_t> batches;
        std::size_t mostOver = 0;
        std::size_t reads = 0;
        for (std::size_t at = 0; at < body.size(); at += c.read, ++reads) {
            if (reads % c.reportAt == 0)
                ++queuedCount;
            const std::size_t n = std::min(c.read, body.size() - at);
            if (std::uint64_t batch = queue.append(body.data() + at, n, limit - at, queuedCount)) {
                batches.push_back(batch);
                queue.queued(batch, ++queuedCount);
            }
            mostOver = std::max(mostOver, queue.heldBytes() - queue.waitingBytes());
        }
        EXPECT_LE(mostOver, ReceivedDataQueue::kPieceBytes);
        EXPECT_LE(queue.heldBytes(), limit);
        core::Bytes out;
        for (std::uint64_t batch : batches)
            takeInto(queue, batch, out);
        EXPECT_TRUE(out == body);
        EXPECT_EQ(queue.heldBytes(), 0u);
    }
}

} // namespace
} // namespace lirvo
