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

TEST(ReceivedDataQueueTest, BytesWaitInOrderInPiecesThatNeverHoldMoreThanTheLimitLeaves) {
    // Reads of any size, the main thread taking nothing until the end: what
    // waits comes out whole and in order, no piece is over kPieceBytes, and
    // the room held is never more than the limit (nor, past the small first
    // pieces, more than the bytes and one piece).
    struct Case {
        std::size_t read;  // bytes a read brings
        std::size_t limit; // bytes the request may hand on in all
        std::size_t body;  // bytes sent (at most the limit)
    };
    const std::size_t mib = 1 << 20;
    for (const Case& c : std::vector<Case>{
             {1, 100000, 100000},           // byte by byte
             {100, 8 * mib, 8 * mib},       // small reads up to the limit
             {16384, 8 * mib, 8 * mib},     // the usual chunk
             {16384, 8 * mib + 5, 8 * mib}, // a limit that is no multiple of a piece
             {200000, 8 * mib, 8 * mib},    // reads larger than a piece
             {777, 1000, 1000},             // a body smaller than the first piece
             {3000, 1 << 30, 5000},         // a far limit, a small body
         }) {
        SCOPED_TRACE("read " + std::to_string(c.read) + " limit " + std::to_string(c.limit));
        ReceivedDataQueue queue;
        const core::Bytes body = numbered(c.body);
        int drainsAsked = 0;
        std::size_t mostHeld = 0;
        for (std::size_t at = 0; at < body.size(); at += c.read) {
            const std::size_t n = std::min(c.read, body.size() - at);
            if (queue.append(body.data() + at, n, c.limit - at))
                ++drainsAsked;
            mostHeld = std::max(mostHeld, queue.heldBytes());
        }
        EXPECT_EQ(drainsAsked, 1); // one task for everything waiting
        EXPECT_EQ(queue.waitingBytes(), body.size());
        EXPECT_LE(mostHeld, c.limit);
        EXPECT_LE(mostHeld, body.size() + ReceivedDataQueue::kPieceBytes);
        core::Bytes out;
        for (const core::Bytes& piece : queue.take()) {
            EXPECT_LE(piece.size(), ReceivedDataQueue::kPieceBytes);
            EXPECT_FALSE(piece.empty());
            out.insert(out.end(), piece.begin(), piece.end());
        }
        EXPECT_TRUE(out == body);
        EXPECT_EQ(queue.waitingBytes(), 0u);
        EXPECT_EQ(queue.heldBytes(), 0u);
    }
}

TEST(ReceivedDataQueueTest, EachTakingLeavesTheNextBytesToANewTask) {
    // The main thread takes what has gathered; bytes that come while it
    // passes them on ask for a task of their own, and nothing is passed twice.
    ReceivedDataQueue queue;
    const core::Bytes body = numbered(300000);
    core::Bytes out;
    int drainsAsked = 0;
    for (std::size_t at = 0; at < body.size(); at += 10000) {
        if (queue.append(body.data() + at, 10000, body.size() - at))
            ++drainsAsked;
        if ((at / 10000) % 3 == 2) {
            for (const core::Bytes& piece : queue.take())
                out.insert(out.end(), piece.begin(), piece.end());
        }
    }
    for (const core::Bytes& piece : queue.take())
        out.insert(out.end(), piece.begin(), piece.end());
    EXPECT_EQ(drainsAsked, 10);
    EXPECT_TRUE(out == body);
}

} // namespace
} // namespace lirvo
