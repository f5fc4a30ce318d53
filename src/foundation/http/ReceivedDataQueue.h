#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace lirvo {

// The body bytes a request has handed on to a data delegate and that still
// wait for the main thread. The network thread appends what it reads; a task
// on the main thread takes a batch of them and passes it on, in order, a
// piece at a time.
//
// What waits costs its bytes and next to nothing more, however small the
// reads that brought it: the bytes are gathered into pieces of at most
// kPieceBytes, and a piece is made once at the size it will be filled to,
// never more than what the request may still hand on (and small at first,
// so that a small body does not sit in a large piece). So when the main
// thread is busy, the bytes waiting never take more room than the request's
// limit for them, instead of one buffer and one task for each read.
//
// Order: reads join the batch whose task is already queued only while
// nothing else has been queued for the main thread since (a new response's
// head, a redirect, the end); otherwise they start a batch of their own, so
// every report still arrives in the order it was made.
//
// Threads: appended from the request's thread, taken on the main thread.
class ReceivedDataQueue final {
public:
    static constexpr std::size_t kPieceBytes = 65536;     // bytes
    static constexpr std::size_t kFirstPieceBytes = 4096; // bytes; each new piece doubles, up to kPieceBytes

    // Appends `length` bytes. `mayStillCome` is how many bytes (these
    // included) the request may still hand on before it fails, which caps the
    // size of a new piece; `queuedNow` is the main thread's queued count
    // (HTTPRequestReporter::queuedCount). Returns the number of a new batch,
    // whose task the caller is to queue (then call queued()), or 0 when the
    // bytes joined the batch whose task is queued and nothing was queued since.
    std::uint64_t append(const std::uint8_t* bytes, std::size_t length, std::uint64_t mayStillCome,
                         std::uint64_t queuedNow);
    // The batch's task is queued; `queuedNow` is the count just after.
    void queued(std::uint64_t batch, std::uint64_t queuedNow);
    // The bytes of the batches up to `batch`, in order; they leave the queue.
    std::vector<core::Bytes> take(std::uint64_t batch);
    // The bytes waiting and the room their pieces hold (for tests and figures).
    std::size_t waitingBytes() const;
    std::size_t heldBytes() const;

private:
    struct Piece {
        std::uint64_t batch;
        core::Bytes bytes;
    };
    static constexpr std::uint64_t kNotQueued = UINT64_MAX;

    mutable std::mutex m_lock;    // a leaf lock
    std::deque<Piece> m_pieces;   // never moved as a whole while it grows
    std::uint64_t m_openBatch{0}; // the batch new bytes may join (0: none)
    std::uint64_t m_openBatchQueuedAt{kNotQueued};
    std::uint64_t m_nextBatch{1};
    std::size_t m_nextPieceBytes{kFirstPieceBytes};
};

} // namespace lirvo
